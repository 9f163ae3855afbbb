// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Enter moves on and Escape moves back, as Tab and Shift+Tab would, in the single-line fields
// (line edits, combo boxes, spin boxes) of one window and the forms hosted in it. Buttons and
// multi-line text keep their own meaning of Enter; other windows (dialogs) are left alone.
// Installed as an application-wide event filter.
class TAppModify : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool EnterAsTab READ EnterAsTab WRITE setEnterAsTab)
public:
    explicit TAppModify(QWidget *window, QObject *parent = nullptr);
    ~TAppModify() override;

    bool EnterAsTab() const { return FEnterAsTab; }
    void setEnterAsTab(bool on) { FEnterAsTab = on; }

    // Whether the rule treats this control as a field that does not want Enter and Escape.
    static bool isSingleLineField(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    bool FEnterAsTab = true;
};
