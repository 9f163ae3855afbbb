// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScriptedInteraction.h"

ScriptedInteraction::ScriptedInteraction()
{
    ui::Interaction::setInstance(this);
}

ScriptedInteraction::~ScriptedInteraction()
{
    ui::Interaction::setInstance(nullptr);
}

QList<ScriptedInteraction::Call> ScriptedInteraction::callsOf(Kind kind) const
{
    QList<Call> result;
    for (const Call &call : calls) {
        if (call.kind == kind)
            result.append(call);
    }
    return result;
}

QStringList ScriptedInteraction::messages() const
{
    QStringList result;
    for (const Call &call : calls) {
        if (call.kind == Kind::MessageDlg || call.kind == Kind::MessageBox)
            result.append(call.text);
    }
    return result;
}

ScriptedInteraction::Call &ScriptedInteraction::record(Kind kind)
{
    calls.append(Call{});
    calls.last().kind = kind;
    return calls.last();
}

QMessageBox::StandardButton ScriptedInteraction::answer(QMessageBox::StandardButtons buttons)
{
    if (!answers.isEmpty())
        return answers.dequeue();
    if (buttons.testFlag(QMessageBox::Ok))
        return QMessageBox::Ok;
    if (buttons.testFlag(QMessageBox::Yes))
        return QMessageBox::Yes;
    for (int bit = 0; bit < 32; ++bit) {
        const auto button = static_cast<QMessageBox::StandardButton>(1u << bit);
        if (buttons.testFlag(button))
            return button;
    }
    return QMessageBox::NoButton;
}

QString ScriptedInteraction::fileName(QString *selectedFilter)
{
    if (selectedFilter && !selectedFilters.isEmpty())
        *selectedFilter = selectedFilters.dequeue();
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QMessageBox::StandardButton ScriptedInteraction::messageDlg(const QString &text, ui::MsgType type,
                                                            QMessageBox::StandardButtons buttons, QWidget *)
{
    Call &call = record(Kind::MessageDlg);
    call.text = text;
    call.type = type;
    call.buttons = buttons;
    return answer(buttons);
}

QMessageBox::StandardButton ScriptedInteraction::messageBox(const QString &text, const QString &caption,
                                                            QMessageBox::StandardButtons buttons,
                                                            QMessageBox::Icon icon, QWidget *)
{
    Call &call = record(Kind::MessageBox);
    call.text = text;
    call.caption = caption;
    call.buttons = buttons;
    call.icon = icon;
    return answer(buttons);
}

QString ScriptedInteraction::getOpenFileName(QWidget *, const QString &caption, const QString &dir,
                                             const QString &filter, QString *selectedFilter)
{
    Call &call = record(Kind::OpenFile);
    call.caption = caption;
    call.dir = dir;
    call.filter = filter;
    return fileName(selectedFilter);
}

QString ScriptedInteraction::getSaveFileName(QWidget *, const QString &caption, const QString &dir,
                                             const QString &filter, QString *selectedFilter)
{
    Call &call = record(Kind::SaveFile);
    call.caption = caption;
    call.dir = dir;
    call.filter = filter;
    return fileName(selectedFilter);
}

QString ScriptedInteraction::askSaveFile(QWidget *, ui::SaveFileQuestion &question)
{
    Call &call = record(Kind::SaveFile);
    call.caption = question.caption;
    call.dir = question.directory;
    call.filter = question.filter;
    call.fileName = question.fileName;
    call.selectedFilter = question.selectedFilter;
    call.defaultSuffix = question.defaultSuffix;
    return fileName(&question.selectedFilter);
}

QString ScriptedInteraction::getText(QWidget *, const QString &title, const QString &label, const QString &,
                                     bool *ok)
{
    Call &call = record(Kind::GetText);
    call.text = label;
    call.caption = title;
    const bool answered = !texts.isEmpty();
    if (ok)
        *ok = answered;
    return answered ? texts.dequeue() : QString();
}

QString ScriptedInteraction::getPassword(QWidget *, const QString &title, const QString &label, bool *ok)
{
    Call &call = record(Kind::GetPassword);
    call.text = label;
    call.caption = title;
    const bool answered = !passwords.isEmpty();
    if (ok)
        *ok = answered;
    return answered ? passwords.dequeue() : QString();
}

bool ScriptedInteraction::openUrl(const QUrl &url)
{
    record(Kind::OpenUrl).text = url.toString();
    return openUrlResult;
}

void ScriptedInteraction::beep()
{
    record(Kind::Beep);
}
