# SPDX-License-Identifier: GPL-3.0-or-later
"""T-SQL's date and time functions for SQLite (GETDATE, DATEPART, DATEADD, DATEDIFF, ...), and the
functions that keep stored dates in one text form and convert to date types."""
from __future__ import annotations

import calendar
import datetime as dt
import re

import sqltypes
from results import SqlError

_PARTS = {
    "year": "year", "yy": "year", "yyyy": "year", "quarter": "quarter", "qq": "quarter",
    "q": "quarter", "month": "month", "mm": "month", "m": "month", "dayofyear": "dayofyear",
    "dy": "dayofyear", "y": "dayofyear", "day": "day", "dd": "day", "d": "day", "week": "week",
    "wk": "week", "ww": "week", "weekday": "weekday", "dw": "weekday", "hour": "hour",
    "hh": "hour", "minute": "minute", "mi": "minute", "n": "minute", "second": "second",
    "ss": "second", "s": "second", "millisecond": "millisecond", "ms": "millisecond",
    "microsecond": "microsecond", "mcs": "microsecond", "nanosecond": "nanosecond",
    "ns": "nanosecond",
}


def _part(p: str) -> str:
    try:
        return _PARTS[p.lower()]
    except KeyError:
        raise SqlError(155, "'%s' is not a recognized datepart option." % p)


def _dt(v):
    return None if v is None else sqltypes.parse_datetime(v)


def _out(d: dt.datetime) -> str:
    return sqltypes.format_datetime(d, sqltypes._digits(d))


def register_dates(fn) -> None:
    """Register the date functions through fn(name, nargs, function, deterministic=True)."""
    fn("tw_getdate", 0, lambda: _out(dt.datetime.now().replace(microsecond=dt.datetime.now()
                                                               .microsecond // 1000 * 1000)),
       deterministic=False)
    fn("tw_sysdatetime", 0, lambda: _out(dt.datetime.now()), deterministic=False)
    fn("tw_getutcdate", 0, lambda: _out(dt.datetime.utcnow().replace(microsecond=0)),
       deterministic=False)
    fn("tw_sysutcdatetime", 0, lambda: _out(dt.datetime.utcnow()), deterministic=False)
    fn("tw_sysdatetimeoffset", 0,
       lambda: sqltypes.to_sqlite(dt.datetime.now().astimezone()), deterministic=False)
    fn("tw_year", 1, lambda v: None if v is None else _dt(v).year)
    fn("tw_month", 1, lambda v: None if v is None else _dt(v).month)
    fn("tw_day", 1, lambda v: None if v is None else _dt(v).day)

    def datepart(p, v):
        if v is None:
            return None
        d = _dt(v)
        p = _part(p)
        if p == "quarter":
            return (d.month - 1) // 3 + 1
        if p == "dayofyear":
            return d.timetuple().tm_yday
        if p == "week":
            jan1 = dt.date(d.year, 1, 1)
            return (d.timetuple().tm_yday + (jan1.weekday() + 1) % 7 - 1) // 7 + 1
        if p == "weekday":
            return (d.weekday() + 1) % 7 + 1
        if p == "millisecond":
            return d.microsecond // 1000
        if p == "microsecond":
            return d.microsecond
        if p == "nanosecond":
            return d.microsecond * 1000
        return getattr(d, p)
    fn("tw_datepart", 2, datepart)

    def datename(p, v):
        if v is None:
            return None
        d = _dt(v)
        if _part(p) == "month":
            return calendar.month_name[d.month]
        if _part(p) == "weekday":
            return calendar.day_name[d.weekday()]
        return str(datepart(p, v))
    fn("tw_datename", 2, datename)

    def dateadd(p, n, v):
        if v is None or n is None:
            return None
        d = _dt(v)
        p = _part(p)
        n = int(n)
        if p in ("year", "quarter", "month"):
            months = n * {"year": 12, "quarter": 3, "month": 1}[p]
            y, m = divmod(d.month - 1 + months, 12)
            year, month = d.year + y, m + 1
            day = min(d.day, calendar.monthrange(year, month)[1])
            return _out(d.replace(year=year, month=month, day=day))
        delta = {"dayofyear": dt.timedelta(days=n), "day": dt.timedelta(days=n),
                 "weekday": dt.timedelta(days=n), "week": dt.timedelta(weeks=n),
                 "hour": dt.timedelta(hours=n), "minute": dt.timedelta(minutes=n),
                 "second": dt.timedelta(seconds=n), "millisecond": dt.timedelta(milliseconds=n),
                 "microsecond": dt.timedelta(microseconds=n),
                 "nanosecond": dt.timedelta(microseconds=n // 1000)}[p]
        return _out(d + delta)
    fn("tw_dateadd", 3, dateadd)

    def datediff(p, a, b):
        if a is None or b is None:
            return None
        a, b = _dt(a), _dt(b)
        p = _part(p)
        if p == "year":
            return b.year - a.year
        if p == "quarter":
            return (b.year - a.year) * 4 + (b.month - 1) // 3 - (a.month - 1) // 3
        if p == "month":
            return (b.year - a.year) * 12 + b.month - a.month
        if p in ("day", "dayofyear", "weekday"):
            return (b.date() - a.date()).days
        if p == "week":
            sa = a.date() - dt.timedelta(days=(a.weekday() + 1) % 7)
            sb = b.date() - dt.timedelta(days=(b.weekday() + 1) % 7)
            return (sb - sa).days // 7
        unit = {"hour": 3600, "minute": 60, "second": 1}
        if p in unit:
            ta = a.replace(microsecond=0, second=0 if p != "second" else a.second,
                           minute=a.minute if p != "hour" else 0)
            tb = b.replace(microsecond=0, second=0 if p != "second" else b.second,
                           minute=b.minute if p != "hour" else 0)
            return int((tb - ta).total_seconds()) // unit[p]
        micro = (b - a) // dt.timedelta(microseconds=1)
        return micro // 1000 if p == "millisecond" else micro if p == "microsecond" else \
            micro * 1000
    fn("tw_datediff", 3, datediff)

    def eomonth(v):
        if v is None:
            return None
        d = _dt(v)
        return dt.date(d.year, d.month, calendar.monthrange(d.year, d.month)[1]).isoformat()
    fn("tw_eomonth", 1, eomonth)
    fn("tw_datefromparts", 3, lambda y, m, d: None if None in (y, m, d) else
       dt.date(y, m, d).isoformat())

    def canonical(kind):
        def conv(v):
            if v is None or (isinstance(v, str) and v.startswith(sqltypes.EXACT)):
                return v
            try:
                return sqltypes.canonical_date_text(v, kind)
            except (ValueError, TypeError, OverflowError):
                raise SqlError(241, "Conversion failed when converting date and/or time from "
                                    "character string.")
        return conv
    for kind in ("date", "time", "datetime", "datetime2", "smalldatetime", "datetimeoffset"):
        fn("tw_canon_" + kind, 1, canonical(kind))
    fn("tw_offset_text", 1, lambda v: v if not isinstance(v, str) else
       re.sub(r"(?<=\d)([+-]\d{2}:\d{2})$", r" \1", v))


    def todate(kind):
        def conv(v):
            if v is None:
                return None
            try:
                d = _dt(v)
            except (ValueError, TypeError):
                raise SqlError(241, "Conversion failed when converting date and/or time from "
                                    "character string.")
            if kind == "date":
                return d.date().isoformat()
            if kind == "time":
                return sqltypes.time_text(sqltypes._time_of(d))
            return _out(d) if d.tzinfo is None else sqltypes.to_sqlite(d)
        return conv
    fn("tw_todate", 1, todate("date"))
    fn("tw_totime", 1, todate("time"))
    fn("tw_todatetime", 1, todate("datetime"))
