// SPDX-License-Identifier: GPL-3.0-or-later
// The About box as the user reaches it: from the menu and from the tool button of a running main
// window connected to the test server.
#include "aboutbox/AboutBox.h"
#include "app/MainForm.h"
#include "common/MainFormHarness.h"
#include "common/ScriptedInteraction.h"
#include "common/TestServer.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Runs inspect on the About box once it is the active modal window, then clicks its OK button.
void whenAboutBoxShows(const std::function<void(TAboutBox *)> &inspect, bool *seen)
{
    auto *box = qobject_cast<TAboutBox *>(QApplication::activeModalWidget());
    if (!box) {
        QTimer::singleShot(10, [inspect, seen] { whenAboutBoxShows(inspect, seen); });
        return;
    }
    *seen = true;
    inspect(box);
    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

class tst_AboutBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensAndCloses_data();
    void opensAndCloses();
    void helpGuideCoversEveryMenuCommand();

private:
    std::unique_ptr<ScriptedInteraction> m_ui;
    std::unique_ptr<MainFormHarness> m_harness;
    TMainForm *form = nullptr;
};

void tst_AboutBox::init()
{
    m_ui = std::make_unique<ScriptedInteraction>();
    m_harness = std::make_unique<MainFormHarness>();
    m_harness->writeSettings(m_harness->settingsBesideProgram());
    form = &m_harness->start();
}

void tst_AboutBox::cleanup()
{
    m_harness.reset();
    m_ui.reset();
}

void tst_AboutBox::opensAndCloses_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("menu") << true;
    QTest::newRow("tool button") << false;
}

void tst_AboutBox::opensAndCloses()
{
    QFETCH(bool, fromMenu);
    qputenv("TARNWELL_ABOUT_TEST_TOKEN", "hunter2-env");
    QTemporaryDir dir;
    const QString memInfo = dir.filePath(QStringLiteral("meminfo"));
    writeFile(memInfo, "MemTotal: 8388608 kB\nMemAvailable: 7340032 kB\n");

    struct Seen
    {
        QString title;
        QSize size;
        QStringList tabs, tabNames;
        QString firstTab, sql, environment, memoryBefore, memoryAfter, version, release, notice, licence;
        int barValue = -1;
    } seen;
    bool shown = false;
    const auto inspect = [&](TAboutBox *box) {
        QVERIFY(QTest::qWaitForWindowActive(box));
        seen.title = box->windowTitle();
        seen.size = box->size();
        auto *pages = box->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        QVERIFY(pages);
        seen.firstTab = pages->currentWidget()->objectName();
        for (int i = 0; i < pages->count(); ++i) {
            seen.tabs << pages->tabText(i);
            seen.tabNames << pages->widget(i)->objectName();
        }
        seen.sql = box->findChild<QPlainTextEdit *>(QStringLiteral("DetailsMemo"))->toPlainText();
        seen.environment = box->findChild<QPlainTextEdit *>(QStringLiteral("EnvironmentMemo"))->toPlainText();
        seen.version = box->findChild<QLabel *>(QStringLiteral("Label5"))->text();
        seen.release = box->findChild<QLabel *>(QStringLiteral("BuildInfoLbl"))->text();
        seen.notice = box->findChild<QLabel *>(QStringLiteral("Label1"))->text();
        seen.licence = box->findChild<QLabel *>(QStringLiteral("LicenceLbl"))->text();

        // The memory page follows the machine while the box is open.
        about::MemorySources sources;
        sources.memInfoPath = memInfo;
        box->setMemorySources(sources);
        auto *text = box->findChild<QLabel *>(QStringLiteral("PhysMemText"));
        seen.memoryBefore = text->text();
        seen.barValue = box->findChild<QProgressBar *>(QStringLiteral("PhysMemBar"))->value();
        writeFile(memInfo, "MemTotal: 8388608 kB\nMemAvailable: 4194304 kB\n");
        QTRY_VERIFY_WITH_TIMEOUT(text->text() != seen.memoryBefore, 5 * TAboutBox::MemoryRefreshMs);
        seen.memoryAfter = text->text();
    };
    QTimer::singleShot(0, [&] { whenAboutBoxShows(inspect, &shown); });

    if (fromMenu) {
        auto *bar = form->findChild<QMenuBar *>(QStringLiteral("MainMenu"));
        auto *menu = form->findChild<QMenu *>(QStringLiteral("InformationMenu"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
        auto *item = form->findChild<QAction *>(QStringLiteral("About1"));
        QCOMPARE(item->text(), QStringLiteral("&About..."));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    } else {
        auto *button = form->findChild<QToolButton *>(QStringLiteral("ToolButton2"));
        QCOMPARE(button->toolTip(), QStringLiteral("Application information"));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QTRY_VERIFY(shown);
    QTRY_VERIFY(!QApplication::activeModalWidget());      // OK closed it
    QVERIFY(form->findChildren<TAboutBox *>().isEmpty()); // and it is gone
    QVERIFY(m_ui->calls.isEmpty());                       // no error box on the way

    QCOMPARE(seen.title, QStringLiteral("About"));
    QCOMPARE(seen.size, QSize(769, 600));
    QCOMPARE(seen.tabs, (QStringList{"System", "Additional", "Memory", "Fonts", "Printers", "Environment",
                                     "Locale", "SQL"}));
    QCOMPARE(seen.tabNames, (QStringList{"TabSystem", "TabSystem2", "TabMemory", "TabFonts", "TabPrinters",
                                         "TabEnvironment", "TabSheet1", "TabSheet2"}));
    QCOMPARE(seen.firstTab, QStringLiteral("TabSystem"));
    QCOMPARE(seen.version, QStringLiteral("Version " TARNWELL_VERSION));
    QVERIFY2(seen.release.startsWith(QStringLiteral("Release " TARNWELL_VERSION "  (Build ")), qPrintable(seen.release));
    QVERIFY(seen.notice.endsWith(QString::number(QDate::currentDate().year())));
    QVERIFY2(seen.licence.contains(QStringLiteral("GNU General Public License, version 3 or later")),
             qPrintable(seen.licence));

    // The connection string with the sa login, its password hidden.
    QVERIFY2(seen.sql.startsWith(QStringLiteral("\n\nConnection String:\n")), qPrintable(seen.sql));
    QVERIFY2(seen.sql.contains(QStringLiteral("User ID=sa")), qPrintable(seen.sql));
    QVERIFY(seen.sql.contains(QStringLiteral("*****")));
    QVERIFY(!seen.sql.contains(testserver::password()));
    QVERIFY(seen.environment.contains(QStringLiteral("TARNWELL_ABOUT_TEST_TOKEN=*****")));
    QVERIFY(!seen.environment.contains(QStringLiteral("hunter2-env")));

    QCOMPARE(seen.memoryBefore, QStringLiteral("1024 / 8192 MBytes ( 12% )"));
    QCOMPARE(seen.barValue, 1024);
    QCOMPARE(seen.memoryAfter, QStringLiteral("4096 / 8192 MBytes ( 50% )"));
}

// The guide must name every command of the menu bar, with its keys, so that a command added
// later without a word in the guide shows up here.
void tst_AboutBox::helpGuideCoversEveryMenuCommand()
{
    QFile file(QStringLiteral(":/help/index.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(file.readAll()));
    const QString guide = doc.toPlainText();

    auto *bar = form->findChild<QMenuBar *>(QStringLiteral("MainMenu"));
    QVERIFY(bar);
    int commands = 0;
    const auto menus = bar->actions();
    for (QAction *menuAction : menus) {
        QVERIFY(menuAction->menu());
        const auto items = menuAction->menu()->actions();
        for (QAction *item : items) {
            if (item->isSeparator() || !item->isVisible())
                continue;
            ++commands;
            const QStringList parts = item->text().split(u'\t');
            const QString caption = QString(parts.front()).remove(u'&');
            QVERIFY2(guide.contains(caption), qPrintable("the guide does not mention " + caption));
            if (parts.size() > 1)
                QVERIFY2(guide.contains(parts.at(1)), qPrintable("the guide lacks the keys " + parts.at(1)));
        }
    }
    QVERIFY(commands > 0);
}

QTEST_MAIN(tst_AboutBox)
#include "tst_aboutbox.moc"
