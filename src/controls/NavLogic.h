// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <bitset>

// The navigator's ten buttons, in their fixed order.
enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel,
                    nbRefresh };
constexpr int NavButtonCount = 10;

// A set of buttons, indexed by TNavigateBtn.
using TButtonSet = std::bitset<NavButtonCount>;
TButtonSet allNavButtons();
TButtonSet navButtons(std::initializer_list<TNavigateBtn> buttons);

QString navImageWord(TNavigateBtn button); // "FIRST" ... "REFRESH"
QString navDefaultHint(TNavigateBtn button); // "First record" ...

// Hints after applying custom lines: each non-empty line among the first ten replaces the default
// hint of the button with the same index.
QStringList applyNavHints(const QStringList &customLines);

// What the enabling rules need to know of one data source.
struct NavLinkState
{
    bool active = false;    // bound to an open data set
    bool atBeginning = true;
    bool atEnd = true;
    bool empty = true;      // no records (a single record is at both ends, yet not empty)
    bool canModify = false; // the data set accepts changes
    bool editing = false;   // in edit or insert mode
};

struct NavOptions
{
    bool enabled = true; // the navigator itself
    bool enableEdit = true;
    bool editOnly = false;
};

// Which buttons are enabled. `edit` is the data source the editing buttons act on (the main one
// unless editing is sent to a second source).
TButtonSet navEnabledButtons(const NavLinkState &main, const NavLinkState &edit,
                             const NavOptions &options);

// Button layout for a proposed size.
struct NavLayout
{
    int width = 0;  // the navigator's width to apply
    int height = 0;
    int buttonWidth = 0;
    QList<QRect> buttons; // one per button; hidden ones lie just beyond the right edge
};

// Spreads the visible buttons over the proposed width: each gets width div count, and without
// alignment the navigator shrinks to what the buttons use; with alignment the remaining pixels
// go one each to buttons spread along the row.
NavLayout FitButtons(int proposedWidth, int proposedHeight, const TButtonSet &visible,
                     QSize minBtnSize = QSize(20, 18), bool aligned = false);
