// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/CEVersionInfo.h"
#include "about/InfoRow.h"
#include "about/MemoryInfo.h"

#include <QDialog>
#include <QRect>
#include <QTimer>
#include <memory>

class QFormLayout;
namespace Ui {
class TAboutBox;
}

// What the main window knows and hands to the About box.
struct AboutContext
{
    QString connectionString; // the main connection's, shown with its password masked
    int osBitness = 0;
    int appBitness = 0;
    QRect mainWindowFrame;    // for the screen rows
    QString settingsFolder;
};

// The About box: version data and a survey of the machine, gathered once when it is created;
// only the memory page follows the machine while the box is active.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(const AboutContext &context, QWidget *parent = nullptr);
    ~TAboutBox() override;

    void setAppName(const QString &name);
    void setAppVersion(const QString &version);
    void setAppRelease(const QString &release);
    void setAppType(int type);

    // Shows a fresh About box modally over parent and frees it when it closes.
    static void HelpAbout(const AboutContext &context, QWidget *parent);

    // Where the memory figures come from; tests point it at fixtures.
    void setMemorySources(const about::MemorySources &sources);
    void MemoryIdle(); // refreshes the memory page

    static constexpr int MemoryRefreshMs = 500;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void PageControl1Change(const AboutContext &context); // fills every page
    void FormActivate();
    void ReadExeVersion();
    static void fillForm(QFormLayout *layout, const about::InfoRows &rows);

    std::unique_ptr<Ui::TAboutBox> ui;
    TCEVersionInfo CEVersionInfo1;
    about::MemorySources m_memorySources;
    QTimer m_memoryTimer;
};
