// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class TMainForm;

// How a user runs SQL in the main window, for the tests that drive it.

// Makes the window the active one, which window shortcuts (F5) need.
void activateForShortcuts(TMainForm &form);
// Puts text into the SQL entry and presses F5 there.
void runEntry(TMainForm &form, const QString &text);
// "Set SQL Options": Request Live, through the dialog.
void chooseLiveMode(TMainForm &form);
// A click on the status bar's mode label when the mode is not the one wanted.
void setLive(TMainForm &form, bool live);
// Stop on the wait dialog, as a user presses it: the click (or Space) arrives at the dialog's
// window. Nothing when no wait dialog shows.
void pressStop(bool space = false);
