// SPDX-License-Identifier: GPL-3.0-or-later
// Enter and Escape move the focus in the single-line fields of the main window and its hosted
// forms; buttons, multi-line text and other windows keep their own meaning of the keys.
#include "app/TabEnter.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/WindowParts.h"
#include "connection/ConnectionForm.h"
#include "editor/SqlEditor.h"
#include "query/SQLEditForm.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

// Each test gets a fresh window from init. Its children are created in the order first, combo,
// spin, button, memo, last, and Qt's default tab order follows creation order. The key rows below
// rely on that order. The TAppModify attached to the window supplies the Enter and Escape handling
// under test.
class tst_TabEnter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keys_data();
    void keys();
    void enterOnButtonPresses();
    void enterInMultiLineTextAddsLine();
    void gridCellEditorKeepsEnter();
    void otherWindowsUnaffected();
    void switchedOff();
    void mainWindowInstanceBox();

private:
    // The remaining pointers are children of window. They are deleted with it in cleanup, and init
    // sets them anew before every test.
    QWidget *window = nullptr;
    QLineEdit *first = nullptr;
    QComboBox *combo = nullptr;
    QSpinBox *spin = nullptr;
    QPushButton *button = nullptr;
    QPlainTextEdit *memo = nullptr;
    QLineEdit *last = nullptr;
    TAppModify *modify = nullptr;

    // Resolves the names used in keys_data to the current window's widgets through the object
    // names set in init.
    QWidget *byName(const QString &name) const { return window->findChild<QWidget *>(name); }
};

// Qt Test calls init before every test function, so focus, memo text and added widgets never carry
// over from one test to the next.
void tst_TabEnter::init()
{
    window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    first = new QLineEdit(window);
    first->setObjectName(QStringLiteral("first"));
    combo = new QComboBox(window);
    combo->setObjectName(QStringLiteral("combo"));
    // The combo box is given items so that it holds a value, as the program's boxes do.
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    spin = new QSpinBox(window);
    spin->setObjectName(QStringLiteral("spin"));
    button = new QPushButton(QStringLiteral("Go"), window);
    button->setObjectName(QStringLiteral("button"));
    button->setAutoDefault(true); // Enter presses it, as on the program's forms
    memo = new QPlainTextEdit(window);
    memo->setObjectName(QStringLiteral("memo"));
    last = new QLineEdit(window);
    last->setObjectName(QStringLiteral("last"));
    // Widgets are added in creation order, so layout order and tab order agree. Enter from first
    // reaches combo, and Escape from last goes back to memo.
    for (QWidget *w :
         {static_cast<QWidget *>(first), static_cast<QWidget *>(combo), static_cast<QWidget *>(spin),
          static_cast<QWidget *>(button), static_cast<QWidget *>(memo), static_cast<QWidget *>(last)})
        layout->addWidget(w);
    // The tests show only that this object makes Enter and Escape move focus within window, and
    // that setEnterAsTab(false) turns Enter off.
    modify = new TAppModify(window, window);
    window->show();
    // QApplication::focusWidget reports nothing while the window is inactive, so the window must
    // be active before any focus is set.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void tst_TabEnter::cleanup()
{
    // Deleting the window also deletes every widget parented to it, including the grid that
    // gridCellEditorKeepsEnter adds.
    delete window;
    window = nullptr;
}

// Key and modifiers are stored as ints and cast back in keys(). The last column names the widget
// expected to hold focus afterwards.
void tst_TabEnter::keys_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");
    QTest::newRow("Enter in line edit") << "first" << int(Qt::Key_Return) << 0 << "combo";
    // Keypad Enter is its own key code and arrives with KeypadModifier, yet it must act like
    // Return.
    QTest::newRow("keypad Enter") << "first" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "combo";
    QTest::newRow("Enter in combo box") << "combo" << int(Qt::Key_Return) << 0 << "spin";
    // From the spin box, Enter lands on the button. There the button keeps Enter for itself, as
    // enterOnButtonPresses checks.
    QTest::newRow("Enter in spin box") << "spin" << int(Qt::Key_Return) << 0 << "button";
    QTest::newRow("Shift+Enter goes back")
        << "combo" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "first";
    QTest::newRow("Escape goes back") << "spin" << int(Qt::Key_Escape) << 0 << "combo";
    // Going back may land in the multi-line memo. Only leaving the memo with Enter is withheld,
    // not entering it with Escape.
    QTest::newRow("Escape in last field") << "last" << int(Qt::Key_Escape) << 0 << "memo";
    // The expected widget equals the start widget: with Ctrl held, Enter must not move focus.
    QTest::newRow("Ctrl+Enter left alone")
        << "first" << int(Qt::Key_Return) << int(Qt::ControlModifier) << "first";
}

// QTRY_ comparisons spin the event loop until they hold, because a focus change can be delivered
// after keyClick returns.
void tst_TabEnter::keys()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    QWidget *start = byName(from);
    start->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), start);
    QTest::keyClick(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), to);
}

// Enter on a focused autoDefault button must click it exactly once and leave focus on it. The
// handler neither swallows the key nor moves on afterwards.
void tst_TabEnter::enterOnButtonPresses()
{
    QSignalSpy clicked(button, &QPushButton::clicked);
    button->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(QApplication::focusWidget(), button);
}

// Typing before and after Return proves the key reached the editor as a newline, not as a focus
// move.
void tst_TabEnter::enterInMultiLineTextAddsLine()
{
    memo->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), memo);
    QTest::keyClicks(memo, QStringLiteral("ab"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("c"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("ab\nc"));
    QCOMPARE(QApplication::focusWidget(), memo);
}

// A cell editor is a QLineEdit inside the handled window. Even so, Enter must commit the edit and
// return focus to the grid rather than jump to the next field.
void tst_TabEnter::gridCellEditorKeepsEnter()
{
    auto *grid = new QTableWidget(2, 2, window);
    window->layout()->addWidget(grid);
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("old")));
    grid->show();
    grid->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), grid);
    grid->setCurrentCell(0, 0);
    grid->editItem(grid->item(0, 0));
    // The test polls until a QLineEdit holds focus, because the editor opened by editItem may take
    // focus only after events are processed.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // Selecting all first makes the typed text replace "old" instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("new"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(grid->item(0, 0)->text(), QStringLiteral("new")); // the delegate commits queued
    QTRY_COMPARE(QApplication::focusWidget(), grid);
}

// A QDialog is its own top-level window. Its default button and its Escape-to-reject must keep
// working while the main window's handler is installed.
void tst_TabEnter::otherWindowsUnaffected()
{
    QDialog dialog(window);
    auto *layout = new QVBoxLayout(&dialog);
    auto *a = new QLineEdit(&dialog);
    auto *b = new QLineEdit(&dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // The default button is what Return in a dialog line edit presses, so accepted firing shows
    // the key was not taken for a focus move.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(ok);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    a->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), a);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::keyClick(a, Qt::Key_Return); // the dialog's own meaning: its default button
    QCOMPARE(accepted.size(), 1);

    // accept hid the dialog, so it is shown and activated again before the Escape case.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    b->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), b);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QTest::keyClick(b, Qt::Key_Escape); // closes the dialog instead of moving back
    QCOMPARE(rejected.size(), 1);
}

// With setEnterAsTab(false), Return in a line edit leaves focus where it was.
void tst_TabEnter::switchedOff()
{
    modify->setEnterAsTab(false);
    first->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), first);
}

// The rule also holds in the real main form. Its instance box and the connection panel it hosts
// move focus on Enter and Escape, while the hosted SQL editor keeps Enter for new lines.
void tst_TabEnter::mainWindowInstanceBox()
{
    ScriptedInteraction ui;
    MainFormHarness h;
    TMainForm &form = h.start();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *box = form.findChild<QComboBox *>(QStringLiteral("InstanceNamesCb"));
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Return);
    // Only that focus leaves the box is checked, not where it goes.
    QTRY_VERIFY(QApplication::focusWidget() != box);

    // The connection panel counts as part of the main window.
    QTest::mouseClick(part<QToolButton>(form, "ToolButton5"), Qt::LeftButton);
    // The connection panel is a TConnectionForm child of the main form, shown by clicking
    // ToolButton5. Its server box is looked up by name.
    auto *servers = part<TConnectionForm>(form, "ConnectionForm")->findChild<QComboBox *>(QStringLiteral("cboServers"));
    servers->setFocus();
    QTRY_VERIFY(servers->hasFocus());
    // The key is sent to the current focus widget rather than to servers, so it reaches whichever
    // widget holds focus inside the box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cboDatabases"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(servers->hasFocus());
    part<TConnectionForm>(form, "ConnectionForm")->hide();

    // In the hosted query form Enter still starts a new line.
    editor::SqlEditor *entry = part<editor::SqlEditor>(form, "SQLEntry");
    entry->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), entry);
    QTest::keyClicks(entry, QStringLiteral("SELECT 1"));
    QTest::keyClick(entry, Qt::Key_Return);
    // A single trailing newline shows that Return was inserted into the text.
    QCOMPARE(entry->toPlainText(), QStringLiteral("SELECT 1\n"));
}

QTEST_MAIN(tst_TabEnter)
#include "tst_tabenter.moc"
