#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks that it holds what a Linux desktop expects:
# both programs, a launcher entry that desktop-file-validate accepts, the icon in the hicolor
# theme at the sizes the entry can be drawn at, the README and the licence.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
for f in bin/tarnwell bin/tarnwell-query share/applications/tarnwell.desktop \
         share/icons/hicolor/scalable/apps/tarnwell.svg \
         share/icons/hicolor/48x48/apps/tarnwell.png share/icons/hicolor/256x256/apps/tarnwell.png \
         share/doc/tarnwell/README.md share/doc/tarnwell/LICENSE; do
    if [ ! -s "$prefix/$f" ]; then
        echo "missing after install: $f"
        status=1
    fi
done
for f in bin/tarnwell bin/tarnwell-query; do
    [ -x "$prefix/$f" ] || { echo "not executable: $f"; status=1; }
done

desktop=$prefix/share/applications/tarnwell.desktop
# The validator prints hints as well as errors; any line it prints is a finding.
out=$(desktop-file-validate "$desktop" 2>&1) || status=1
if [ -n "$out" ]; then
    echo "$out"
    status=1
fi
grep -qx 'Name=Tarnwell' "$desktop" || { echo "Name is not Tarnwell"; status=1; }
grep -qx 'Categories=Development;Database;' "$desktop" || { echo "wrong Categories"; status=1; }

# The PNGs are the sizes their folders promise.
for size in 48 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/tarnwell.png
    dims=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")
    [ "$dims" = "${size}x${size}" ] || { echo "$png is $dims"; status=1; }
done

# The installed program answers --version without a display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/tarnwell" --version) || status=1
case $version in
    "tarnwell "*) ;;
    *) echo "tarnwell --version printed: $version"; status=1 ;;
esac
exit $status
