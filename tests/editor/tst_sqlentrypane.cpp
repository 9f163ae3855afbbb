// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL entry's commands as a user gives them, with keys: find with its options and the count,
// next and previous, replace all as one undo step, go to line, comment toggle, indent and
// outdent of the selected lines, zoom, and when the completion list takes the Return key.
#include "common/ScriptedInteraction.h"
#include "completion/SchemaNames.h"
#include "editor/EntryCompletion.h"
#include "editor/FindBar.h"
#include "editor/LineCommands.h"
#include "editor/SqlEditor.h"
#include "editor/SqlEntryPane.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Each private slot is one test: QtTest runs init before it and cleanup after it, so every test
// gets a new pane and a new ScriptedInteraction, and no text, zoom or find option carries over.
class tst_SqlEntryPane : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findCountsWithItsOptions_data();
    void findCountsWithItsOptions();
    void findNextAndPreviousGoRound();
    void replaceAllIsOneUndoStep();
    void goToLine();
    void commentToggle();
    void toggledLineComments_data();
    void toggledLineComments();
    void tabIndentsAndShiftTabOutdentsSelectedLines();
    void zoomKeys();
    void returnTakesACompletionOnlyWhenChosen();
    void aLongListIsReadAgainAsTheWordGrows();

private:
    void show(const QString &text);
    void selectLines(int from, int to); // by keys, from the start of line from
    QLabel *count() const { return pane->findChild<QLabel *>("MatchCount"); }
    QLineEdit *findText() const { return pane->findChild<QLineEdit *>("FindText"); }

    // Created before the pane in init and reset after it in cleanup, so it outlives the pane.
    // Tests queue answers in its texts and read back the prompts it recorded in calls.
    std::unique_ptr<ScriptedInteraction> ui;
    std::unique_ptr<editor::SqlEntryPane> pane;
    // Owned by the pane. It is valid only between init and cleanup and is fetched again for each
    // test.
    editor::SqlEditor *entry = nullptr;
};

namespace {
// Four lines, the last with no line end. "Name" appears in c.Name twice and in @Name once. "c."
// appears three times: c.Name, c.CustomerID and c.Name. "cust" as a whole word occurs only in
// 'cust%'. The find counts below rest on these numbers.
const QString Script = QStringLiteral("SELECT c.Name, c.CustomerID\n"
                                      "FROM dbo.Customers c\n"
                                      "WHERE c.Name LIKE 'cust%' -- customers\n"
                                      "  AND @Name IS NULL");
}

void tst_SqlEntryPane::init()
{
    ui = std::make_unique<ScriptedInteraction>();
    pane = std::make_unique<editor::SqlEntryPane>();
    entry = pane->editor();
}

void tst_SqlEntryPane::cleanup()
{
    pane.reset();
    ui.reset();
}

void tst_SqlEntryPane::show(const QString &text)
{
    pane->resize(700, 300);
    pane->show();
    pane->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pane.get()));
    entry->setText(text);
    entry->setFocus();
    QTRY_VERIFY(entry->hasFocus());
    QTest::keyClick(entry, Qt::Key_Home, Qt::ControlModifier);
}

void tst_SqlEntryPane::selectLines(int from, int to)
{
    QTest::keyClick(entry, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < from; ++i)
        QTest::keyClick(entry, Qt::Key_Down);
    for (int i = from; i <= to; ++i)
        QTest::keyClick(entry, Qt::Key_Down, Qt::ShiftModifier);
}

void tst_SqlEntryPane::findCountsWithItsOptions_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("expected"); // the count shown
    QTest::newRow("any case, anywhere") << "name" << false << false << false << "3 matches";
    QTest::newRow("match case") << "Name" << true << false << false << "3 matches";
    QTest::newRow("match case, none") << "NAME" << true << false << false << "No matches";
    // The count drops from 3 to 2: as the row's name says, whole word leaves the @Name match out.
    QTest::newRow("whole word leaves @Name out") << "name" << false << true << false << "2 matches";
    QTest::newRow("whole word: no part of a longer word") << "cust" << false << true << false << "1 match";
    // With regex off, the dot matches only a dot, so only the three "c." prefixes count.
    QTest::newRow("dot taken as it is") << "c." << false << false << false << "3 matches";
    QTest::newRow("regular expression") << "c\\.\\w+" << false << false << true << "3 matches";
    // Case-insensitive "cust" followed by word characters gives CustomerID, Customers, cust and
    // customers, so 4 matches.
    QTest::newRow("regular expression with whole word") << "cust\\w*" << false << true << true << "4 matches";
    QTest::newRow("bad expression") << "(" << false << false << true << "Invalid expression";
}

void tst_SqlEntryPane::findCountsWithItsOptions()
{
    QFETCH(QString, pattern);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, regex);
    QFETCH(QString, expected);
    show(Script);
    QTest::keyClick(entry, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(pane->findBar()->isVisible());
    QTRY_VERIFY(findText()->hasFocus());
    QTest::keyClicks(findText(), pattern);
    // Clicks only when the box differs from the wanted state, since each click toggles it. The
    // click lands at x=4, on the box's indicator.
    const auto click = [this](const char *name, bool on) {
        auto *box = pane->findChild<QCheckBox *>(name);
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QCOMPARE(box->isChecked(), on);
    };
    click("MatchCase", matchCase);
    click("WholeWord", wholeWord);
    click("RegularExpression", regex);
    // No more typing follows the option clicks, so the count must update as each option changes.
    QCOMPARE(count()->text(), expected);
}

void tst_SqlEntryPane::findNextAndPreviousGoRound()
{
    show(Script);
    QTest::keyClick(entry, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(findText()->hasFocus());
    QTest::keyClicks(findText(), "c.name");
    QCOMPARE(count()->text(), QString("2 matches"));
    // Return in the find text goes to the first match after the caret (0,0), so the count shows "1
    // of 2".
    QTest::keyClick(findText(), Qt::Key_Return);
    QCOMPARE(entry->selectedText(), QString("c.Name"));
    int line = -1, index = -1;
    entry->getCursorPosition(&line, &index);
    QCOMPARE(line, 0);
    QCOMPARE(count()->text(), QString("1 of 2"));
    QTest::keyClick(findText(), Qt::Key_F3);
    entry->getCursorPosition(&line, &index);
    QCOMPARE(line, 2);
    QCOMPARE(count()->text(), QString("2 of 2"));
    // Past the last it goes round to the first; Shift+F3 in the entry goes back round.
    QTest::keyClick(findText(), Qt::Key_Return);
    entry->getCursorPosition(&line, &index);
    QCOMPARE(line, 0);
    QTest::keyClick(findText(), Qt::Key_Escape);
    QVERIFY(!pane->findBar()->isVisible());
    QTRY_VERIFY(entry->hasFocus());
    QTest::keyClick(entry, Qt::Key_F3, Qt::ShiftModifier);
    entry->getCursorPosition(&line, &index);
    QCOMPARE(line, 2);
    QCOMPARE(entry->selectedText(), QString("c.Name"));
}

void tst_SqlEntryPane::replaceAllIsOneUndoStep()
{
    show(Script);
    QTest::keyClick(entry, Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(findText()->hasFocus());
    auto *replaceText = pane->findChild<QLineEdit *>("ReplaceText");
    QVERIFY(replaceText->isVisible());
    QTest::keyClicks(findText(), "c.");
    QTest::keyClicks(replaceText, "cu.");
    QTest::mouseClick(pane->findChild<QPushButton *>("ReplaceAllBtn"), Qt::LeftButton);
    // The three "c." prefixes become "cu.", and the count label reports the replacements in place
    // of matches.
    QCOMPARE(count()->text(), QString("3 replaced"));
    QString replaced = Script;
    replaced.replace("c.", "cu.");
    QCOMPARE(entry->text(), replaced);

    entry->setFocus();
    // One Ctrl+Z brings back the whole script, so all three replacements form a single undo step.
    // Ctrl+Y redoes them together.
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(entry->text(), Script);
    QTest::keyClick(entry, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(entry->text(), replaced);

    // A regular expression's groups in the replacement.
    QTest::keyClick(entry, Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(findText()->hasFocus());
    // The bar still holds "c." from the first search, so Ctrl+A selects it and the new pattern is
    // typed over it.
    QTest::keyClick(findText(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(findText(), "(\\w+)\\.Name");
    pane->findChild<QCheckBox *>("RegularExpression")->click();
    // The same applies to the replace field's old "cu.": it is selected so the new text replaces
    // it.
    replaceText->selectAll();
    QTest::keyClicks(replaceText, "\\1.[Full Name]");
    QTest::mouseClick(pane->findChild<QPushButton *>("ReplaceAllBtn"), Qt::LeftButton);
    QCOMPARE(entry->text(0), QString("SELECT cu.[Full Name], cu.CustomerID\n"));
    QCOMPARE(entry->text(3), QString("  AND @Name IS NULL"));
}

void tst_SqlEntryPane::goToLine()
{
    show(Script);
    // The queued "3" answers the Ctrl+G prompt. The prompt's range 1 - 4 comes from the script's
    // four lines.
    ui->texts.enqueue("3");
    QTest::keyClick(entry, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(ui->callsOf(ScriptedInteraction::Kind::GetText).size(), 1);
    QCOMPARE(ui->calls.last().text, QString("Line number (1 - 4):"));
    int line = -1, index = -1;
    entry->getCursorPosition(&line, &index);
    QCOMPARE(line, 2);
    QCOMPARE(index, 0);
    // A number past the end goes to the last line; a word or a cancel leaves the caret.
    ui->texts.enqueue("99");
    QTest::keyClick(entry, Qt::Key_G, Qt::ControlModifier);
    entry->getCursorPosition(&line, &index);
    // 99 is clamped to the last line, 3.
    QCOMPARE(line, 3);
    ui->texts.enqueue("two");
    QTest::keyClick(entry, Qt::Key_G, Qt::ControlModifier);
    // "two" is used up by the Ctrl+G before this one. This press finds the queue empty and is
    // treated as a cancel.
    QTest::keyClick(entry, Qt::Key_G, Qt::ControlModifier); // nothing scripted: cancelled
    entry->getCursorPosition(&line, &index);
    QCOMPARE(line, 3);
}

void tst_SqlEntryPane::commentToggle()
{
    show(Script);
    selectLines(1, 2);
    QTest::keyClick(entry, Qt::Key_Slash, Qt::ControlModifier);
    QCOMPARE(entry->text(1), QString("-- FROM dbo.Customers c\n"));
    QCOMPARE(entry->text(2), QString("-- WHERE c.Name LIKE 'cust%' -- customers\n"));
    QCOMPARE(entry->text(3), QString("  AND @Name IS NULL")); // where the selection ended: not taken in
    // The lines stay selected: the same key takes the marks off again.
    QTest::keyClick(entry, Qt::Key_Slash, Qt::ControlModifier);
    QCOMPARE(entry->text(), Script);
    // Each toggle is its own undo step. The first Ctrl+Z brings back the marks, and the second
    // removes them.
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(entry->text(1), QString("-- FROM dbo.Customers c\n"));
    QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(entry->text(), Script);

    // Without a selection: the caret's line.
    QTest::keyClick(entry, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(entry, Qt::Key_Slash, Qt::ControlModifier);
    // The mark goes after the line's two-space indentation, not at column 0.
    QCOMPARE(entry->text(3), QString("  -- AND @Name IS NULL"));
}

void tst_SqlEntryPane::toggledLineComments_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    // The smallest indentation of the non-blank lines is 2 ("  a" has 2, "    b" has 4). So "-- "
    // is put at column 2 of each line, and "    b" becomes "  --   b".
    QTest::newRow("marks at the smallest indentation, blank lines kept")
        << QStringList{"  a", "", "    b"} << QStringList{"  -- a", "", "  --   b"};
    QTest::newRow("all marked: taken off with their space")
        << QStringList{"  -- a", "", "  --   b"} << QStringList{"  a", "", "    b"};
    QTest::newRow("a mark without a space") << QStringList{"--a", "--b"} << QStringList{"a", "b"};
    // One unmarked line is enough for every line to get a mark. The smallest indentation here is
    // 0, so the marks go at column 0.
    QTest::newRow("some marked: all get one more")
        << QStringList{"-- a", "b"} << QStringList{"-- -- a", "-- b"};
    QTest::newRow("only blank lines") << QStringList{"", "  "} << QStringList{"", "  "};
}

void tst_SqlEntryPane::toggledLineComments()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(editor::toggledLineComments(lines), expected);
}

void tst_SqlEntryPane::tabIndentsAndShiftTabOutdentsSelectedLines()
{
    show(Script);
    selectLines(0, 1);
    QTest::keyClick(entry, Qt::Key_Tab);
    QCOMPARE(entry->text(0), QString("    SELECT c.Name, c.CustomerID\n"));
    QCOMPARE(entry->text(1), QString("    FROM dbo.Customers c\n"));
    QCOMPARE(entry->text(2), QString("WHERE c.Name LIKE 'cust%' -- customers\n"));
    QTest::keyClick(entry, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(entry->text(), Script);
}

void tst_SqlEntryPane::zoomKeys()
{
    show(Script);
    // Scintilla's zoom step, 0 at the start. Each step moves the font size by one point.
    const auto zoom = [this] { return int(entry->SendScintilla(QsciScintilla::SCI_GETZOOM)); };
    QCOMPARE(zoom(), 0);
    QTest::keyClick(entry, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(zoom(), 1);
    // Ctrl+= zooms in just as Ctrl+Plus does.
    QTest::keyClick(entry, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(zoom(), 2);
    QTest::keyClick(entry, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(zoom(), 1);
    // The angle delta y of -120 is one wheel notch towards the user. With Ctrl held it takes one
    // zoom step off, from 1 to 0.
    QWheelEvent wheel(QPointF(50, 20), entry->viewport()->mapToGlobal(QPointF(50, 20)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(entry->viewport(), &wheel);
    QCOMPARE(zoom(), 0);
    QCOMPARE(entry->text(), Script); // zoom is no edit
}

// A list that opened by itself at a name's third letter leaves Return to break the line; asked for
// with Ctrl+Space, or after a choice with the arrow keys, Return takes the choice.
void tst_SqlEntryPane::returnTakesACompletionOnlyWhenChosen()
{
    show(QString());
    QTest::keyClicks(entry, "SELECT 1 AS fir");
    // Typing "fir" opens the list by itself at the third letter.
    QVERIFY(entry->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE) != 0); // FIRST_VALUE
    QTest::keyClicks(entry, "st");
    // The list was not asked for and nothing was chosen, so Return breaks the line and the list
    // closes.
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(entry->text(), QString("SELECT 1 AS first\n"));
    QVERIFY(entry->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE) == 0);

    QTest::keyClicks(entry, "SELECT DATEA");
    // Ctrl+Space asks for the list explicitly, so Return takes DATEADD in place of "DATEA".
    QTest::keyClick(entry, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(entry->text(1), QString("SELECT DATEADD"));
    QTest::keyClicks(entry, " + CUR"); // CURRENT, CURRENT_TIMESTAMP, CURRENT_USER, CURSOR
    // Down moves the choice from the first name to the second, CURRENT_TIMESTAMP, which Return
    // then takes.
    QTest::keyClick(entry, Qt::Key_Down);
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(entry->text(1), QString("SELECT DATEADD + CURRENT_TIMESTAMP"));
}

// A schema of more tables than the list holds: typing on reaches the names past the cut.
void tst_SqlEntryPane::aLongListIsReadAgainAsTheWordGrows()
{
    auto names = std::make_shared<completion::SchemaNames>();
    names->database = "Big";
    names->schemas = {"dbo"};
    // The names run t0000 to t0999, zero-padded to four digits; for example, i=950 gives "t0950".
    for (int i = 0; i < 1000; ++i)
        names->objects.append({"dbo", QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0')),
                               completion::SchemaObject::Table, {}});
    // The names are indexed before the pane gets them. setNames takes a function that returns the
    // shared list.
    names->index();
    pane->completion()->setNames([names] { return names; });
    show(QString());
    QTest::keyClicks(entry, "SELECT * FROM dbo.");
    QVERIFY(entry->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE) != 0);
    QCOMPARE(pane->completion()->offered().items.size(), 1000);
    QTest::keyClicks(entry, "t09");
    // The offered list is read again as the word grows: "t09" leaves the hundred names t0900 to
    // t0999.
    QCOMPARE(pane->completion()->offered().items.size(), 100); // t0900 ... t0999
    QTest::keyClicks(entry, "5");
    // After "5", the ten names t0950 to t0959 remain, and Tab takes t0950, the first of them.
    QTest::keyClick(entry, Qt::Key_Tab);
    QCOMPARE(entry->text(), QString("SELECT * FROM dbo.t0950"));
}

// QTEST_MAIN makes the application object and runs each private slot, with init and cleanup around
// it.
QTEST_MAIN(tst_SqlEntryPane)
#include "tst_sqlentrypane.moc"
