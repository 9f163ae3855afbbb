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
    Call call{Kind::MessageDlg, text, {}, type, buttons, QMessageBox::NoIcon, {}, {}};
    calls.append(call);
    return answer(buttons);
}

QMessageBox::StandardButton ScriptedInteraction::messageBox(const QString &text, const QString &caption,
                                                            QMessageBox::StandardButtons buttons,
                                                            QMessageBox::Icon icon, QWidget *)
{
    calls.append(Call{Kind::MessageBox, text, caption, ui::MsgType::Custom, buttons, icon, {}, {}});
    return answer(buttons);
}

QString ScriptedInteraction::getOpenFileName(QWidget *, const QString &caption, const QString &dir,
                                             const QString &filter, QString *selectedFilter)
{
    calls.append(
        Call{Kind::OpenFile, {}, caption, ui::MsgType::Custom, {}, QMessageBox::NoIcon, dir, filter});
    return fileName(selectedFilter);
}

QString ScriptedInteraction::getSaveFileName(QWidget *, const QString &caption, const QString &dir,
                                             const QString &filter, QString *selectedFilter)
{
    calls.append(
        Call{Kind::SaveFile, {}, caption, ui::MsgType::Custom, {}, QMessageBox::NoIcon, dir, filter});
    return fileName(selectedFilter);
}

bool ScriptedInteraction::openUrl(const QUrl &url)
{
    calls.append(
        Call{Kind::OpenUrl, url.toString(), {}, ui::MsgType::Custom, {}, QMessageBox::NoIcon, {}, {}});
    return openUrlResult;
}

void ScriptedInteraction::beep()
{
    calls.append(Call{Kind::Beep, {}, {}, ui::MsgType::Custom, {}, QMessageBox::NoIcon, {}, {}});
}
