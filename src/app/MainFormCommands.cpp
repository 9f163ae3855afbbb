// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands: connection, panels, progress, window size and the small handlers.
#include "aboutbox/AboutBox.h"
#include "app/BlinkTimer.h"
#include "app/ConnectionController.h"
#include "app/HelpWindow.h"
#include "app/MainForm.h"
#include "app/MainToolBars.h"
#include "app/OSInfo.h"
#include "app/PanelSwitcher.h"
#include "app/ProfileCommands.h"
#include "app/ProgramUpdates.h"
#include "app/ProgressFacility.h"
#include "connection/ConnectionForm.h"
#include "designer/MDIViewChild.h"
#include "settings/BackendSettings.h"
#include "ui/Interaction.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QUrl>

// Stops the blink first, so the attention cue ends even when no connection form exists; the tree
// is cleared before the form shows, and processEvents lets the form paint before the handler
// returns.
void TMainForm::ConnectExecute()
{
    m_blink->stop();
    if (!m_connectionForm)
        return;
    m_controller->clearTree();
    m_connectionForm->show();
    m_connectionForm->raise();
    QCoreApplication::processEvents();
}

void TMainForm::InstanceNamesCbSelect()
{
    // Saved connections carry their name as item data, while discovered servers carry none, so
    // empty data means the row's text is a server name for the controller.
    const QString saved = m_bars->InstanceNamesCb->currentData().toString();
    if (!saved.isEmpty())
        m_profiles->connectProfile(saved);
    else
        m_controller->InstanceNamesCbSelect(m_bars->InstanceNamesCb->currentText());
}

// These four only forward to the panel switcher, which keeps which panel is up.
void TMainForm::EditTableExecute()
{
    m_panels->EditTableExecute();
}

void TMainForm::EditSQLExecute()
{
    m_panels->EditSQLExecute();
}

void TMainForm::SQLDataActive(bool Value)
{
    m_panels->SQLDataActive(Value);
}

void TMainForm::SQLEditActive(bool Value)
{
    m_panels->SQLEditActive(Value);
}

bool TMainForm::resultsPanelActive() const
{
    return m_panels->resultsPanelActive();
}

bool TMainForm::windowExpanded() const
{
    // Either sizer flag counts, so a window stretched only in height or only in width reports as
    // expanded.
    return m_sizer.fWindowExpanded || m_sizer.fWindowExpandedW;
}

void TMainForm::ProvideProgressBar(const QString &Value, int AMax, int AStep, bool StopBtn)
{
    // The progress calls only forward to the progress facility, which owns the bar, its steps and
    // the stop button.
    m_progress->ProvideProgressBar(Value, AMax, AStep, StopBtn);
}

bool TMainForm::StepProgress()
{
    return m_progress->StepProgress();
}

void TMainForm::DestroyProgressBar()
{
    m_progress->DestroyProgressBar();
}

void TMainForm::DoClick()
{
    m_progress->DoClick();
}

void TMainForm::setScreenRects(std::function<QRect()> mouseScreen, std::function<QRect()> windowScreen)
{
    // The expand buttons call both functions unchecked, so both must be set before those buttons
    // are used.
    m_mouseScreen = std::move(mouseScreen);
    m_windowScreen = std::move(windowScreen);
}

QRect TMainForm::mouseScreenRect() const
{
    // screenAt gives null when the cursor is over no screen; the primary screen stands in, and
    // with no screen at all the result is an empty rect.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QRect TMainForm::windowScreenRect() const
{
    // The window's own screen, with the same primary-screen and empty-rect fallbacks as the mouse
    // lookup.
    QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

void TMainForm::applyFrame(const QRect &frame)
{
    // The arithmetic is on the outer frame; the window is sized by its client part.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // The border is taken off the target: for a 1000x800 target with a 1016x839 frame around a
    // 1000x800 client, the client is resized to 984x761.
    resize(frame.width() - (outer.width() - inner.width()),
           frame.height() - (outer.height() - inner.height()));
    // Moving after the resize places the outer frame's corner at the target's corner.
    move(frame.topLeft());
}

void TMainForm::CollapseToRibbonBtnClick()
{
    // A maximized window's size is left alone; the expand toggles run through m_sizer, whose flags
    // windowExpanded reads, while collapsing keeps no state.
    if (!isMaximized())
        applyFrame(WindowSizer::CollapseToRibbon(frameGeometry()));
}

void TMainForm::ExpandHeightBtnClick()
{
    if (!isMaximized())
        applyFrame(m_sizer.ToggleWindowHeight(frameGeometry(), m_mouseScreen(), m_windowScreen()));
}

void TMainForm::ExpandWidthBtnClick()
{
    if (!isMaximized())
        applyFrame(m_sizer.ToggleWindowWidth(frameGeometry(), m_mouseScreen()));
}

void TMainForm::ExpandWindowBtnClick()
{
    if (!isMaximized())
        applyFrame(m_sizer.ToggleWindowSize(frameGeometry(), m_mouseScreen(), m_windowScreen()));
}

void TMainForm::PaneledButton1Click()
{
    // Visibility flips first, so the button reads the new state: checked with ">" while the panel
    // is hidden.
    m_panel1->setVisible(!m_panel1->isVisible());
    m_paneledButton->setChecked(!m_panel1->isVisible());
    m_paneledButton->setText(m_paneledButton->isChecked() ? QStringLiteral(">") : QStringLiteral("<"));
}

void TMainForm::ZoomInExecute()
{
    // Both zooms start from the view's current size, not the last range: a 600x400 view gets
    // 1200x800 here, and 300x200 when zooming out, with odd sizes rounded down.
    m_mainView->setScrollRanges(m_mainView->width() * 2, m_mainView->height() * 2);
}

void TMainForm::ZoomOutExecute()
{
    m_mainView->setScrollRanges(m_mainView->width() / 2, m_mainView->height() / 2);
}

void TMainForm::LinksExecute()
{
    m_mainView->setPointerAction(false);
}

void TMainForm::PointerActExecute()
{
    m_mainView->setPointerAction(true);
}

void TMainForm::DeleteItemActExecute()
{
    m_mainView->DeleteSelectedItem();
}

void TMainForm::ApplicationFolderBtnClick()
{
    ui::Interaction::instance().openUrl(QUrl::fromLocalFile(fApplicationFolder));
}

void TMainForm::HelpContents()
{
    // The help window is made on first use and kept, parented to the main window.
    if (!m_help)
        m_help = new HelpWindow(this);
    m_help->showContents();
}

void TMainForm::HelpAbout()
{
    AboutContext context;
    context.connectionString = m_controller->ADODatabase1().connectionString();
    // Known after the first activation; asked directly before it.
    context.osBitness = fOSbitness ? fOSbitness : TOSInfo::osBitness();
    context.appBitness = fAppBitness ? fAppBitness : TOSInfo::appBitness();
    context.mainWindowFrame = frameGeometry();
    context.settingsFolder = QFileInfo(settingsPath()).absolutePath();
    TAboutBox::HelpAbout(context, this);
}

void TMainForm::CheckForProgramUpdates1Click()
{
    m_updates->Execute();
}

// Saved in the settings file at once; the activation that follows must not take the file's
// change for the user's and reconnect, which would end the very session being kept.
void TMainForm::KeepSessionClick(bool on)
{
    // Unreadable files count as empty content in both reads.
    const QString path = settingsPath();
    const auto content = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = content();
    // On failure nothing is handed to the activation rule, and the switch lasts only for this run.
    const QString failure = connection::BackendSettings::writeKeepSession(path, on);
    if (!failure.isEmpty()) {
        m_statusNote->setText(tr("The setting holds until the program ends; %1 could not be saved: %2")
                                  .arg(QFileInfo(path).fileName(), failure));
        return;
    }
    // The bytes before and after the write let the activation rule recognize this change as the
    // program's own.
    m_activation.ownWrite(path, before, content());
}

QString TMainForm::removeSettingsPassword(const QString &path)
{
    const auto content = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = content();
    // Same before-and-after pattern as Keep Session, but the failure text goes back to the caller.
    const QString failure = connection::BackendSettings::removePassword(path);
    if (failure.isEmpty())
        m_activation.ownWrite(path, before, content());
    return failure;
}

void TMainForm::showConnectionInUse()
{
    const QString server = m_controller->settings().SQLServerName;
    const QString database = m_controller->currentDataBase();
    // For server "srv", database "db" and saved connection "Prod", this yields "Prod (srv / db)";
    // with no database it is "Prod (srv)".
    QString inUse = database.isEmpty() ? server : tr("%1 / %2").arg(server, database);
    const QString saved = m_controller->currentProfile().name;
    if (!saved.isEmpty())
        inUse = tr("%1 (%2)").arg(saved, inUse);
    // With no server the label is emptied and the title falls back to the bare program name.
    m_connectionLabel->setText(server.isEmpty() ? QString() : inUse);
    setWindowTitle(server.isEmpty() ? QStringLiteral("Tarnwell") : tr("%1 - Tarnwell").arg(inUse));
}
