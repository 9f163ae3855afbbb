// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowSizer.h"

QRect WindowSizer::ToggleWindowHeight(const QRect &frame, const QRect &mouseScreen, const QRect &windowScreen)
{
    QRect result = frame;
    if (fWindowExpanded) {
        result.setHeight(NormalHeight);
        result.moveTop((mouseScreen.height() - NormalHeight) / 2 + mouseScreen.top());
        fWindowExpanded = false;
    } else {
        result.setHeight(windowScreen.height() - TaskBarAllowance);
        result.moveTop(mouseScreen.top());
        fWindowExpanded = true;
    }
    return result;
}

QRect WindowSizer::ToggleWindowWidth(const QRect &frame, const QRect &mouseScreen)
{
    QRect result = frame;
    const int width = fWindowExpandedW ? NormalWidth : mouseScreen.width() - WidthMargin;
    result.setWidth(width);
    result.moveLeft(PlaceLeft(frame.left(), width, mouseScreen));
    fWindowExpandedW = !fWindowExpandedW;
    return result;
}

QRect WindowSizer::ToggleWindowSize(const QRect &frame, const QRect &mouseScreen, const QRect &windowScreen)
{
    return ToggleWindowWidth(ToggleWindowHeight(frame, mouseScreen, windowScreen), mouseScreen);
}

QRect WindowSizer::CollapseToRibbon(const QRect &frame)
{
    QRect result = frame;
    result.setHeight(RibbonHeight);
    result.moveTop(RibbonTop);
    return result;
}

int WindowSizer::PlaceLeft(int currentLeft, int newWidth, const QRect &mouseScreen)
{
    // C++ integer division truncates toward zero, as the placement rule wants.
    const int half = mouseScreen.width() / 2 + newWidth / 2;
    if (currentLeft < 0)
        return mouseScreen.left() > 0 ? mouseScreen.left() - half : -half;
    const int centred = mouseScreen.width() / 2 - newWidth / 2;
    return mouseScreen.left() > 0 ? mouseScreen.left() + centred : centred;
}
