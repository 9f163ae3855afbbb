// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection/ProfileFields.h"

#include <QComboBox>
#include <QCoreApplication>

namespace connection::ProfileFields {

using profiles::BandColour;

void fillColours(QComboBox *box)
{
    box->clear();
    // Each entry's data holds the enum value as an int, which colourOf and showColour read back.
    box->addItem(QCoreApplication::translate("ProfileFields", "None"), int(BandColour::None));
    box->addItem(QCoreApplication::translate("ProfileFields", "Green"), int(BandColour::Green));
    box->addItem(QCoreApplication::translate("ProfileFields", "Yellow"), int(BandColour::Yellow));
    box->addItem(QCoreApplication::translate("ProfileFields", "Red"), int(BandColour::Red));
}

BandColour colourOf(const QComboBox *box)
{
    // With no current item the data is invalid and toInt gives 0.
    return static_cast<BandColour>(box->currentData().toInt());
}

void showColour(QComboBox *box, BandColour colour)
{
    // A colour that has no entry shows the first entry, None.
    box->setCurrentIndex(qMax(0, box->findData(int(colour))));
}

} // namespace connection::ProfileFields
