#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what Tarnwell needs from Debian's packages (only those missing), then configures and
# builds into build/. Used by both README commands; safe to run again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=packages.sh
source "$here/scripts/packages.sh"

packages=(
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools libgl-dev libqt6svg6 libqscintilla2-qt6-dev
    qtkeychain-qt6-dev dbus-daemon gnome-keyring libsecret-tools
    unixodbc unixodbc-dev tdsodbc freetds-bin time
    python3 python3-pyodbc openssl
    xvfb xauth desktop-file-utils
)

install_missing_packages "${packages[@]}"
register_freetds_driver

build_type=${TARNWELL_BUILD_TYPE:-RelWithDebInfo}
# ccache keeps its cache outside the checkout (~/.cache/ccache by default), so a fresh clone on
# the same machine recompiles only what changed; paths are hashed relative to the checkout.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    ${TARNWELL_CMAKE_ARGS:-} >/dev/null
cmake --build "$here/build" --parallel "$(nproc)"
