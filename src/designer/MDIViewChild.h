#pragma once

#include <QScrollArea>

// The design panel: a scrollable surface on which the visual query designer lays out its table
// windows. The surface's size is the scrollable extent.
class TMDIViewChild : public QScrollArea
{
    Q_OBJECT
    Q_PROPERTY(int DataEntryType READ DataEntryType WRITE setDataEntryType)
    Q_PROPERTY(bool PointerAction READ PointerAction WRITE setPointerAction)
public:
    explicit TMDIViewChild(QWidget *parent = nullptr);

    int DataEntryType() const { return m_dataEntryType; }
    void setDataEntryType(int type) { m_dataEntryType = type; }
    // True: select mode; false: link mode.
    bool PointerAction() const { return m_pointerAction; }
    void setPointerAction(bool on) { m_pointerAction = on; }

    QWidget *surface() const { return widget(); }
    // The scrollable extent in pixels; both scroll bars stay visible afterwards.
    void setScrollRanges(int horizontal, int vertical);
    QSize scrollRanges() const;

    virtual void ClearAll();
    virtual void DeleteSelectedItem();

private:
    int m_dataEntryType = 0;
    bool m_pointerAction = true;
};
