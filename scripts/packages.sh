# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the project's scripts (sourced, not run): installs the Debian packages that are
# missing and registers the FreeTDS ODBC driver under the name the program looks for.

# Usage: install_missing_packages PACKAGE...
install_missing_packages() {
    local missing=() p sudo=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The FreeTDS ODBC driver is found by its registered name; register it when the package did not.
register_freetds_driver() {
    local lib sudo=""
    odbcinst -q -d 2>/dev/null | grep -qx '\[FreeTDS\]' && return 0
    lib=$(dpkg -L tdsodbc | grep '/libtdsodbc\.so$' | head -n 1)
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    printf '[FreeTDS]\nDescription=FreeTDS ODBC driver\nDriver=%s\n' "$lib" > /tmp/tarnwell-freetds.ini
    $sudo odbcinst -i -d -f /tmp/tarnwell-freetds.ini >/dev/null
}
