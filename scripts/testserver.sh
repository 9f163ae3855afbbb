#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts or stops a private SQL Server test server for one run.
#   testserver.sh start DIR   - fresh data in DIR/data, random sa password in DIR/password,
#                               port in DIR/port, pid in DIR/pid; returns once it listens
#   testserver.sh start DIR --tls[=NAME]
#                             - the same, offering TLS with a certificate made for the run: the
#                               authority to trust in DIR/ca.pem, the rest in DIR/certs/
#                               (scripts/test_certs.sh); NAME picks server (the default),
#                               wrong-name or expired; add --force-encryption to refuse clients
#                               that do not encrypt
#   testserver.sh stop DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:?start or stop}
dir=${2:?run folder}
shift 2
tls=() force=()
for option in "$@"; do
    case "$option" in
    --tls | --tls=*)
        name=${option#--tls}
        name=${name#=}
        case "${name:-server}" in
        server | wrong-name | expired) ;;
        *) echo "no test certificate named $name" >&2; exit 2 ;;
        esac
        tls=(--tls-cert "$dir/certs/${name:-server}.pem" --tls-key "$dir/certs/${name:-server}.key") ;;
    --force-encryption) force=(--force-encryption) ;;
    *) echo "unknown option: $option" >&2; exit 2 ;;
    esac
done
if [ ${#force[@]} -gt 0 ] && [ ${#tls[@]} -eq 0 ]; then
    echo "--force-encryption needs --tls" >&2
    exit 2
fi

python=/usr/bin/python3
[ -x "$python" ] || python=python3

case "$cmd" in
start)
    if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
        kill "$(cat "$dir/pid")" || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir/data"
    if [ ${#tls[@]} -gt 0 ]; then
        "$here/scripts/test_certs.sh" "$dir/certs"
        cp "$dir/certs/ca.pem" "$dir/ca.pem"
    fi
    "$python" -c 'import secrets; print("Tw-" + secrets.token_hex(12))' > "$dir/password"
    "$python" "$here/testserver/server.py" --port 0 --data "$dir/data" \
        --sa-password "$(cat "$dir/password")" --sample "${tls[@]}" "${force[@]}" > "$dir/stdout" 2> "$dir/stderr" &
    echo $! > "$dir/pid"
    for _ in $(seq 1 200); do
        line=$(head -n 1 "$dir/stdout" 2>/dev/null || true)
        if [[ "$line" == "listening on 127.0.0.1:"* ]]; then
            echo "${line##*:}" > "$dir/port"
            echo "test server on 127.0.0.1:$(cat "$dir/port")"
            exit 0
        fi
        if ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
            echo "test server failed to start:" >&2
            cat "$dir/stderr" >&2
            exit 1
        fi
        sleep 0.1
    done
    echo "test server did not start listening within 20 s" >&2
    cat "$dir/stderr" >&2
    exit 1
    ;;
stop)
    if [ -f "$dir/pid" ]; then
        kill "$(cat "$dir/pid")" 2>/dev/null || true
        rm -f "$dir/pid"
    fi
    ;;
*)
    echo "usage: $0 start DIR [--tls[=server|wrong-name|expired] [--force-encryption]] | stop DIR" >&2
    exit 2
    ;;
esac
