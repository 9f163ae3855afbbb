// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/NavLogic.h"

#include <QStringList>

#include <algorithm>

// Every one of the ten bits is on, so a default set shows all buttons.
TButtonSet allNavButtons()
{
    return TButtonSet().set();
}

TButtonSet navButtons(std::initializer_list<TNavigateBtn> buttons)
{
    TButtonSet set;
    for (TNavigateBtn b : buttons)
        set.set(b);
    return set;
}

QString navImageWord(TNavigateBtn button)
{
    // Indexed by TNavigateBtn, so this order has to follow the enum's order.
    static const char *const words[NavButtonCount] = {"FIRST", "PRIOR", "NEXT", "LAST", "INSERT",
                                                      "DELETE", "EDIT", "POST", "CANCEL",
                                                      "REFRESH"};
    return QString::fromLatin1(words[button]);
}

QString navDefaultHint(TNavigateBtn button)
{
    static const char *const hints[NavButtonCount] = {
        "First record", "Prior record", "Next record", "Last record", "Insert record",
        "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"};
    return QString::fromLatin1(hints[button]);
}

QStringList applyNavHints(const QStringList &customLines)
{
    QStringList hints;
    // value() gives an empty string past the list's end, so missing or empty lines keep their
    // default hint and lines after the tenth are never read.
    for (int i = 0; i < NavButtonCount; ++i) {
        const QString custom = customLines.value(i);
        hints << (custom.isEmpty() ? navDefaultHint(TNavigateBtn(i)) : custom);
    }
    return hints;
}

TButtonSet navEnabledButtons(const NavLinkState &main, const NavLinkState &edit,
                             const NavOptions &options)
{
    TButtonSet on;
    // A disabled navigator or an inactive main source turns every button off, Refresh included.
    if (!options.enabled || !main.active)
        return on;
    // A single record is at both ends, so all four move buttons go off together.
    on.set(nbFirst, !main.atBeginning);
    on.set(nbPrior, !main.atBeginning);
    on.set(nbNext, !main.atEnd);
    on.set(nbLast, !main.atEnd);
    on.set(nbRefresh);

    const bool modifiable = edit.active && edit.canModify;
    on.set(nbDelete, modifiable && options.enableEdit && !options.editOnly && !edit.empty);
    on.set(nbInsert, modifiable && options.enableEdit && !options.editOnly);
    on.set(nbEdit, modifiable && options.enableEdit && !edit.editing);
    // Post and Cancel ignore enableEdit and editOnly, so an edit already under way can still be
    // finished.
    on.set(nbPost, modifiable && edit.editing);
    on.set(nbCancel, modifiable && edit.editing);
    return on;
}

NavLayout FitButtons(int proposedWidth, int proposedHeight, const TButtonSet &visible,
                     QSize minBtnSize, bool aligned)
{
    // At least 1, so an empty visible set still divides safely.
    const int count = std::max<int>(1, int(visible.count()));
    NavLayout layout;
    int w = std::max(proposedWidth, count * minBtnSize.width());
    layout.height = std::max(proposedHeight, minBtnSize.height());
    // Example: 7 visible, width 150, minimum 20 gives 21 per button and 147 used; unaligned, the
    // navigator's width shrinks to 147.
    layout.buttonWidth = w / count;
    const int used = layout.buttonWidth * count;
    if (!aligned)
        w = used;
    layout.width = w;

    const int remainder = w - used;
    // step starts at count / 2, drops by the remainder at each visible button and wraps by count
    // below zero, giving that button one pixel; with count 7 and remainder 3 it runs 0, 4*, 1, 5*,
    // 2, 6*, 3, so buttons 2, 4 and 6 get 22 and the row fills 150.
    int step = count / 2;
    int x = 0;
    for (int i = 0; i < NavButtonCount; ++i) {
        if (!visible.test(i)) {
            // Hidden buttons keep full size, sit one pixel past the right edge and do not advance
            // x.
            layout.buttons << QRect(w + 1, 0, layout.buttonWidth, layout.height);
            continue;
        }
        int extra = 0;
        if (remainder != 0) {
            step -= remainder;
            if (step < 0) {
                step += count;
                extra = 1;
            }
        }
        layout.buttons << QRect(x, 0, layout.buttonWidth + extra, layout.height);
        x += layout.buttonWidth + extra;
    }
    return layout;
}
