// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/TextSearch.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace editor {

class SqlEditor;

// Find and replace under the SQL entry: the text or a regular expression, match case, whole
// word, the count of matches, Return / Shift+Return (F3 / Shift+F3 from anywhere in the entry)
// for the next and previous match, Escape back to the entry. Replace all is one undo step.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    explicit FindBar(SqlEditor *editor, QWidget *parent = nullptr);

    void openFind();    // the find row only
    void openReplace(); // the find and the replace rows
    void findNext();
    void findPrevious();
    void replaceOne(); // the selected match, then on to the next
    void replaceAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open(bool replace);
    void close();
    core::SearchOptions options() const;
    void step(bool forward);
    void showCount(int current = -1);

    SqlEditor *m_editor;
    QLineEdit *m_find;
    QLineEdit *m_replace;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QCheckBox *m_regularExpression;
    QLabel *m_count;
    QWidget *m_replaceRow;
    QTimer *m_recount; // the entry's text changed under an open bar
};

} // namespace editor
