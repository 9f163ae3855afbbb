// SPDX-License-Identifier: GPL-3.0-or-later
// Query files from disk, in any encoding and with any line ends.

#include "FuzzSupport.h"

#include "history/QueryFile.h"

using fuzz::check;
using fuzz::shown;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = history::decodeQueryText(fuzz::bytesOf(data, size));
    check(!text.contains(u'\r'), "a CR is left in the entry's text", shown(text));

    // Saving what was read and reading it back gives the same text. A text that still starts
    // with U+FEFF (a file with two byte-order marks) loses it, as the saved file then starts
    // with a byte-order mark.
    if (text.startsWith(QChar(0xFEFF)))
        return 0;
    const QString again = history::decodeQueryText(history::encodeQueryText(text));
    check(again == text, "saving and reading back changes the text",
          shown(text) + u' ' + shown(again));
    return 0;
}
