// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/DBNav.h"

#include "query/DataSource.h"
#include "ui/Interaction.h"

#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyle>
#include <qdrawutil.h>

#include <stdexcept>

namespace {

// A missing or inactive source yields the default-constructed state. With 3 rows and recNo 2 the
// state is at the end; with no rows, any recNo of 0 or more counts as at the end, since the limit
// is -1.
NavLinkState linkState(const TDataSource *source)
{
    NavLinkState state;
    if (!source || !source->isActive())
        return state;
    const db::DataSet *ds = source->DataSet();
    state.active = true;
    state.atBeginning = ds->cursor().recNo() <= 0;
    state.atEnd = ds->cursor().recNo() >= ds->recordCount() - 1;
    state.empty = ds->recordCount() == 0;
    state.canModify = ds->editing().canModify();
    state.editing = source->isEditing();
    return state;
}

// Reads the rows again, keeping the position as far as it still exists. An open edit is posted
// first; changes the server has not taken yet would be lost, so they stop the refresh.
void refreshDataSet(db::DataSet *ds)
{
    const auto state = ds->editing().state();
    if (state == db::DataSetState::Edit || state == db::DataSetState::Insert)
        ds->editing().post();
    if (ds->editing().hasPendingChanges())
        throw std::runtime_error("The rows cannot be read again while changes are waiting to be "
                                 "saved on the server.");
    const int row = ds->cursor().recNo();
    ds->close();
    ds->open();
    // Example: at row 7 with 5 rows after reopening, the position moves to row 4; row 0 or an
    // empty result leaves the position where open put it.
    if (row > 0 && ds->recordCount() > 0)
        ds->cursor().setRecNo(std::min(row, ds->recordCount() - 1));
}

} // namespace

TNavButton::TNavButton(TDBNavigate *navigator, TNavigateBtn index)
    : QToolButton(navigator)
    , FNavigator(navigator)
    , FIndex(index)
{
    // The object name and the icon both come from navImageWord, lower-cased for the name.
    setObjectName(navImageWord(index).toLower() + QStringLiteral("Btn"));
    setIcon(QIcon(QStringLiteral(":/icons/nav/dbnv_%1.svg").arg(navImageWord(index))));
    setIconSize(QSize(14, 13));
    // Buttons never take focus: keyboard focus stays on the navigator, which draws the focus
    // rectangle on FocusedButton.
    setFocusPolicy(Qt::NoFocus);
    // Prior and Next repeat while held, first after 400 ms and then every 100 ms.
    if (index == nbPrior || index == nbNext) {
        setAutoRepeat(true);
        setAutoRepeatDelay(400);
        setAutoRepeatInterval(100);
    }
}

void TNavButton::mousePressEvent(QMouseEvent *event)
{
    // The navigator hears of the press before the button handles it, so the focused button is set
    // first.
    FNavigator->ButtonPressed(this);
    QToolButton::mousePressEvent(event);
}

void TNavButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    // The extra shade panel appears only with flat buttons on a dark background: sunken while
    // down, raised under the mouse.
    if (autoRaise() && FNavigator->DarkBackground()) {
        if (isDown())
            qDrawShadePanel(&painter, rect(), palette(), true, 1);
        else if (underMouse() && isEnabled())
            qDrawShadePanel(&painter, rect(), palette(), false, 1);
    }
    if (FNavigator->hasFocus() && FNavigator->FocusedButton() == FIndex) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Inset by 3 px and moved 1 px along with the pressed face.
        option.rect = rect().adjusted(3, 3, -3, -3);
        if (isDown())
            option.rect.translate(1, 1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

TDBNavigate::TDBNavigate(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DBNavigate1"));
    setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < NavButtonCount; ++i) {
        auto *button = new TNavButton(this, TNavigateBtn(i));
        // These are starting places only; FitButtons replaces them once the size is fitted.
        button->setGeometry(i * 20, 0, 20, 18);
        Buttons[i] = button;
        connect(button, &QAbstractButton::clicked, this, [this, button] { ButtonClicked(button); });
    }
    ApplyHints();
    UpdateButtons();
    // FBounds is still invalid here, so the size comes from fitting into 241 by 25.
    resize(sizeHint());
}

TDataSource *TDBNavigate::DataSource() const
{
    return FDataSource;
}

TDataSource *TDBNavigate::DataSourceEdit() const
{
    return FDataSourceEdit;
}

// Every signal that can change which buttons apply ends in UpdateButtons; a null source binds
// nothing.
void TDBNavigate::BindSource(TDataSource *source)
{
    if (!source)
        return;
    const auto update = [this] { UpdateButtons(); };
    connect(source, &TDataSource::activeChanged, this, update);
    connect(source, &TDataSource::dataSetReplaced, this, update);
    connect(source, &TDataSource::recordMoved, this, update);
    connect(source, &TDataSource::dataChanged, this, update);
    connect(source, &TDataSource::stateChanged, this, update);
    connect(source, &TDataSource::rowsArrived, this, update); // Next and Last again after the last row
    connect(source, &QObject::destroyed, this, update);
}

void TDBNavigate::SetDataSource(TDataSource *source)
{
    if (FDataSource == source)
        return;
    // A source that is also the edit source keeps its connections, since this disconnect would
    // remove the edit binding too.
    if (FDataSource && FDataSource != FDataSourceEdit)
        disconnect(FDataSource, nullptr, this, nullptr);
    FDataSource = source;
    BindSource(source);
    UpdateButtons();
}

void TDBNavigate::SetDataSourceEdit(TDataSource *source)
{
    if (FDataSourceEdit == source)
        return;
    // Likewise, a source that is also the main data source keeps its connections.
    if (FDataSourceEdit && FDataSourceEdit != FDataSource)
        disconnect(FDataSourceEdit, nullptr, this, nullptr);
    FDataSourceEdit = source;
    BindSource(source);
    UpdateButtons();
}

void TDBNavigate::SetVisibleButtons(const TButtonSet &buttons)
{
    FVisibleButtons = buttons;
    for (int i = 0; i < NavButtonCount; ++i)
        Buttons[i]->setVisible(buttons.test(i));
    // Re-fits inside the current geometry so hidden buttons give up their room.
    SetBounds(x(), y(), width(), height());
    update();
}

void TDBNavigate::SetHints(const QStringList &hints)
{
    FHints = hints;
    ApplyHints();
}

void TDBNavigate::ApplyHints()
{
    const QStringList hints = applyNavHints(FHints);
    // Indexes NavButtonCount entries, so applyNavHints must return at least that many.
    for (int i = 0; i < NavButtonCount; ++i)
        Buttons[i]->setToolTip(hints[i]);
}

void TDBNavigate::SetFlat(bool on)
{
    FFlat = on;
    for (TNavButton *button : Buttons)
        button->setAutoRaise(on);
}

void TDBNavigate::SetDarkBackground(bool on)
{
    // Only repaints; paintEvent reads DarkBackground when drawing.
    FDarkBackground = on;
    for (TNavButton *button : Buttons)
        button->update();
}

void TDBNavigate::SetEnableEdit(bool on)
{
    if (FEnableEdit == on)
        return;
    FEnableEdit = on;
    UpdateButtons();
}

void TDBNavigate::SetEditOnly(bool on)
{
    FEditOnly = on;
    UpdateButtons();
}

void TDBNavigate::SetSeperateEdit(bool on)
{
    FSeperateEdit = on;
    UpdateButtons();
}

void TDBNavigate::SetTabStop(bool on)
{
    // With StrongFocus, ButtonPressed takes focus on a click and the arrow keys move the focused
    // button.
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void TDBNavigate::SetMinBtnSize(QSize size)
{
    FMinBtnSize = size;
    SetBounds(x(), y(), width(), height());
}

QSize TDBNavigate::sizeHint() const
{
    // Once SetBounds has run, the fitted size stands as the hint.
    if (FBounds.isValid())
        return FBounds;
    const NavLayout layout = ::FitButtons(241, 25, FVisibleButtons, FMinBtnSize);
    return {layout.width, layout.height};
}

QSize TDBNavigate::minimumSizeHint() const
{
    // Fitting into 0 by 0 gives the smallest size that the visible buttons and FMinBtnSize allow.
    const NavLayout layout = ::FitButtons(0, 0, FVisibleButtons, FMinBtnSize);
    return {layout.width, layout.height};
}

void TDBNavigate::SetBounds(int left, int top, int width, int height)
{
    const NavLayout layout = ::FitButtons(width, height, FVisibleButtons, FMinBtnSize);
    // Stored before updateGeometry so a layout asking for sizeHint gets the new size.
    FBounds = QSize(layout.width, layout.height);
    updateGeometry();
    setGeometry(left, top, layout.width, layout.height);
    FitButtons();
}

void TDBNavigate::FitButtons()
{
    // Inside a layout the navigator cannot pick its own width: the extra pixels are spread.
    const bool aligned = parentWidget() && parentWidget()->layout();
    const NavLayout layout = ::FitButtons(width(), height(), FVisibleButtons, FMinBtnSize, aligned);
    FButtonWidth = layout.buttonWidth;
    for (int i = 0; i < NavButtonCount; ++i) {
        QRect r = layout.buttons[i];
        // Each button takes the navigator's full height, whatever height the fit gave.
        r.setHeight(height());
        Buttons[i]->setGeometry(r);
    }
}

void TDBNavigate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitButtons();
}

TDataSource *TDBNavigate::EditSource() const
{
    // The edit source applies only when separate editing is on and one is set; otherwise both
    // roles use FDataSource.
    if (FSeperateEdit && FDataSourceEdit)
        return FDataSourceEdit;
    return FDataSource;
}

void TDBNavigate::UpdateButtons()
{
    NavOptions options;
    options.enabled = isEnabled();
    options.enableEdit = FEnableEdit;
    options.editOnly = FEditOnly;
    // Movement buttons follow FDataSource and edit buttons follow EditSource(), combined with the
    // widget's own enabled state.
    const TButtonSet on = navEnabledButtons(linkState(FDataSource), linkState(EditSource()), options);
    for (int i = 0; i < NavButtonCount; ++i)
        Buttons[i]->setEnabled(on.test(i));
}

void TDBNavigate::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Enabling or disabling the navigator re-evaluates the buttons, since options.enabled feeds
    // into them.
    if (event->type() == QEvent::EnabledChange)
        UpdateButtons();
}

bool TDBNavigate::Ask(const TDBActionEvent &event)
{
    // Accepted when requests are off or no handler is set; a handler can clear accept to refuse.
    bool accept = true;
    if (FEnableRequests && event)
        event(this, accept);
    return accept;
}

void TDBNavigate::RequestInsert(bool &Accept)
{
    Accept = Ask(OnRequestInsert);
    // BtnClick reaches these only with FDataSource set, so EditSource() is never null there.
    if (Accept)
        EditSource()->DataSet()->editing().insert();
}

void TDBNavigate::RequestPost(bool &Accept)
{
    Accept = Ask(OnRequestPost);
    if (Accept)
        EditSource()->DataSet()->editing().post();
}

void TDBNavigate::RequestDelete(bool &Accept)
{
    Accept = Ask(OnRequestDelete);
    if (Accept)
        EditSource()->DataSet()->editing().deleteRecord();
}

void TDBNavigate::RequestCancel(bool &Accept)
{
    Accept = Ask(OnRequestCancel);
    if (Accept)
        EditSource()->DataSet()->editing().cancelEdit();
}

void TDBNavigate::RequestRefresh(bool &Accept)
{
    Accept = Ask(OnRequestRefresh);
    if (Accept)
        refreshDataSet(EditSource()->DataSet());
}

void TDBNavigate::PostPendingEdit()
{
    TDataSource *source = EditSource();
    // Does nothing when requests are off, when there is no source or when no edit is open.
    if (!FEnableRequests || !source || !source->isEditing())
        return;
    bool accept = true;
    RequestPost(accept);
    // An edit still open after the post, whether refused or not, is cancelled so the move does not
    // carry it along.
    if (source->isEditing())
        source->DataSet()->editing().cancelEdit();
}

void TDBNavigate::BtnClick(TNavigateBtn index)
{
    // On a missing or inactive source a click only emits OnClick.
    if (FDataSource && FDataSource->State() != db::DataSetState::Inactive) {
        db::DataSet *ds = FDataSource->DataSet();
        bool accept = true;
        switch (index) {
        case nbFirst:
            PostPendingEdit();
            ds->cursor().first();
            break;
        case nbPrior:
            PostPendingEdit();
            ds->cursor().prior();
            break;
        case nbNext:
            PostPendingEdit();
            ds->cursor().next();
            break;
        case nbLast:
            PostPendingEdit();
            ds->cursor().last();
            break;
        case nbInsert:
            RequestInsert(accept);
            break;
        case nbDelete:
            // Without FConfirmDelete the delete goes straight ahead; otherwise only Cancel stops
            // it.
            if (!FConfirmDelete
                || ui::Interaction::instance().messageDlg(
                       QStringLiteral("Delete record?"), ui::MsgType::Confirmation,
                       QMessageBox::Ok | QMessageBox::Cancel, this) != QMessageBox::Cancel)
                RequestDelete(accept);
            break;
        case nbEdit:
            // Separate editing goes through the edit data source; otherwise the data set itself
            // enters edit.
            if (FSeperateEdit && FDataSourceEdit)
                FDataSourceEdit->Edit();
            else
                ds->editing().edit();
            break;
        case nbPost:
            RequestPost(accept);
            break;
        case nbCancel:
            RequestCancel(accept);
            break;
        case nbRefresh:
            RequestRefresh(accept);
            break;
        }
        // Relies on the enum order: every value up to nbLast is a movement button.
        if (index <= nbLast)
            emit OnAfterFind(index);
    }
    // Emitted for every click, after the action and even with no active source; an exception from
    // the action skips it.
    emit OnClick(index);
}

void TDBNavigate::ButtonClicked(TNavButton *button)
{
    ui::guarded([&] {
        try {
            BtnClick(button->Index());
        } catch (...) {
            // A failing repeated step must not keep firing.
            button->setDown(false);
            // Rethrown so ui::guarded still sees the error.
            throw;
        }
    });
}

void TDBNavigate::ButtonPressed(TNavButton *button)
{
    // When the navigator should take focus but cannot, the focused button stays as it was.
    if (TabStop() && !hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        if (!hasFocus())
            return;
    }
    SetFocusedButton(button->Index());
}

void TDBNavigate::SetFocusedButton(TNavigateBtn index)
{
    if (FFocusedButton == index)
        return;
    const TNavigateBtn old = FFocusedButton;
    FFocusedButton = index;
    // Both the old and the new button repaint, which moves the focus rectangle.
    Buttons[old]->update();
    Buttons[index]->update();
}

void TDBNavigate::keyPressEvent(QKeyEvent *event)
{
    int index = FFocusedButton;
    switch (event->key()) {
    case Qt::Key_Space:
        // Space clicks the focused button only when it is enabled.
        if (Buttons[index]->isEnabled())
            Buttons[index]->click();
        return;
    case Qt::Key_Left:
        // Left and Right skip hidden buttons and stop at the ends.
        for (int i = index - 1; i >= 0; --i) {
            if (FVisibleButtons.test(i)) {
                SetFocusedButton(TNavigateBtn(i));
                break;
            }
        }
        return;
    case Qt::Key_Right:
        for (int i = index + 1; i < NavButtonCount; ++i) {
            if (FVisibleButtons.test(i)) {
                SetFocusedButton(TNavigateBtn(i));
                break;
            }
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TDBNavigate::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repaints so the focus rectangle appears, since paintEvent checks hasFocus.
    Buttons[FFocusedButton]->update();
}

void TDBNavigate::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Repaints to remove the focus rectangle.
    Buttons[FFocusedButton]->update();
}
