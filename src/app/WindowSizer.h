// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

// The window-size buttons' arithmetic, on outer (frame) geometry and whole-monitor rectangles.
// Kept apart from the window so it can be checked with made-up screens.
class WindowSizer
{
public:
    bool fWindowExpanded = false;  // height currently expanded
    bool fWindowExpandedW = false; // width currently expanded

    // mouseScreen: monitor nearest the mouse cursor; windowScreen: monitor the window is on.
    QRect ToggleWindowHeight(const QRect &frame, const QRect &mouseScreen, const QRect &windowScreen);
    QRect ToggleWindowWidth(const QRect &frame, const QRect &mouseScreen);
    QRect ToggleWindowSize(const QRect &frame, const QRect &mouseScreen, const QRect &windowScreen);
    static QRect CollapseToRibbon(const QRect &frame);

    // The new left edge for width newWidth, given the current left edge.
    static int PlaceLeft(int currentLeft, int newWidth, const QRect &mouseScreen);

    static constexpr int NormalHeight = 600;
    static constexpr int NormalWidth = 1000;
    static constexpr int RibbonHeight = 99;
    static constexpr int RibbonTop = 5;
    static constexpr int TaskBarAllowance = 46;
    static constexpr int WidthMargin = 10;
};
