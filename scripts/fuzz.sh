#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each for SECONDS (default 60) from its seed corpus in
# fuzz/corpus/<target>/. Fails when any target finds something: a crash, a sanitizer report, a
# broken property, a hang or runaway memory; the input is left in build-fuzz/findings/<target>/.
# Inputs that reached new code are kept in build-fuzz/corpus/<target>/ for the next run.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (targets by name: settings, picture, ...)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=packages.sh
source "$here/scripts/packages.sh"
seconds=${1:-60}
shift || true

packages=(
    clang libclang-rt-dev llvm cmake ninja-build pkg-config
    qt6-base-dev libgl-dev unixodbc-dev
    python3 python3-pyodbc unixodbc tdsodbc
)
install_missing_packages "${packages[@]}"
register_freetds_driver

build="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DTARNWELL_FUZZ=ON \
    -DCMAKE_BUILD_TYPE= >/dev/null
cmake --build "$build" --parallel "$(nproc)"

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for dir in "$here"/fuzz/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi


export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

failed=()
for t in "${targets[@]}"; do
    if [ "$t" = testserver ]; then
        # The test server's request parsing, fuzzed over loopback by a Python client.
        echo "== testserver: ${seconds} s"
        if ! (cd "$here/tests/testserver" &&
              TARNWELL_SERVER_FUZZ_SECONDS="$seconds" /usr/bin/python3 -m unittest fuzz_protocol) >"$build/fuzz_$t.log" 2>&1; then
            failed+=("$t")
            tail -n 40 "$build/fuzz_$t.log"
        fi
        grep '^server fuzz:' "$build/fuzz_$t.log" || true
        continue
    fi
    seeds="$here/fuzz/corpus/$t"
    corpus="$build/corpus/$t"
    findings="$build/findings/$t"
    mkdir -p "$corpus" "$findings"
    echo "== fuzz_$t: ${seconds} s"
    if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "$seeds" \
            >"$build/fuzz_$t.log" 2>&1; then
        failed+=("$t")
        tail -n 40 "$build/fuzz_$t.log"
    fi
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/fuzz_$t.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Findings in: ${failed[*]} (inputs in $build/findings/, logs in $build/fuzz_<target>.log)"
    exit 1
fi
echo "No findings."
