// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutbox/AboutBox.h"

#include "about/AboutTexts.h"
#include "about/LocaleInfo.h"
#include "about/TextPages.h"
#include "aboutbox/AdditionalInfo.h"
#include "aboutbox/SystemInfo.h"

#include "ui_AboutBox.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QPrinterInfo>
#include <QScreen>

#include <climits>

using namespace about;

TAboutBox::TAboutBox(const AboutContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TAboutBox>()),
      m_memorySources(MemorySources::live())
{
    ui->setupUi(this);
    setFixedSize(769, 600);
    ui->Image1->setPixmap(QIcon(QStringLiteral(":/icons/tarnwell.svg")).pixmap(QSize(206, 158)));
    ui->Label2->setText(QStringView(AboutTexts::Publisher).toString());
    setAppType(1);
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    m_memoryTimer.setInterval(MemoryRefreshMs);
    connect(&m_memoryTimer, &QTimer::timeout, this, &TAboutBox::MemoryIdle);
    PageControl1Change(context);
    ui->PageControl1->setCurrentWidget(ui->TabSystem);
    ReadExeVersion();
    ui->Label1->setText(AboutTexts::noticeText(QDate::currentDate().year()));
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::setAppName(const QString &name)
{
    ui->AppNameLbl->setText(name);
}

void TAboutBox::setAppVersion(const QString &version)
{
    ui->Label5->setText(QStringLiteral("Version ") + version);
}

void TAboutBox::setAppRelease(const QString &release)
{
    ui->BuildInfoLbl->setText(QStringLiteral("Release ") + release);
    ui->CommentLbl->setText(AboutTexts::commentText(CEVersionInfo1));
}

void TAboutBox::setAppType(int type)
{
    if (type == 0 || type == 1)
        ui->Label3->setText(QStringView(AboutTexts::Publisher).toString());
}

void TAboutBox::HelpAbout(const AboutContext &context, QWidget *parent)
{
    TAboutBox box(context, parent);
    box.setAppName(QStringLiteral("Tarnwell"));
    box.setAppVersion(QStringLiteral(TARNWELL_VERSION));
    box.setAppRelease(versionText(programFixedVersion()));
    box.setAppType(1);
    box.exec();
}

void TAboutBox::setMemorySources(const MemorySources &sources)
{
    m_memorySources = sources;
    MemoryIdle();
}

void TAboutBox::fillForm(QFormLayout *layout, const InfoRows &rows)
{
    for (const InfoRow &row : rows) {
        auto *value = new QLabel(row.value);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setObjectName(row.caption + QStringLiteral(" value"));
        layout->addRow(row.caption, value);
    }
}

void TAboutBox::PageControl1Change(const AboutContext &context)
{
    fillForm(ui->SystemLayout, systemRows(SystemSources::live(context.osBitness, context.appBitness)));
    fillForm(ui->AdditionalLayout, additionalRows(AdditionalSources::live(context.mainWindowFrame,
                                                                          context.settingsFolder)));
    ui->FontsMemo->setPlainText(QFontDatabase::families().join(u'\n'));
    ui->PrintersMemo->setPlainText(QPrinterInfo::availablePrinterNames().join(u'\n'));
    ui->EnvironmentMemo->setPlainText(environmentText(processEnvironment()));
    const LocaleSources locale = LocaleSources::live();
    fillForm(ui->LocaleFormatLayout, localeFormatRows(locale));
    fillForm(ui->LocaleItemLayout, localeItemRows(locale));
    ui->DetailsMemo->setPlainText(sqlPageText(context.connectionString));
    MemoryIdle();
}

void TAboutBox::MemoryIdle()
{
    const QList<MemoryBar> bars = memoryBars(readMemoryStatus(m_memorySources));
    const struct
    {
        QProgressBar *bar;
        QLabel *text;
    } rows[] = {{ui->PhysMemBar, ui->PhysMemText}, {ui->VirtMemBar, ui->VirtMemText}, {ui->AppMemBar, ui->AppMemText}};
    for (int i = 0; i < 3; ++i) {
        const MemoryBar &b = bars.at(i);
        // A progress bar takes int; the largest maximum (the address space in MiB) fits.
        rows[i].bar->setRange(0, int(qMin<qint64>(b.maximum, INT_MAX)));
        rows[i].bar->setValue(int(qMin(b.position, b.maximum)));
        rows[i].text->setText(b.text);
    }
}

void TAboutBox::ReadExeVersion()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    ui->FileDateLbl->setText(exe.exists() ? AboutTexts::fileDateText(exe.lastModified(), QLocale::system())
                                          : QString());
}

void TAboutBox::FormActivate()
{
    MemoryIdle();
    m_memoryTimer.start();
    ReadExeVersion();
    setAppRelease(versionText(programFixedVersion()));
    ui->Label1->setText(AboutTexts::noticeText(QDate::currentDate().year()));
}

void TAboutBox::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // Centred on the screen that shows the main window.
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void TAboutBox::hideEvent(QHideEvent *event)
{
    m_memoryTimer.stop();
    QDialog::hideEvent(event);
}
