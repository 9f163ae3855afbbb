#include "core/PasswordMask.h"

namespace core {

namespace {

bool isPasswordKey(QStringView key)
{
    return key.compare(u"password", Qt::CaseInsensitive) == 0
        || key.compare(u"pwd", Qt::CaseInsensitive) == 0;
}

// Index just past a value that opens with a quote at pos (", ' or {), doubled closers being
// part of the value; the end of the text when the quote is never closed.
qsizetype skipQuoted(const QString &s, qsizetype pos)
{
    const QChar close = s.at(pos) == u'{' ? QChar(u'}') : s.at(pos);
    qsizetype i = pos + 1;
    while (i < s.size()) {
        if (s.at(i) == close) {
            if (i + 1 < s.size() && s.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

} // namespace

QString maskPassword(const QString &connStr)
{
    const QString &s = connStr;
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        qsizetype eq = i;
        while (eq < s.size() && s.at(eq) != u'=' && s.at(eq) != u';')
            ++eq;
        if (eq == s.size() || s.at(eq) == u';') { // a pair without a value
            out += QStringView(s).mid(i, eq - i + (eq < s.size() ? 1 : 0));
            i = eq + 1;
            continue;
        }
        const QStringView key = QStringView(s).mid(i, eq - i).trimmed();
        out += QStringView(s).mid(i, eq - i + 1);

        const qsizetype valueStart = eq + 1;
        qsizetype k = valueStart;
        while (k < s.size() && s.at(k).isSpace())
            ++k;
        if (k < s.size() && (s.at(k) == u'"' || s.at(k) == u'\'' || s.at(k) == u'{'))
            k = skipQuoted(s, k);
        qsizetype end = s.indexOf(u';', k);
        if (end < 0)
            end = s.size();

        if (isPasswordKey(key))
            out += QStringView(MaskedPassword);
        else
            out += QStringView(s).mid(valueStart, end - valueStart);
        if (end < s.size())
            out += u';';
        i = end + 1;
    }
    return out;
}

} // namespace core
