// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <cstddef>
#include <functional>

namespace db {
class ForwardQuery;
}

namespace cli {

// Prints the rows of an open query as they arrive, block by block, in the same text as
// writeRows (header line, tab-separated values, NULL as nothing, escaped unless raw), without
// keeping the rows: memory stays that of one block and one output buffer at any row count.
// write receives UTF-8 in large pieces (about a megabyte); a result smaller than that reaches
// it only after the whole command has succeeded. Throws DbError, also for a later statement of
// the batch that failed.
void streamRows(db::ForwardQuery &query, const QLocale &locale, bool raw,
                const std::function<void(const char *, size_t)> &write);

} // namespace cli
