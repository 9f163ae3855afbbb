// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/NavLogic.h"

#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <functional>

class TDataSource;
class TDBNavigate;

// One navigator button. Prior and Next repeat while held (400 ms, then every 100 ms).
class TNavButton : public QToolButton
{
    Q_OBJECT
public:
    TNavButton(TDBNavigate *navigator, TNavigateBtn index);
    TNavigateBtn Index() const { return FIndex; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TDBNavigate *FNavigator;
    TNavigateBtn FIndex;
};

// A row of ten buttons that move through the records of the data set behind DataSource and
// insert, delete, edit, post, cancel and refresh them. Editing may go to a second source
// (SeperateEdit with DataSourceEdit); with EnableRequests the owner is asked before every editing
// action and a pending edit is posted through RequestPost before each move.
class TDBNavigate : public QWidget
{
    Q_OBJECT
public:
    // Asked before an editing action; clear Accept to refuse it.
    using TDBActionEvent = std::function<void(TDBNavigate *sender, bool &Accept)>;

    explicit TDBNavigate(QWidget *parent = nullptr);

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TDataSource *DataSourceEdit() const;
    void SetDataSourceEdit(TDataSource *source);

    TButtonSet VisibleButtons() const { return FVisibleButtons; }
    void SetVisibleButtons(const TButtonSet &buttons);
    QStringList Hints() const { return FHints; }
    void SetHints(const QStringList &hints);
    bool Flat() const { return FFlat; }
    void SetFlat(bool on);
    bool DarkBackground() const { return FDarkBackground; }
    void SetDarkBackground(bool on);
    bool ConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool on) { FConfirmDelete = on; }
    bool EnableEdit() const { return FEnableEdit; }
    void SetEnableEdit(bool on);
    bool EditOnly() const { return FEditOnly; }
    void SetEditOnly(bool on);
    bool SeperateEdit() const { return FSeperateEdit; }
    void SetSeperateEdit(bool on);
    bool EnableRequests() const { return FEnableRequests; }
    void SetEnableRequests(bool on) { FEnableRequests = on; }
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool on);
    QSize MinBtnSize() const { return FMinBtnSize; }
    void SetMinBtnSize(QSize size);

    int ButtonWidth() const { return FButtonWidth; }
    TNavButton *Button(TNavigateBtn index) const { return Buttons[index]; }
    TNavigateBtn FocusedButton() const { return FFocusedButton; }

    // Fits the requested size to the buttons first, then applies it.
    void SetBounds(int left, int top, int width, int height);
    // Performs the button's action, exactly as a click on it does. Throws what the data set
    // throws (a refused post, a failed refresh).
    void BtnClick(TNavigateBtn index);

    TDBActionEvent OnRequestInsert, OnRequestPost, OnRequestDelete, OnRequestCancel,
        OnRequestRefresh;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void OnClick(TNavigateBtn button);     // after every button click
    void OnAfterFind(TNavigateBtn button); // after First, Prior, Next or Last

protected:
    virtual void RequestInsert(bool &Accept);
    virtual void RequestPost(bool &Accept);
    virtual void RequestDelete(bool &Accept);
    virtual void RequestCancel(bool &Accept);
    virtual void RequestRefresh(bool &Accept);

    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class TNavButton;
    void ButtonPressed(TNavButton *button);
    void ButtonClicked(TNavButton *button);
    void UpdateButtons();
    void FitButtons();
    void ApplyHints();
    TDataSource *EditSource() const;
    void PostPendingEdit();
    bool Ask(const TDBActionEvent &event);
    void SetFocusedButton(TNavigateBtn index);
    void BindSource(TDataSource *source);

    TNavButton *Buttons[NavButtonCount] = {};
    QPointer<TDataSource> FDataSource;
    QPointer<TDataSource> FDataSourceEdit;
    TButtonSet FVisibleButtons = allNavButtons();
    QStringList FHints;
    bool FFlat = false;
    bool FDarkBackground = true;
    bool FConfirmDelete = true;
    bool FEnableEdit = true;
    bool FEditOnly = false;
    bool FSeperateEdit = false;
    bool FEnableRequests = false;
    QSize FMinBtnSize{20, 18};
    int FButtonWidth = 0;
    QSize FBounds; // size asked for through SetBounds (fitted); layouts get it as the size hint
    TNavigateBtn FFocusedButton = nbFirst;
};
