#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test (the test server starts by itself).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
TARNWELL_CMAKE_ARGS="-DTARNWELL_WERROR=ON ${TARNWELL_CMAKE_ARGS:-}" "$here/scripts/install.sh"
cd "$here/build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
