// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The six switches of "Set SQL Options". All off at start; they last while the program runs.
struct RunSettings
{
    bool FComplex = false;  // designer: complex statements (server type 2)
    bool FFullName = false; // designer: full database names
    bool FDistinct = false; // designer: SELECT DISTINCT
    bool FAlive = false;    // live mode: any SQL, "GO" batches, editable rows
    bool FResult = false;   // live mode: open every statement as returning rows
    bool FQtd = false;      // dropped column names in double quotation marks

    bool operator==(const RunSettings &o) const
    {
        return FComplex == o.FComplex && FFullName == o.FFullName && FDistinct == o.FDistinct
               && FAlive == o.FAlive && FResult == o.FResult && FQtd == o.FQtd;
    }
    bool operator!=(const RunSettings &o) const { return !(*this == o); }
};
