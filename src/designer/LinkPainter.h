// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "design/DesignModel.h"

#include <optional>

class QPainter;

namespace designer {

class DesignGrids;

// Every link of the model as a line between its two field rows, drawn on the surface beneath the
// grids; the selected link (its source field) in red, the others in black. A row scrolled out of
// view is drawn to the edge of its grid it went past.
void drawLinks(QPainter &painter, const design::DesignModel &model, const DesignGrids &grids,
               std::optional<design::FieldRef> selected);

} // namespace designer
