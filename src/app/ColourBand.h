// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/Profile.h"

#include <QColor>
#include <QFrame>
#include <QIcon>

// The band along the top of the panels in the colour of the saved connection in effect, so that
// a production connection (red, say) is never taken for a test one. Hidden without a colour.
class ColourBand : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Height = 6;

    explicit ColourBand(QWidget *parent = nullptr);
    void showProfile(const profiles::Profile &profile);

    // The colour shown for each choice; invalid for none.
    static QColor colourFor(profiles::BandColour colour);
    // base with a dot of the colour in its lower right corner (the server node's mark); base
    // itself for none.
    static QIcon markedIcon(const QIcon &base, profiles::BandColour colour);
};
