// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/WindowRun.h"

#include "app/MainForm.h"
#include "common/WindowParts.h"
#include "editor/SqlEditor.h"
#include "query/SQLOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

void activateForShortcuts(TMainForm &form)
{
    form.activateWindow();
    // QVERIFY inside a void helper records the failure but returns only from this helper; the
    // caller carries on.
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

void runEntry(TMainForm &form, const QString &text)
{
    activateForShortcuts(form);
    auto *entry = part<editor::SqlEditor>(form, "SQLEntry");
    entry->setText(text);
    entry->setFocus();
    // F5 is sent to the editor itself. It works as the window's run shortcut only because the
    // window was made active first.
    QTest::keyClick(entry, Qt::Key_F5);
}

void chooseLiveMode(TMainForm &form)
{
    // The options dialog is modal, so the mouse click below does not return until it closes. This
    // zero-delay timer therefore fires inside the dialog's own event loop, ticks LiveChk and
    // presses OK to end it.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TSQLOptions *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QCheckBox *>("LiveChk")->setChecked(true);
        dialog->findChild<QPushButton *>("OKBtn")->click();
    });
    QTest::mouseClick(form.findChild<QToolButton *>("SQLOptionsBtn"), Qt::LeftButton);
    QVERIFY(form.runSettings().FAlive);
}

void setLive(TMainForm &form, bool live)
{
    // The label toggles the mode on each click, so it is clicked only when the mode differs. The
    // compare then checks that one click reached the wanted state.
    if (form.runSettings().FAlive != live)
        QTest::mouseClick(part<QLabel>(form, "ModeLbl"), Qt::LeftButton);
    QCOMPARE(form.runSettings().FAlive, live);
}

void pressStop(bool space)
{
    QProgressDialog *dialog = nullptr;
    // If several visible top-level widgets carry that name, the last one found wins.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("QueryWaitDialog") && w->isVisible())
            dialog = qobject_cast<QProgressDialog *>(w);
    // The first QPushButton found under the dialog is taken as its Stop button.
    QPushButton *stop = dialog ? dialog->findChild<QPushButton *>() : nullptr;
    if (!stop || !dialog->windowHandle())
        return;
    if (space) {
        stop->setFocus();
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Space);
    } else {
        // The point is Stop's centre mapped into dialog coordinates, because the event goes to the
        // dialog's window rather than to the button.
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, stop->mapTo(dialog, stop->rect().center()));
    }
}
