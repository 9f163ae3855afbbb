// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <exception>
#include <functional>

class QWidget;

namespace ui {

// What a save dialog is asked with, and what the user picked.
struct SaveFileQuestion
{
    QString caption;
    QString directory;      // the folder it opens in ("" = the dialog's own choice)
    QString fileName;       // the name it proposes
    QString filter;         // "ASCII Files (*.asc);;SQL Files (*.sql);;All Files (*)"
    QString selectedFilter; // in: the file type shown first; out: the one the user picked
    QString defaultSuffix;  // added to a name typed without an extension ("asc")
};

enum class MsgType
{
    Warning,
    Error,
    Information,
    Confirmation,
    Custom
};

// The one seam through which the program asks the user something modal, shows a message, picks a
// file, opens a folder in the desktop shell or beeps. Production uses message boxes and file
// dialogs; tests install a scripted replacement so that nothing ever blocks.
class Interaction
{
public:
    virtual ~Interaction() = default;

    // Typed message dialog, captioned with the type's name ("Error", "Warning", "Information",
    // "Confirm"); returns the button pressed.
    virtual QMessageBox::StandardButton messageDlg(const QString &text, MsgType type,
                                                   QMessageBox::StandardButtons buttons,
                                                   QWidget *parent = nullptr) = 0;
    // Plain message box with a caption of its own ("Problem!", "Please confirm!").
    virtual QMessageBox::StandardButton messageBox(const QString &text, const QString &caption,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::Icon icon = QMessageBox::NoIcon,
                                                   QWidget *parent = nullptr) = 0;
    // Empty result = cancelled. selectedFilter is in/out and may be null.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, QString *selectedFilter = nullptr) = 0;
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, QString *selectedFilter = nullptr) = 0;
    // The save dialog with the question's parts; it asks before replacing an existing file.
    // Empty result = cancelled; question.selectedFilter holds the file type picked.
    virtual QString askSaveFile(QWidget *parent, SaveFileQuestion &question) = 0;
    // One line of text; ok (may be null) says whether the user confirmed it.
    virtual QString getText(QWidget *parent, const QString &title, const QString &label,
                            const QString &text = QString(), bool *ok = nullptr) = 0;
    // A password, hidden as it is typed; ok (may be null) says whether the user confirmed it.
    virtual QString getPassword(QWidget *parent, const QString &title, const QString &label, bool *ok = nullptr) = 0;
    virtual bool openUrl(const QUrl &url) = 0; // the desktop shell's "open"
    virtual void beep() = 0;

    // The installed seam (production by default). setInstance(nullptr) restores production; the
    // caller keeps ownership of what it installs.
    static Interaction &instance();
    static void setInstance(Interaction *replacement);
};

// The error box: the message (password in a connection string masked) with OK.
void showError(const QString &message);

// Remarks for the status line, such as a call the user stopped: the main window installs where
// they go (an empty sink removes it). Without one a remark is shown in the error box, so that it
// is never lost.
void setNoticeSink(std::function<void(const QString &)> sink);
void showNotice(const QString &text);

// A failure reported to the user: a call the user stopped is a remark for the status line
// ("Stopped by the user."), anything else goes to the error box.
void showFailure(std::exception_ptr failure);

// Runs one user-triggered entry point: an exception that escapes it is reported by showFailure
// (password in a connection string masked) and the program carries on. No exception ever
// crosses the Qt event loop.
void guarded(const std::function<void()> &action);

} // namespace ui
