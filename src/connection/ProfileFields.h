// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/Profile.h"

class QComboBox;

// The colour choice every profile dialog shows: none, green, yellow, red, in that order.
namespace connection::ProfileFields {

void fillColours(QComboBox *box);
profiles::BandColour colourOf(const QComboBox *box);
void showColour(QComboBox *box, profiles::BandColour colour);

} // namespace connection::ProfileFields
