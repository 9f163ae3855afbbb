// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RowStream.h"

#include "cli/CliRunner.h"
#include "core/TextWriter.h"
#include "db/BlockValues.h"
#include "db/ColumnBlock.h"
#include "db/ForwardQuery.h"

#include <QStringList>
#include <vector>

namespace cli {

void streamRows(db::ForwardQuery &query, const QLocale &locale, bool raw,
                const std::function<void(const char *, size_t)> &write)
{
    // The buffer is flushed at 1 << 20 = 1,048,576 bytes. The reserve adds 64 KiB of headroom,
    // because the size is checked only after a whole block, so the buffer may pass flushAt by one
    // block's text.
    constexpr size_t flushAt = 1 << 20;
    core::TextWriter w(locale);
    std::string &out = w.buffer();
    out.reserve(flushAt + 64 * 1024);

    QStringList header;
    std::vector<db::BlockForm> forms;
    for (qsizetype c = 0; c < query.fields().size(); ++c) {
        const db::Field &f = query.fields().at(c);
        header.append(raw ? f.name : escapedValue(f.name));
        // Each column's form is worked out once from its field and type, then reused for every row
        // of every block.
        forms.push_back(db::blockFormOf(f, query.types().at(c)));
    }
    w.put(header.join(QLatin1Char('\t')));
    w.put('\n');

    const int columns = static_cast<int>(forms.size());
    while (const db::ColumnBlock *block = query.fetchColumns()) {
        for (int row = 0; row < block->rowCount(); ++row) {
            for (int c = 0; c < columns; ++c) {
                if (c > 0)
                    w.put('\t');
                // A NULL writes nothing between its tabs; !raw asks writeBlockText to escape the
                // value.
                if (!block->isNull(c, row))
                    db::writeBlockText(w, forms[static_cast<size_t>(c)], block->data(c, row), block->length(c, row), !raw);
            }
            w.put('\n');
        }
        if (out.size() >= flushAt) {
            write(out.data(), out.size());
            out.clear();
        }
    }
    // The rows read are out before an error of the statement or a later one fails the command.
    if (!out.empty())
        write(out.data(), out.size());
    // The query is closed only after the last bytes were handed to write.
    query.close();
}

} // namespace cli
