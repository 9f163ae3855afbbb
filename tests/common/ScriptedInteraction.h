// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Interaction.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <QUrl>

// Test replacement of the program's modal seam. It installs itself while it lives, records every
// call and answers from scripts:
//  - message boxes take the next queued button, else the box's own default (OK when offered,
//    then Yes, then the lowest button);
//  - file dialogs take the next queued file name, else "" (cancelled);
//  - text questions take the next queued text, else they are cancelled; password questions the
//    next queued password, else they are cancelled;
//  - openUrl records the URL and answers openUrlResult.
class ScriptedInteraction : public ui::Interaction
{
public:
    enum class Kind
    {
        MessageDlg,
        MessageBox,
        OpenFile,
        SaveFile,
        GetText,
        GetPassword,
        OpenUrl,
        Beep
    };

    struct Call
    {
        Kind kind = Kind::MessageDlg;
        QString text;    // message text, the URL for OpenUrl, the label for GetText
        QString caption; // box caption, or the dialog caption; "" for typed dialogs
        ui::MsgType type = ui::MsgType::Custom;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString dir;    // file dialogs
        QString filter; // file dialogs
        QString fileName;       // save dialog: the name proposed
        QString selectedFilter; // save dialog: the file type shown first
        QString defaultSuffix;  // save dialog
    };

    ScriptedInteraction();
    ~ScriptedInteraction() override;
    ScriptedInteraction(const ScriptedInteraction &) = delete;
    ScriptedInteraction &operator=(const ScriptedInteraction &) = delete;

    // Scripts
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<QString> fileNames;
    QQueue<QString> selectedFilters; // optional: what the user picked as the file type
    QQueue<QString> texts;
    QQueue<QString> passwords;
    bool openUrlResult = true;

    // Record
    QList<Call> calls;
    QList<Call> callsOf(Kind kind) const;
    QStringList messages() const; // texts of all message boxes, in order
    int beeps() const { return callsOf(Kind::Beep).size(); }
    void clear() { calls.clear(); }

    QMessageBox::StandardButton messageDlg(const QString &text, ui::MsgType type,
                                           QMessageBox::StandardButtons buttons,
                                           QWidget *parent = nullptr) override;
    QMessageBox::StandardButton messageBox(const QString &text, const QString &caption,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::Icon icon = QMessageBox::NoIcon,
                                           QWidget *parent = nullptr) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter, QString *selectedFilter = nullptr) override;
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter, QString *selectedFilter = nullptr) override;
    QString askSaveFile(QWidget *parent, ui::SaveFileQuestion &question) override;
    QString getText(QWidget *parent, const QString &title, const QString &label,
                    const QString &text = QString(), bool *ok = nullptr) override;
    QString getPassword(QWidget *parent, const QString &title, const QString &label, bool *ok = nullptr) override;
    bool openUrl(const QUrl &url) override;
    void beep() override;

private:
    Call &record(Kind kind);
    QMessageBox::StandardButton answer(QMessageBox::StandardButtons buttons);
    QString fileName(QString *selectedFilter);
};
