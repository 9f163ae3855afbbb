// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace cli {

// The options about connection profiles.
struct ProfileOptions
{
    QString profile;    // --profile NAME: connect with a saved profile
    bool list = false;  // --profiles
    QString saveName;   // --save-profile NAME (with -S or --ini)
    QString deleteName; // --delete-profile NAME
    QString colour;     // --colour none|green|yellow|red, with --save-profile
};

// What one argument was to the profile options.
struct ProfileArgument
{
    bool taken = false;       // the argument (and its value) belonged to them
    QString action;           // "" or the action's flag: --profiles, --save-profile, --delete-profile
    QString error;
};

// Looks at arguments[i]; when it is a profile option, takes it (and its value, moving i on).
ProfileArgument takeProfileArgument(const QStringList &arguments, qsizetype &i, ProfileOptions &options);

// The usage lines of the profile options.
QString profileUsageText();

} // namespace cli
