// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SqlTokens.h"

#include <Qsci/qscilexercustom.h>

namespace editor {

// Draws the SQL entry's keywords, strings, numbers, comments, quoted names and GO lines apart,
// line by line with the project's tokenizer. What a line leaves open (a string, a quoted name,
// comments nested n deep) is kept as the line's state, so a change restyles from its own line
// on and only as far as the editor shows. Only the look changes: the text stays as typed.
class SqlLexer : public QsciLexerCustom
{
    Q_OBJECT
public:
    // Style numbers: plain text, then one per token kind.
    static constexpr int Plain = 0;
    static int styleOf(query::SqlTokenKind kind) { return 1 + int(kind); }

    explicit SqlLexer(QObject *parent = nullptr);

    const char *language() const override;
    QString description(int style) const override;
    void styleText(int start, int end) override;
};

} // namespace editor
