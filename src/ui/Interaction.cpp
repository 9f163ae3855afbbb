// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Interaction.h"

#include "core/PasswordMask.h"
#include "db/BlockingCall.h"
#include "db/ErrorText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <exception>

namespace ui {
namespace {

// Custom has no caption of its own and falls through to the application's name.
QString captionFor(MsgType type)
{
    switch (type) {
    case MsgType::Warning:
        return QStringLiteral("Warning");
    case MsgType::Error:
        return QStringLiteral("Error");
    case MsgType::Information:
        return QStringLiteral("Information");
    case MsgType::Confirmation:
        return QStringLiteral("Confirm");
    case MsgType::Custom:
        break;
    }
    return QApplication::applicationName();
}

// Custom falls through to NoIcon; Error shows the critical icon.
QMessageBox::Icon iconFor(MsgType type)
{
    switch (type) {
    case MsgType::Warning:
        return QMessageBox::Warning;
    case MsgType::Error:
        return QMessageBox::Critical;
    case MsgType::Information:
        return QMessageBox::Information;
    case MsgType::Confirmation:
        return QMessageBox::Question;
    case MsgType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

// The production implementation: each call opens a real modal Qt dialog and blocks until it
// closes.
class DesktopInteraction final : public Interaction
{
public:
    QMessageBox::StandardButton messageDlg(const QString &text, MsgType type,
                                           QMessageBox::StandardButtons buttons, QWidget *parent) override
    {
        return messageBox(text, captionFor(type), buttons, iconFor(type), parent);
    }

    QMessageBox::StandardButton messageBox(const QString &text, const QString &caption,
                                           QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                           QWidget *parent) override
    {
        // Without a parent the box is owned by the active window, if any. exec returns the pressed
        // button, which the cast turns back into a StandardButton.
        QMessageBox box(icon, caption, text, buttons, parent ? parent : QApplication::activeWindow());
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }

    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter, QString *selectedFilter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter);
    }

    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter, QString *selectedFilter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter);
    }

    QString askSaveFile(QWidget *parent, SaveFileQuestion &question) override
    {
        QFileDialog dialog(parent, question.caption, question.directory, question.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(question.defaultSuffix);
        // Clearing ReadOnly leaves the dialog's file model writable.
        dialog.setOption(QFileDialog::ReadOnly, false);
        if (!question.selectedFilter.isEmpty())
            dialog.selectNameFilter(question.selectedFilter);
        if (!question.fileName.isEmpty())
            dialog.selectFile(question.fileName);
        // Cancelling, or an accept with no file, returns an empty string and leaves
        // question.selectedFilter as it was. Only an accepted choice writes the picked filter
        // back.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        question.selectedFilter = dialog.selectedNameFilter();
        return dialog.selectedFiles().constFirst();
    }

    QString getText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                    bool *ok) override
    {
        return QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, ok);
    }

    QString getPassword(QWidget *parent, const QString &title, const QString &label, bool *ok) override
    {
        return QInputDialog::getText(parent, title, label, QLineEdit::Password, QString(), ok);
    }

    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }

    void beep() override { QApplication::beep(); }
};

// Null means no replacement is installed, and instance() then returns the desktop object.
Interaction *installed = nullptr;
// Empty until setNoticeSink installs one; showNotice checks it on each call.
std::function<void(const QString &)> noticeSink;

} // namespace

Interaction &Interaction::instance()
{
    // A function-local static, built on first use and living until program exit, so the reference
    // returned here stays valid.
    static DesktopInteraction desktop;
    return installed ? *installed : desktop;
}

void Interaction::setInstance(Interaction *replacement)
{
    installed = replacement;
}

void showError(const QString &message)
{
    // Always OK only, with no explicit parent, through whatever Interaction is installed at the
    // time.
    Interaction::instance().messageDlg(core::maskPassword(message), MsgType::Error, QMessageBox::Ok);
}

void setNoticeSink(std::function<void(const QString &)> sink)
{
    noticeSink = std::move(sink);
}

void showNotice(const QString &text)
{
    // A sink replaced by an empty function counts as none.
    if (noticeSink)
        noticeSink(text);
    else
        showError(text);
}

void showFailure(std::exception_ptr failure)
{
    try {
        // Rethrowing is how the exception's type is inspected. A DbError that is not a stop, and
        // anything else, falls through to the error box below.
        std::rethrow_exception(failure);
    } catch (const db::DbError &e) {
        if (db::isStopped(e)) {
            showNotice(e.message()); // the user knows they stopped it: no error box
            return;
        }
    } catch (...) {
    }
    // errorText receives the same exception_ptr and builds the message text from it.
    showError(db::errorText(failure));
}

void guarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (...) {
        // current_exception captures whatever was thrown, non-std types included, so the catch-all
        // can still hand it on.
        showFailure(std::current_exception());
    }
}

} // namespace ui
