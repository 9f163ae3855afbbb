// SPDX-License-Identifier: GPL-3.0-or-later
// The plain pieces behind the main window: window-size arithmetic, the status-line progress
// facility and the activation rule.
#include "app/ActivationRule.h"
#include "app/PleaseWait.h"
#include "app/ProgressFacility.h"
#include "app/WindowSizer.h"

#include <QFile>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

// These tests build each helper directly, without the main window: WindowSizer rectangle
// arithmetic, ProgressFacility inside a status bar, TPleaseWait, and ActivationRule.
class tst_WindowTools : public QObject
{
    Q_OBJECT

private slots:
    void placeLeft_data();
    void placeLeft();
    void heightToggle();
    void widthToggle();
    void windowToggleDoesBoth();
    void collapseToRibbon();

    void provideCreatesBarPanelsAndStop();
    void secondProvideKeepsFirstBar();
    void stopIsSeenAtNextStep();
    void stepWrapsAtEnd();
    void destroyRestoresStatusLine();

    void pleaseWaitResetsWhenHidden();

    void activationRule_data();
    void activationRule();
    void activationRuleReadsFile();
};

// The expected values spell out the rule. A left edge at or right of 0 centres the window: 10 on a
// 1281-wide monitor at 0 with width 1001 gives 640 - 500 = 140. A left edge below 0 gives -(640 +
// 500) = -1140, offset from the monitor's left.
void tst_WindowTools::placeLeft_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected");
    // Half-widths truncate toward zero: 1281/2 = 640, 1001/2 = 500.
    QTest::newRow("on screen, monitor at 0") << 10 << QRect(0, 0, 1281, 800) << 1001 << 640 - 500;
    QTest::newRow("on screen, monitor right") << 10 << QRect(1920, 0, 1280, 800) << 1000 << 1920 + 640 - 500;
    QTest::newRow("left of 0, monitor at 0") << -5 << QRect(0, 0, 1280, 800) << 1000 << -(640 + 500);
    QTest::newRow("left of 0, monitor right")
        << -5 << QRect(1920, 0, 1280, 800) << 1001 << 1920 - (640 + 500);
    // A monitor lying left of the primary still yields 140, the same result as a monitor starting
    // at 0.
    QTest::newRow("monitor left of primary") << 10 << QRect(-1280, 0, 1280, 800) << 1000 << 640 - 500;
    // A left edge of exactly 0 counts as on screen: 512 - 507 = 5.
    QTest::newRow("left edge exactly 0") << 0 << QRect(0, 0, 1024, 768) << 1014 << 512 - 507;
}

void tst_WindowTools::placeLeft()
{
    QFETCH(int, left);
    QFETCH(QRect, monitor);
    QFETCH(int, width);
    QFETCH(int, expected);
    QCOMPARE(WindowSizer::PlaceLeft(left, width, monitor), expected);
}

// ToggleWindowHeight alternates on the fWindowExpanded flag. Expanding keeps left and width, takes
// the top from the mouse's monitor (100) and sets the height to the window's monitor height less
// 46 (1024 - 46 = 978).
void tst_WindowTools::heightToggle()
{
    WindowSizer sizer;
    const QRect mouse(0, 100, 1600, 1000);
    const QRect window(0, 0, 1280, 1024);
    const QRect start(50, 60, 984, 400);

    const QRect expanded = sizer.ToggleWindowHeight(start, mouse, window);
    QVERIFY(sizer.fWindowExpanded);
    QCOMPARE(expanded, QRect(50, 100, 984, 1024 - 46)); // window's monitor height, mouse's top

    // Back to 600 centred on the mouse's monitor, not to the earlier height.
    const QRect normal = sizer.ToggleWindowHeight(expanded, mouse, window);
    QVERIFY(!sizer.fWindowExpanded);
    // 600 centred in the mouse monitor's height 1000, offset by its top: (1000 - 600) / 2 + 100 =
    // 300.
    QCOMPARE(normal, QRect(50, (1000 - 600) / 2 + 100, 984, 600));
}

// On a 1280-wide monitor, widening gives 1270 centred at 640, so left is 5. Narrowing gives 1000,
// so left is 140. Top and height are unchanged, and fWindowExpandedW tracks the state.
void tst_WindowTools::widthToggle()
{
    WindowSizer sizer;
    const QRect mouse(0, 0, 1280, 800);
    const QRect wide = sizer.ToggleWindowWidth(QRect(100, 30, 984, 556), mouse);
    QVERIFY(sizer.fWindowExpandedW);
    QCOMPARE(wide, QRect(640 - 635, 30, 1270, 556));
    const QRect normal = sizer.ToggleWindowWidth(wide, mouse);
    QVERIFY(!sizer.fWindowExpandedW);
    QCOMPARE(normal, QRect(640 - 500, 30, 1000, 556));
}

// ToggleWindowSize sets both flags. The width becomes 1270 at left 5, and the height becomes 800 -
// 46 = 754 with the top at the monitor's top, 0.
void tst_WindowTools::windowToggleDoesBoth()
{
    WindowSizer sizer;
    const QRect screen(0, 0, 1280, 800);
    const QRect both = sizer.ToggleWindowSize(QRect(100, 30, 984, 556), screen, screen);
    QVERIFY(sizer.fWindowExpanded && sizer.fWindowExpandedW);
    QCOMPARE(both, QRect(5, 0, 1270, 754));
}

void tst_WindowTools::collapseToRibbon()
{
    // Collapsing to the ribbon keeps left and width, moves the top to 5 and sets the height to 99.
    QCOMPARE(WindowSizer::CollapseToRibbon(QRect(100, 200, 984, 556)), QRect(100, 5, 984, 99));
}

// ProvideProgressBar takes a caption, a maximum, a step and whether to add a Stop button. It
// creates a 170-wide bar with that maximum, puts the caption in label StatusPanel2 and turns the
// size grip off.
void tst_WindowTools::provideCreatesBarPanelsAndStop()
{
    QMainWindow window;
    auto *status = new QStatusBar(&window);
    window.setStatusBar(status);
    ProgressFacility progress(status);
    progress.ProvideProgressBar(QStringLiteral("Exporting Data"), 1000, 1, true);

    QVERIFY(progress.FProgressBar());
    QCOMPARE(progress.FProgressBar()->maximum(), 1000);
    QCOMPARE(progress.FProgressBar()->width(), 170);
    QVERIFY(progress.FProgressBtn());
    QCOMPARE(progress.FProgressBtn()->text(), QStringLiteral("Stop"));
    QCOMPARE(status->findChild<QLabel *>(QStringLiteral("StatusPanel2"))->text(),
             QStringLiteral("Exporting Data"));
    QVERIFY(!status->isSizeGripEnabled());

    // A second facility on the same status bar, asked for no Stop button, gets a bar but no
    // button.
    ProgressFacility withoutStop(status);
    withoutStop.ProvideProgressBar(QStringLiteral("x"), 10, 1, false);
    QVERIFY(withoutStop.FProgressBar());
    QVERIFY(!withoutStop.FProgressBtn());
}

// While a bar exists, another ProvideProgressBar keeps the first bar, maximum, value, button and
// caption, and resets only the clicked flag.
void tst_WindowTools::secondProvideKeepsFirstBar()
{
    QStatusBar status;
    ProgressFacility progress(&status);
    progress.ProvideProgressBar(QStringLiteral("first"), 100, 5, true);
    QProgressBar *bar = progress.FProgressBar();
    // StepProgress advances by the step, here 5, and returns whether Stop has been clicked.
    QVERIFY(!progress.StepProgress());
    progress.DoClick();
    QVERIFY(progress.FHasClicked());

    progress.ProvideProgressBar(QStringLiteral("second"), 7, 1, false);
    QCOMPARE(progress.FProgressBar(), bar);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 5);
    QVERIFY(progress.FProgressBtn());
    QCOMPARE(status.findChildren<QProgressBar *>().size(), 1);
    QCOMPARE(status.findChild<QLabel *>(QStringLiteral("StatusPanel2"))->text(), QStringLiteral("first"));
    QVERIFY(!progress.FHasClicked()); // only the Stop flag is reset
}

// A click on Stop between steps is reported by the next StepProgress, not by the click itself.
void tst_WindowTools::stopIsSeenAtNextStep()
{
    QStatusBar status;
    status.show();
    ProgressFacility progress(&status);
    progress.ProvideProgressBar(QStringLiteral("Exporting Data"), 1000, 1, true);
    QVERIFY(!progress.StepProgress());
    // A real click on Stop, as the user makes it between two steps.
    QTest::mouseClick(progress.FProgressBtn(), Qt::LeftButton);
    QVERIFY(progress.StepProgress());
    QVERIFY(progress.StepProgress()); // stays set until the bar is provided again
    // Three steps of 1 from 0 give 3, so a set Stop flag does not stop the bar from advancing.
    QCOMPARE(progress.FProgressBar()->value(), 3);
}

// With maximum 3 and step 2, the value reaches 2. The next step, 4, would pass 3, so the value
// returns to 0.
void tst_WindowTools::stepWrapsAtEnd()
{
    QStatusBar status;
    ProgressFacility progress(&status);
    progress.ProvideProgressBar(QString(), 3, 2, false);
    progress.StepProgress();
    QCOMPARE(progress.FProgressBar()->value(), 2);
    progress.StepProgress();
    QCOMPARE(progress.FProgressBar()->value(), 0);
}

// DestroyProgressBar with no bar is allowed. After a real bar, it removes the bar, button, flag
// and StatusPanel1 and restores the size grip. A fresh bar can then be provided.
void tst_WindowTools::destroyRestoresStatusLine()
{
    QStatusBar status;
    ProgressFacility progress(&status);
    progress.DestroyProgressBar(); // without a bar: nothing to free
    progress.ProvideProgressBar(QStringLiteral("Exporting Data"), 10, 1, true);
    progress.DoClick();
    progress.DestroyProgressBar();
    QVERIFY(!progress.FProgressBar());
    QVERIFY(!progress.FProgressBtn());
    QVERIFY(!progress.FHasClicked());
    QVERIFY(status.findChildren<QProgressBar *>().isEmpty());
    QVERIFY(!status.findChild<QLabel *>(QStringLiteral("StatusPanel1")));
    QVERIFY(status.isSizeGripEnabled());
    QVERIFY(!progress.StepProgress()); // no bar: nothing to advance

    progress.ProvideProgressBar(QStringLiteral("again"), 10, 1, false);
    QVERIFY(progress.FProgressBar());
}

// TPleaseWait is 170x87, frameless and stays on top. Hiding it clears the label, hides Progress1
// and resets the bar's value and maximum from 25 to 0.
void tst_WindowTools::pleaseWaitResetsWhenHidden()
{
    TPleaseWait wait;
    QCOMPARE(wait.size(), QSize(170, 87));
    QVERIFY(wait.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(wait.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(wait.Progress1()->maximum(), 25);
    wait.CurrentProcessLbl()->setText(QStringLiteral("... getting database names"));
    wait.showCentred();
    wait.Progress1()->show();
    wait.Progress1()->setValue(10);
    wait.hide();
    QVERIFY(wait.CurrentProcessLbl()->text().isEmpty());
    // isVisibleTo checks the bar's own hidden state relative to the dialog, which is itself now
    // hidden.
    QVERIFY(!wait.Progress1()->isVisibleTo(&wait));
    QCOMPARE(wait.Progress1()->value(), 0);
    QCOMPARE(wait.Progress1()->maximum(), 0);
}

void tst_WindowTools::activationRule_data()
{
    using Step = QPair<QByteArray, bool>; // content (null = no file), expected answer
    QTest::addColumn<QList<Step>>("steps");
    // The rule answers true on the first call and whenever existence or content differs from the
    // previous call. The sequence a, b, b gives true, true, false.
    QTest::newRow("first activation always applies")
        << QList<Step>{{QByteArray("a"), true}, {QByteArray("a"), false}, {QByteArray("a"), false}};
    QTest::newRow("no file: first only") << QList<Step>{{QByteArray(), true}, {QByteArray(), false}};
    QTest::newRow("edited file applies once")
        << QList<Step>{{QByteArray("a"), true}, {QByteArray("b"), true}, {QByteArray("b"), false}};
    // A file that disappears counts as a change too: a followed by no file gives true once, then
    // false.
    QTest::newRow("file appears and goes") << QList<Step>{
        {QByteArray(), true}, {QByteArray("a"), true}, {QByteArray(), true}, {QByteArray(), false}};
    // QByteArray("") is non-null, so an empty file exists, and that differs from no file.
    QTest::newRow("empty file differs from none")
        << QList<Step>{{QByteArray(), true}, {QByteArray(""), true}};
}

void tst_WindowTools::activationRule()
{
    using Step = QPair<QByteArray, bool>;
    QFETCH(QList<Step>, steps);
    ActivationRule rule;
    int i = 0;
    for (const Step &step : steps) {
        // Existence is derived from nullness, which is why the empty-file row needs QByteArray("")
        // rather than QByteArray().
        const bool exists = !step.first.isNull();
        QVERIFY2(rule.shouldApplyContent(QStringLiteral("/x/SQLBackend.ini"), step.first, exists) ==
                     step.second,
                 qPrintable(QStringLiteral("step %1").arg(i)));
        ++i;
    }
}

// shouldApply reads the file at path itself, and a missing file counts as no file.
void tst_WindowTools::activationRuleReadsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SQLBackend.ini"));
    ActivationRule rule;
    QVERIFY(rule.shouldApply(path)); // missing file, first time
    QVERIFY(!rule.shouldApply(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[SQLBackend]\n");
    file.close();
    // Creating the file after two missing-file calls is a change. Repeating the call with the same
    // file gives false.
    QVERIFY(rule.shouldApply(path));
    QVERIFY(!rule.shouldApply(path));
    // The same content at another place (the per-user file taking over) is a change.
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    QVERIFY(QFile::copy(path, other));
    QVERIFY(rule.shouldApply(other));
}

QTEST_MAIN(tst_WindowTools)
#include "tst_windowtools.moc"
