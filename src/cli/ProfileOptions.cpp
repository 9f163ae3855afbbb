// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProfileOptions.h"

#include "profiles/Profile.h"

namespace cli {

// Compares arguments[i] with each profile flag. An unknown argument leaves taken false and i
// unchanged, so the caller can try its other options. takeValue marks the flag taken even when its
// value is missing, so the error is reported instead of the flag passing as unknown.
ProfileArgument takeProfileArgument(const QStringList &arguments, qsizetype &i, ProfileOptions &options)
{
    ProfileArgument result;
    const QString &arg = arguments.at(i);
    const auto takeValue = [&](QString &target) {
        result.taken = true;
        // Example: arguments {"--profile"} with i = 0 gives 0 + 1 >= 1, so the error is "--profile
        // needs a value." and i stays 0. Otherwise i moves onto the value.
        if (i + 1 >= arguments.size())
            result.error = QStringLiteral("%1 needs a value.").arg(arg);
        else
            target = arguments.at(++i);
    };
    if (arg == QLatin1String("--profile")) {
        takeValue(options.profile);
    } else if (arg == QLatin1String("--profiles")) {
        result.taken = true;
        options.list = true;
        // action records which of the three actions this argument asked for; --profile is not an
        // action and leaves it empty.
        result.action = arg;
    } else if (arg == QLatin1String("--save-profile")) {
        takeValue(options.saveName);
        result.action = arg;
    } else if (arg == QLatin1String("--delete-profile")) {
        takeValue(options.deleteName);
        result.action = arg;
    } else if (arg == QLatin1String("--colour")) {
        takeValue(options.colour);
        // The colour is accepted only when mapping the text to a colour and back to its key gives
        // the same word, ignoring case and surrounding spaces. The check is skipped when the value
        // was missing, so that error is kept.
        if (result.error.isEmpty()
            && profiles::colourKey(profiles::colourFromKey(options.colour)).compare(options.colour.trimmed(),
                                                                                   Qt::CaseInsensitive)
                != 0)
            result.error = QStringLiteral("--colour takes none, green, yellow or red.");
    }
    return result;
}

QString profileUsageText()
{
    return QStringLiteral(
        "Connection profiles (kept in ~/.config/tarnwell/connections.ini, their passwords in the\n"
        "desktop's keyring, never in a file):\n"
        "  --profile NAME  connect with a saved profile instead of -S or --ini; its password comes\n"
        "                  from --password-stdin, else TARNWELL_PASSWORD, else the keyring\n"
        "  --profiles      list the saved profiles\n"
        "  --save-profile NAME  save the connection of -S or --ini (with -d, its database) as a\n"
        "                  profile, its password to the keyring; refused when no keyring runs\n"
        "  --colour COLOUR with --save-profile: none, green, yellow or red\n"
        "  --delete-profile NAME  delete a profile and its password in the keyring\n");
}

} // namespace cli
