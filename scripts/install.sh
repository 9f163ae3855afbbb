#!/usr/bin/env bash
# Installs what Tarnwell needs from Debian's packages (only those missing), then configures and
# builds into build/. Used by both README commands; safe to run again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libqt6svg6
    unixodbc unixodbc-dev tdsodbc freetds-bin time
    python3 python3-pyodbc
    xvfb xauth desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The FreeTDS ODBC driver is found by its registered name; register it when the package did not.
if ! odbcinst -q -d 2>/dev/null | grep -qx '\[FreeTDS\]'; then
    lib=$(dpkg -L tdsodbc | grep '/libtdsodbc\.so$' | head -n 1)
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    printf '[FreeTDS]\nDescription=FreeTDS ODBC driver\nDriver=%s\n' "$lib" > /tmp/tarnwell-freetds.ini
    $sudo odbcinst -i -d -f /tmp/tarnwell-freetds.ini >/dev/null
fi

build_type=${TARNWELL_BUILD_TYPE:-RelWithDebInfo}
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
    ${TARNWELL_CMAKE_ARGS:-} >/dev/null
cmake --build "$here/build" --parallel "$(nproc)"
