#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmark: tarnwell-query against FreeTDS's bsqldb over the same rows (median CPU, wall time and
# peak memory of each client alone), and the schema tree over a database of 10,000 tables.
# Not part of the test run. Options: scripts/bench.sh --help (the work is in scripts/bench.py).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/bench.py" "$@"
