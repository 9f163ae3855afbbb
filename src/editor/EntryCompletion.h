// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "completion/Completer.h"

#include <QObject>

#include <functional>
#include <memory>

namespace completion {
class SchemaNames;
}

namespace editor {

class SqlEditor;

// Completion in the SQL entry: the list opens on Ctrl+Space, and by itself after "." and at the
// third letter of a name; what it offers is completion::completionsAt's over the lines around
// the caret. Typing on moves the choice, Tab takes it, and so does Return when the list was asked
// for (Ctrl+Space) or a choice was made with the arrow keys: a list that opened by itself must not
// turn the Return that ends a line into a name. Escape or a character no name holds closes it.
class EntryCompletion : public QObject
{
    Q_OBJECT
public:
    using NamesSource = std::function<std::shared_ptr<const completion::SchemaNames>()>;

    explicit EntryCompletion(SqlEditor *editor);

    // The current database's names, or null while they are being read.
    void setNames(NamesSource names) { m_names = std::move(names); }
    // Opens the list at the caret when there is something to offer; false when there is not.
    // asked: the user asked for it (Ctrl+Space), so Return takes the choice.
    bool complete(bool asked);
    // How far around the caret the text is read.
    static constexpr long LinesBefore = 500;
    static constexpr long LinesAfter = 200;
    // The most choices the list holds at once: a longer one is cut and read again as the user
    // types on (a list of 10,000 tables would take longer to build than to read again).
    static constexpr int MostShown = 400;

    // What the open list offers (the last one shown).
    const completion::Completion &offered() const { return m_offered; }

signals:
    void listShown(); // the list is on the screen

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void charAdded(int ch);
    QString range(long from, long to) const; // the text between two editor positions

    SqlEditor *m_editor;
    NamesSource m_names;
    completion::Completion m_offered;
    bool m_chosen = false; // Return takes the list's choice
    bool m_cut = false;    // the list shows only the first MostShown choices
};

} // namespace editor
