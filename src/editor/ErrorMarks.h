// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>

namespace editor {

class SqlEditor;

// The lines a run's errors name, marked in the SQL entry: a sign in the mark margin and a wavy
// underline under the line's text; resting the mouse on the line shows the messages. A mark
// follows its line as lines are added or removed above it, and goes when its line is edited or
// the next run begins.
class ErrorMarks : public QObject
{
    Q_OBJECT
public:
    explicit ErrorMarks(SqlEditor *editor);

    // line counts from 0; a second message for a line joins the first.
    void mark(int line, const QString &message);
    void clear();

    bool isMarked(int line) const;
    QString messageAt(int line) const; // "" for a line without a mark
    QList<int> markedLines() const;

    static constexpr int Marker = 1;     // the margin sign's number
    static constexpr int Indicator = 8;  // the underline's number (those below are the lexers')

private:
    void edited(int position, int type);
    void unmark(int handle);
    void rest(int position, int x, int y);

    SqlEditor *m_editor;
    QHash<int, QString> m_messages; // by marker handle, which follows the line
};

} // namespace editor
