// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SqlTokens.h"

#include <QMap>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

namespace query {

// Draws the SQL entry's keywords, strings, numbers, comments, quoted names and GO lines apart.
// Only the look changes: the text the runner reads stays exactly as typed.
class SqlHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit SqlHighlighter(QTextDocument *document);

    QTextCharFormat format(SqlTokenKind kind) const { return m_formats.value(kind); }

protected:
    void highlightBlock(const QString &text) override;

private:
    QMap<SqlTokenKind, QTextCharFormat> m_formats;
};

} // namespace query
