// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextStream>

namespace db {
class DataSet;
}

namespace cli {

// Opens the data set's command and reports to out how long opening, walking every value and
// formatting it as text took, and how much memory the process gained.
void runBenchmark(db::DataSet &set, QTextStream &out);

} // namespace cli
