// SPDX-License-Identifier: GPL-3.0-or-later
// tarnwell-editor-bench CONNECTION_STRING DATABASE
// The SQL entry under a user's keys, offscreen: how long the completion list takes to open over
// DATABASE's schema (read first, as the window reads it, off the window's thread), and how long a
// key press takes to be painted in a script of 20,000 lines. Prints one line per measure:
// "name median_ms max_ms count".
#include "completion/SchemaCache.h"
#include "editor/EntryCompletion.h"
#include "editor/SqlEditor.h"
#include "editor/SqlEntryPane.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

// Sends the press and then its release straight to target with sendEvent, so the widget handles
// both before the call returns.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &up);
}

// Sorts the copy and prints the median as the element at size/2. For 15 runs that is index 7, the
// 8th smallest. For an even count it is the upper middle. The max is printed as the last element.
QString line(const char *name, QList<double> ms, qsizetype count)
{
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("%1 %2 %3 %4\n")
        .arg(QLatin1String(name))
        .arg(ms.at(ms.size() / 2), 0, 'f', 2)
        .arg(ms.last(), 0, 'f', 2)
        .arg(count);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    // The program name is the first argument, so exactly two user arguments are required.
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: tarnwell-editor-bench CONNECTION_STRING DATABASE\n";
        return 2;
    }
    const QString database = args.at(2);
    completion::SchemaCache cache([&] { return args.at(1); });
    QElapsedTimer clock;
    clock.start();
    // While a read is running, names() can return null. The loop waits on a local event loop until
    // loaded fires, then asks again. It stops once names exist or no read is running for this
    // database, so the clock covers the whole background read.
    std::shared_ptr<const completion::SchemaNames> names = cache.names(database);
    while (!names && cache.loading(database)) {
        QEventLoop loop;
        QObject::connect(&cache, &completion::SchemaCache::loaded, &loop, &QEventLoop::quit);
        loop.exec();
        names = cache.names(database);
    }
    if (!names) {
        QTextStream(stderr) << "tarnwell-editor-bench: the schema could not be read\n";
        return 1;
    }
    // The read is measured once, so its elapsed milliseconds fill both the median and max fields.
    // The object count goes last.
    out << QStringLiteral("schema_read %1 %1 %2\n").arg(clock.elapsed()).arg(names->objects.size());

    editor::SqlEntryPane pane;
    pane.resize(1000, 700);
    pane.show();
    editor::SqlEditor *entry = pane.editor();
    editor::EntryCompletion *completer = pane.completion();
    // The lambda captures the local pointer by reference, so the completer reads the schema loaded
    // above.
    completer->setNames([&] { return names; });
    entry->setFocus();
    // Lets the pane show and lay out before any timing starts.
    QApplication::processEvents();

    // Each measure: from the key press (or Ctrl+Space's command) to the list shown and painted.
    QAction *completeCommand = pane.findChild<QAction *>(QStringLiteral("CompleteAction"));
    // Each of the 15 runs cancels any open list, resets the text and moves the caret to the end.
    // It settles pending events, then times the key through one processEvents pass. The first run
    // with no active list ends the bench; offered keeps the last run's item count.
    const auto listOpens = [&](const char *name, const QString &before, int key, const QString &text) {
        QList<double> ms;
        qsizetype offered = 0;
        for (int run = 0; run < 15; ++run) {
            entry->SendScintilla(QsciScintilla::SCI_AUTOCCANCEL);
            entry->setText(before);
            entry->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            // Key_Space marks the Ctrl+Space case: the complete action is triggered instead of a
            // key being sent.
            if (key == Qt::Key_Space)
                completeCommand->trigger(); // Ctrl+Space
            else
                press(entry, key, Qt::NoModifier, text);
            QApplication::processEvents();
            ms.append(timer.nsecsElapsed() / 1e6);
            offered = completer->offered().items.size();
            if (entry->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE) == 0) {
                QTextStream(stderr) << "tarnwell-editor-bench: no list opened for " << name << "\n";
                return false;
            }
        }
        out << line(name, ms, offered);
        return true;
    };
    // The four cases are evaluated with short-circuit ||, so the first failing case returns 1 and
    // the later ones are skipped.
    if (!listOpens("third_letter", QStringLiteral("SELECT * FROM Ta"), Qt::Key_B, QStringLiteral("b")) ||
        !listOpens("after_schema_dot", QStringLiteral("SELECT * FROM dbo"), Qt::Key_Period, QStringLiteral(".")) ||
        !listOpens("ctrl_space_prefix", QStringLiteral("SELECT * FROM t0"), Qt::Key_Space, QString()) ||
        !listOpens("ctrl_space_everything", QStringLiteral("SELECT * FROM "), Qt::Key_Space, QString()))
        return 1;
    entry->SendScintilla(QsciScintilla::SCI_AUTOCCANCEL);

    // A script of 20,000 lines; keys typed in its middle, each painted before the next.
    QString script;
    // The table number wraps at 10000 and is padded to five digits. For example, i=12345 gives
    // dbo.t02345, so each table name appears twice in the script.
    for (int i = 0; i < 20000; ++i)
        script += QStringLiteral("SELECT c.Name, N'text %1' /* note */ FROM dbo.t%2 c WHERE c.id = %1 -- line\n")
                      .arg(i)
                      .arg(i % 10000, 5, 10, QLatin1Char('0'));
    entry->setText(script);
    entry->setCursorPosition(10000, 0);
    entry->ensureLineVisible(10000);
    entry->viewport()->repaint();
    QList<double> ms;
    for (int i = 0; i < 300; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Every 20th press (i=19, 39, …) is Return, so 15 of the 300 presses add a line; the rest
        // type x.
        press(entry, i % 20 == 19 ? Qt::Key_Return : Qt::Key_X, Qt::NoModifier,
              i % 20 == 19 ? QStringLiteral("\r") : QStringLiteral("x"));
        // repaint paints synchronously, so each timing covers key handling plus paint.
        // processEvents runs after the timer is read.
        entry->viewport()->repaint();
        ms.append(timer.nsecsElapsed() / 1e6);
        QApplication::processEvents();
    }
    // The count printed is the line count after typing, which includes the lines added by Return.
    out << line("key_to_paint_20000_lines", ms, entry->lines());
    return 0;
}
