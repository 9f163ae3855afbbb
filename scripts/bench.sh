#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmark: tarnwell-query against FreeTDS's bsqldb over the same rows (median CPU, wall time and
# peak memory of each client alone), the schema tree over a database of 10,000 tables, and the SQL
# entry over it: the completion list's opening and a key press painted in a 20,000-line script.
# Not part of the test run. Options: scripts/bench.sh --help (the work is in scripts/bench.py).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/bench.py" "$@"
