#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, starts the bundled sample server on 127.0.0.1 and runs
# Tarnwell against it. The sample data lives in build/demo-server and survives between runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install.sh"

run="$here/build/demo-server"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
mkdir -p "$run/data"
# The password file is private, like the settings file below (and mended when an older run left
# it readable to others).
[ -s "$run/password" ] || (umask 077; "$python" -c 'import secrets; print("Tw-" + secrets.token_hex(12))' > "$run/password")
chmod 600 "$run/password"
password=$(cat "$run/password")

"$python" "$here/testserver/server.py" --port 0 --data "$run/data" --sa-password "$password" \
    --sample > "$run/stdout" 2> "$run/stderr" &
server=$!
cleanup() { kill "$server" 2>/dev/null || true; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT

port=""
for _ in $(seq 1 200); do
    line=$(head -n 1 "$run/stdout" 2>/dev/null || true)
    if [[ "$line" == "listening on 127.0.0.1:"* ]]; then port=${line##*:}; break; fi
    kill -0 "$server" 2>/dev/null || { cat "$run/stderr" >&2; exit 1; }
    sleep 0.1
done
[ -n "$port" ] || { echo "the sample server did not start" >&2; exit 1; }

# The settings file beside the executable names the sample server with the sa login.
cat > "$here/build/SQLBackend.ini" <<INI
[SQLBackend]
SQLServerName=127.0.0.1,$port
SQLDatabaseName=Shop
SQLPASSWORD=$password
UseWindowsAuthentication=NO
SQLUserID=sa
INI
chmod 600 "$here/build/SQLBackend.ini"
# The always-listed "(localdb)\ObellocalDB" instance reaches the same sample server.
export TARNWELL_LOCALDB="127.0.0.1,$port"

echo "Sample server on 127.0.0.1:$port (data in $run/data)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export DISPLAY=:97
    Xvfb "$DISPLAY" -screen 0 1280x800x24 >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    echo "No display found: Tarnwell runs on the virtual display $DISPLAY (screenshot: DISPLAY=$DISPLAY import -window root shot.png)"
fi
"$here/build/tarnwell" "$@"
