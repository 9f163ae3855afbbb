// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedInteraction.h"
#include "controls/DBNav.h"
#include "ui/Resources.h"
#include "viewers/LiveResult.h"

#include <QSignalSpy>
#include <QToolBar>
#include <QtTest>

namespace {

// Lists the enabled buttons by their image words, in button order and separated by single spaces,
// so a whole enable state compares as one string; a navigator with nothing enabled gives an empty
// string.
QString enabledNames(const TDBNavigate &nav)
{
    QStringList names;
    for (int i = 0; i < NavButtonCount; ++i) {
        if (nav.Button(TNavigateBtn(i))->isEnabled())
            names << navImageWord(TNavigateBtn(i));
    }
    return names.join(QLatin1Char(' '));
}

} // namespace

// The record navigator on real results: which buttons work where, what they do, and the
// confirmation before a delete.
class TestDBNav : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        tarnwellInitResources();
        // Every query below reaches this table through m_table.
        m_table = LiveResult::scratchName("viewers_nav");
        LiveResult r;
        r.exec(QStringLiteral("CREATE TABLE dbo.%1 (id int NOT NULL PRIMARY KEY, "
                              "name nvarchar(20) NULL)").arg(m_table));
        // Three rows with ids 1 to 3: ordered by id they sit at record numbers 0, 1 and 2, which
        // the row column of enabling_data refers to.
        r.exec(QStringLiteral("INSERT INTO dbo.%1 VALUES (1, N'a'), (2, N'b'), (3, N'c')")
                   .arg(m_table));
    }
    // Rows that tests add must be removed by the tests themselves, as deleteAsksFirst and
    // insertAndPost do, since only the table as a whole is dropped here.
    void cleanupTestCase() { LiveResult().exec(QStringLiteral("DROP TABLE dbo.%1").arg(m_table)); }

    void buttonsLookAndRepeat()
    {
        TDBNavigate nav;
        QStringList hints;
        for (int i = 0; i < NavButtonCount; ++i) {
            TNavButton *b = nav.Button(TNavigateBtn(i));
            hints << b->toolTip();
            QVERIFY2(!b->icon().isNull(), qPrintable(navImageWord(TNavigateBtn(i))));
            // Only Prior and Next repeat while held: first after 400 ms, then every 100 ms.
            const bool repeats = i == nbPrior || i == nbNext;
            QCOMPARE(b->autoRepeat(), repeats);
            if (repeats) {
                QCOMPARE(b->autoRepeatDelay(), 400);
                QCOMPARE(b->autoRepeatInterval(), 100);
            }
        }
        QCOMPARE(hints.first(), QStringLiteral("First record"));
        QCOMPARE(hints.last(), QStringLiteral("Refresh data"));
        // A list shorter than ten replaces only the hints it covers, so the second button keeps
        // its default.
        nav.SetHints({QStringLiteral("Go to top")});
        QCOMPARE(nav.Button(nbFirst)->toolTip(), QStringLiteral("Go to top"));
        QCOMPARE(nav.Button(nbPrior)->toolTip(), QStringLiteral("Prior record"));
    }

    void layout()
    {
        TDBNavigate nav;
        // 241 / 10 = 24 with 1 left over; the buttons are not aligned, so that pixel is dropped
        // and ten buttons of 24 px make 240.
        QCOMPARE(nav.size(), QSize(240, 25)); // asks for 241 x 25
        // 230 / 10 = 23 px each, so the tenth button, Refresh, starts at 9 × 23 = 207.
        nav.SetBounds(0, 0, 230, 22);
        QCOMPARE(nav.size(), QSize(230, 22));
        QCOMPARE(nav.ButtonWidth(), 23);
        QCOMPARE(nav.Button(nbRefresh)->geometry(), QRect(207, 0, 23, 22));
        // The size hint follows the bounds set last, and a tool bar lays the navigator out by it.
        QCOMPARE(nav.sizeHint(), QSize(230, 22)); // what a tool bar gives it
        // Four buttons share 230 px: 230 / 4 = 57 with 2 left over, so the width shrinks to 228
        // and Last, the fourth, starts at 3 × 57 = 171.
        nav.SetVisibleButtons(navButtons({nbFirst, nbPrior, nbNext, nbLast}));
        QCOMPARE(nav.width(), 228);
        QCOMPARE(nav.Button(nbLast)->geometry(), QRect(171, 0, 57, 22));
        QVERIFY(nav.Button(nbInsert)->isHidden());
    }

    void keepsItsSizeOnAToolBar()
    {
        QToolBar bar;
        // A raw new is enough because QToolBar::addWidget reparents the navigator to the bar,
        // which then deletes it.
        auto *nav = new TDBNavigate;
        nav->SetBounds(0, 0, 230, 22);
        bar.addWidget(nav);
        bar.show();
        // The bar must be shown and laid out before the sizes are read.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(nav->width(), 230);
        for (int i = 0; i < NavButtonCount; ++i)
            QCOMPARE(nav->Button(TNavigateBtn(i))->width(), 23);
    }

    void enabling_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("enabled");
        // row is the record number to move to; -1 marks an empty result, where no move is made.
        QTest::newRow("read-only first") << false << "" << 0 << "NEXT LAST REFRESH";
        QTest::newRow("read-only middle") << false << "" << 1 << "FIRST PRIOR NEXT LAST REFRESH";
        QTest::newRow("read-only last") << false << "" << 2 << "FIRST PRIOR REFRESH";
        QTest::newRow("read-only empty") << false << "WHERE id > 100" << -1 << "REFRESH";
        QTest::newRow("live first") << true << "" << 0 << "NEXT LAST INSERT DELETE EDIT REFRESH";
        QTest::newRow("live middle") << true << "" << 1
                                     << "FIRST PRIOR NEXT LAST INSERT DELETE EDIT REFRESH";
        QTest::newRow("live last") << true << "" << 2 << "FIRST PRIOR INSERT DELETE EDIT REFRESH";
        QTest::newRow("live empty") << true << "WHERE id > 100" << -1 << "INSERT EDIT REFRESH";
        // A single row is both first and last, so no move is enabled, but Delete is.
        QTest::newRow("live single row") << true << "WHERE id = 2" << 0
                                         << "INSERT DELETE EDIT REFRESH";
    }
    void enabling()
    {
        QFETCH(bool, live);
        QFETCH(QString, where);
        QFETCH(int, row);
        QFETCH(QString, enabled);
        LiveResult r;
        TDBNavigate nav;
        nav.SetDataSource(&r.source);
        // With the data set still closed, not even Refresh is enabled.
        QCOMPARE(enabledNames(nav), QString());
        r.open(select(where), live);
        if (row >= 0)
            r.ds.cursor().setRecNo(row);
        QCOMPARE(enabledNames(nav), enabled);

        // Disabling the navigator clears every button; closing the data set does the same once the
        // navigator is enabled again.
        nav.setEnabled(false);
        QCOMPARE(enabledNames(nav), QString());
        nav.setEnabled(true);
        r.ds.close();
        QCOMPARE(enabledNames(nav), QString());
    }

    void editingButtonsFollowTheState()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        TDBNavigate nav;
        nav.SetDataSource(&r.source);
        r.open(select(), true);
        r.ds.cursor().setRecNo(1);
        // Record 1 is the middle row, so all four moves stay on while editing, and Post and Cancel
        // take Edit's place.
        nav.Button(nbEdit)->click();
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Edit);
        QCOMPARE(enabledNames(nav),
                 QStringLiteral("FIRST PRIOR NEXT LAST INSERT DELETE POST CANCEL REFRESH"));
        nav.Button(nbCancel)->click();
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Browse);
        // Edit-only leaves Edit as the one editing button, and SetEnableEdit(false) then removes
        // it as well.
        nav.SetEditOnly(true);
        QCOMPARE(enabledNames(nav), QStringLiteral("FIRST PRIOR NEXT LAST EDIT REFRESH"));
        nav.SetEnableEdit(false);
        QCOMPARE(enabledNames(nav), QStringLiteral("FIRST PRIOR NEXT LAST REFRESH"));
    }

    void movesAndEvents()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        TDBNavigate nav;
        nav.SetDataSource(&r.source);
        QSignalSpy clicks(&nav, &TDBNavigate::OnClick);
        QSignalSpy finds(&nav, &TDBNavigate::OnAfterFind);
        // Calling BtnClick on a closed data set is still reported as a click, but no record is
        // found.
        nav.BtnClick(nbNext); // closed: nothing moves, the click is still reported
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(finds.size(), 0);

        r.open(select(), false);
        // Starting from row 0: Last goes to 2, Prior to 1, First to 0 and Next to 1, and Refresh
        // keeps row 1.
        const QList<QPair<TNavigateBtn, int>> steps{
            {nbLast, 2}, {nbPrior, 1}, {nbFirst, 0}, {nbNext, 1}, {nbRefresh, 1}};
        for (const auto &[button, row] : steps) {
            nav.Button(button)->click();
            QCOMPARE(r.ds.cursor().recNo(), row);
        }
        // Four finds for the four moves, since Refresh reports a click but no find; the six clicks
        // are the closed one plus five steps.
        QCOMPARE(finds.size(), 4);
        QCOMPARE(clicks.size(), 6);
        // Reading the spied argument as TNavigateBtn relies on the Q_DECLARE_METATYPE below the
        // class.
        QCOMPARE(clicks.last().at(0).value<TNavigateBtn>(), nbRefresh);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("cancel keeps the record") << QMessageBox::Cancel << false;
        QTest::newRow("OK deletes it on the server") << QMessageBox::Ok << true;
    }
    void deleteAsksFirst()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, deleted);
        // Any row 50 left over is removed first, so the INSERT cannot hit the primary key.
        r_exec(QStringLiteral("DELETE FROM dbo.%1 WHERE id = 50").arg(m_table));
        r_exec(QStringLiteral("INSERT INTO dbo.%1 VALUES (50, N'victim')").arg(m_table));
        ScriptedInteraction ui;
        // The next message box takes this queued answer instead of waiting for a user.
        ui.answers.enqueue(answer);
        LiveResult r;
        TDBNavigate nav;
        nav.SetDataSource(&r.source);
        r.open(select(QStringLiteral("WHERE id = 50")), true);
        nav.Button(nbDelete)->click();

        // Exactly one Ok/Cancel confirmation is shown, whatever the answer.
        const auto boxes = ui.callsOf(ScriptedInteraction::Kind::MessageDlg);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Delete record?"));
        QCOMPARE(boxes[0].type, ui::MsgType::Confirmation);
        QCOMPARE(boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        // The outcome is checked both in the open data set and with a fresh query on the server.
        QCOMPARE(r.ds.recordCount(), deleted ? 0 : 1);
        QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.%1 WHERE id = 50")
                              .arg(m_table)).toInt(),
                 deleted ? 0 : 1);
        r.exec(QStringLiteral("DELETE FROM dbo.%1 WHERE id = 50").arg(m_table));
    }

    void insertAndPost()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        TDBNavigate nav;
        nav.SetDataSource(&r.source);
        r.open(select(), true);
        // Insert enters Insert state, and the fields are then set by column index: 0 for id and 1
        // for name.
        nav.Button(nbInsert)->click();
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Insert);
        r.ds.editing().setValue(0, 60);
        r.ds.editing().setValue(1, QStringLiteral("new"));
        nav.Button(nbPost)->click();
        // Posting may show no message; any that appear are joined into the failure text.
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('\n'))));
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Browse);
        QCOMPARE(r.scalar(QStringLiteral("SELECT name FROM dbo.%1 WHERE id = 60").arg(m_table))
                     .toString(),
                 QStringLiteral("new"));
        r.exec(QStringLiteral("DELETE FROM dbo.%1 WHERE id = 60").arg(m_table));
    }

    // With requests on, the owner may refuse an action, and a refused post before a move drops
    // the edit rather than carrying it along.
    void requests()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        TDBNavigate nav;
        nav.SetDataSource(&r.source);
        // With requests on, the handlers below decide whether Insert and Post go ahead.
        nav.SetEnableRequests(true);
        int asked = 0;
        nav.OnRequestPost = [&](TDBNavigate *, bool &accept) {
            ++asked;
            accept = false;
        };
        // Insert is refused outright, so clicking it leaves the data set browsing.
        nav.OnRequestInsert = [&](TDBNavigate *, bool &accept) { accept = false; };
        r.open(select(), true);
        nav.Button(nbInsert)->click();
        QCOMPARE(r.ds.editing().state(), db::DataSetState::Browse);

        // Row 0's name is changed and then the cursor moves: the post is asked for once and
        // refused, the move to row 1 still happens, and the change is dropped.
        r.ds.editing().setValue(1, QStringLiteral("changed"));
        nav.Button(nbNext)->click();
        QCOMPARE(asked, 1);
        QCOMPARE(r.ds.cursor().recNo(), 1);
        QVERIFY(!r.ds.editing().hasPendingChanges());
        r.ds.cursor().first();
        QCOMPARE(r.ds.current().asString(1), QStringLiteral("a"));
    }

    void keyboardWithTabStop()
    {
        ScriptedInteraction ui; // an unexpected error must fail the test, not wait
        LiveResult r;
        TDBNavigate nav;
        nav.SetDataSource(&r.source);
        nav.SetTabStop(true);
        r.open(select(), false);
        // Left at the start keeps focus on First, the lowest button.
        QTest::keyClick(&nav, Qt::Key_Left);
        QCOMPARE(nav.FocusedButton(), nbFirst); // stops at the first button
        // Two steps right reach Next, the third button; Space then clicks it, moving from row 0 to
        // 1.
        QTest::keyClick(&nav, Qt::Key_Right);
        QTest::keyClick(&nav, Qt::Key_Right);
        QCOMPARE(nav.FocusedButton(), nbNext);
        QTest::keyClick(&nav, Qt::Key_Space);
        QCOMPARE(r.ds.cursor().recNo(), 1);
        // Twelve steps overshoot the ten buttons and stop on Refresh, the last one.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(&nav, Qt::Key_Right);
        QCOMPARE(nav.FocusedButton(), nbRefresh);
    }

private:
    // Runs SQL on a fresh LiveResult, so it can be used before a test's own result exists.
    void r_exec(const QString &sql) { LiveResult().exec(sql); }
    QString select(const QString &where = {}) const
    {
        // The optional filter goes before ORDER BY id, so record numbers follow the ids.
        return QStringLiteral("SELECT id, name FROM dbo.%1 %2 ORDER BY id").arg(m_table, where);
    }
    QString m_table;
};

// Lets QVariant carry TNavigateBtn, which movesAndEvents needs to read the spied signal argument
// back.
Q_DECLARE_METATYPE(TNavigateBtn)

QTEST_MAIN(TestDBNav)
#include "tst_dbnav.moc"
