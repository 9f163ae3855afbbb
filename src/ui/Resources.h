// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's icons and texts are compiled into the static library; a static library's
// resources must be registered once by the executable that links it.
void tarnwellInitResources();
