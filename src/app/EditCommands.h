// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

// Cut, Copy and Paste for whichever text control has the focus; Cut and Copy are enabled only
// while that control has a selection, Paste while it accepts input.
class EditCommands : public QObject
{
    Q_OBJECT
public:
    EditCommands(QAction *cut, QAction *copy, QAction *paste, QObject *parent = nullptr);

    void update();

private:
    void focusChanged(QWidget *now);
    bool hasSelection() const;
    bool isEditable() const;

    QAction *m_cut;
    QAction *m_copy;
    QAction *m_paste;
    QPointer<QWidget> m_target;
    QMetaObject::Connection m_selection;
};
