// SPDX-License-Identifier: GPL-3.0-or-later
// The top-level error guard and the scripted stand-in for modal boxes that every GUI test uses.
#include "common/ScriptedInteraction.h"
#include "db/DbError.h"
#include "ui/Interaction.h"

#include <QtTest>
#include <stdexcept>

// Tests ui::guarded, which runs a callable and turns an exception into one error box, and
// ScriptedInteraction, which stands in for ui::Interaction::instance() while it lives and answers
// from queues.
class tst_Interaction : public QObject
{
    Q_OBJECT

private slots:
    void guardShowsMessage_data();
    void guardShowsMessage();
    void guardPassesQuietly();
    void scriptedAnswers();
    void seamRestoredAfterTest();
};

void tst_Interaction::guardShowsMessage_data()
{
    // kind picks what the callable throws: 0 a DbError, 1 a std::runtime_error, 2 an int, and
    // anything else a DbError whose text holds a connection string.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("data-access error") << 0 << "Login failed for user 'sa'.";
    QTest::newRow("standard exception") << 1 << "cannot read q.sql";
    QTest::newRow("anything else") << 2 << "Unknown error";
    // A password inside the message is shown as five asterisks, so the thrown secret never reaches
    // the box.
    QTest::newRow("connection string in message")
        << 3 << "Cannot open database\nData Source=s;PASSWORD=*****;Initial Catalog=x;";
}

void tst_Interaction::guardShowsMessage()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    ScriptedInteraction ui;
    bool after = false;
    ui::guarded([&] {
        switch (kind) {
        case 0:
            throw db::DbError(QStringLiteral("Login failed for user 'sa'."), 18456);
        case 1:
            throw std::runtime_error("cannot read q.sql");
        case 2:
            throw 42;
        default:
            throw db::DbError(
                QStringLiteral("Cannot open database\nData Source=s;PASSWORD=secret;Initial Catalog=x;"));
        }
        after = true;
    });
    QVERIFY(!after);
    // Whatever was thrown, exactly one Error box with only Ok appears: a DbError shows its
    // message, a standard exception its what() text, and other types "Unknown error".
    QCOMPARE(ui.calls.size(), 1);
    QCOMPARE(ui.calls.first().kind, ScriptedInteraction::Kind::MessageDlg);
    QCOMPARE(ui.calls.first().type, ui::MsgType::Error);
    QCOMPARE(ui.calls.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(ui.calls.first().text, expected);
}

void tst_Interaction::guardPassesQuietly()
{
    ScriptedInteraction ui;
    int runs = 0;
    // When nothing throws, the callable runs exactly once and no box appears.
    ui::guarded([&] { ++runs; });
    QCOMPARE(runs, 1);
    QVERIFY(ui.calls.isEmpty());
}

void tst_Interaction::scriptedAnswers()
{
    ScriptedInteraction ui;
    ui::Interaction &seam = ui::Interaction::instance();
    QCOMPARE(&seam, static_cast<ui::Interaction *>(&ui));
    // With nothing queued, a box offering Yes and No returns Yes, and later a box that also offers
    // Ok returns Ok; a queued answer is taken first, in order.
    QCOMPARE(seam.messageBox(QStringLiteral("q"), QStringLiteral("Please confirm!"),
                             QMessageBox::Yes | QMessageBox::No),
             QMessageBox::Yes);
    ui.answers.enqueue(QMessageBox::No);
    QCOMPARE(seam.messageDlg(QStringLiteral("q"), ui::MsgType::Confirmation,
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok),
             QMessageBox::No);
    QCOMPARE(seam.messageDlg(QStringLiteral("q"), ui::MsgType::Confirmation,
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok),
             QMessageBox::Ok);
    // An empty file-name queue stands for a cancelled dialog and returns an empty string.
    QCOMPARE(seam.getSaveFileName(nullptr, QStringLiteral("Save"), QStringLiteral("/tmp"),
                                  QStringLiteral("*.sql")),
             QString()); // nothing scripted: cancelled
    // fileNames and selectedFilters feed the next open dialog, and the filter comes back through
    // the out-pointer.
    ui.fileNames.enqueue(QStringLiteral("/tmp/a.sql"));
    ui.selectedFilters.enqueue(QStringLiteral("SQL (*.sql)"));
    QString filter;
    QCOMPARE(seam.getOpenFileName(nullptr, QStringLiteral("Open"), QString(), QString(), &filter),
             QStringLiteral("/tmp/a.sql"));
    QCOMPARE(filter, QStringLiteral("SQL (*.sql)"));
    seam.beep();
    QCOMPARE(ui.beeps(), 1);
    // messages() counts the three boxes above, while beeps are tallied separately; each recorded
    // call keeps arguments such as the save dialog's folder.
    QCOMPARE(ui.messages().size(), 3);
    QCOMPARE(ui.callsOf(ScriptedInteraction::Kind::SaveFile).first().dir, QStringLiteral("/tmp"));
}

void tst_Interaction::seamRestoredAfterTest()
{
    ui::Interaction *during = nullptr;
    {
        ScriptedInteraction ui;
        during = &ui::Interaction::instance();
    }
    // Once the scripted object is destroyed, instance() must return something else, so later code
    // never reaches a dead object.
    QVERIFY(&ui::Interaction::instance() != during);
}

QTEST_MAIN(tst_Interaction)
#include "tst_interaction.moc"
