// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/FieldViewerOpener.h"

namespace query {
namespace {
// One process-wide opener: setInstance replaces it without deleting the old one, and null removes
// it.
FieldViewerOpener *installed = nullptr;
}

FieldViewerOpener *FieldViewerOpener::instance()
{
    return installed;
}

void FieldViewerOpener::setInstance(FieldViewerOpener *opener)
{
    installed = opener;
}

} // namespace query
