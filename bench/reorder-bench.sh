#!/usr/bin/env bash
# Write Order's writer on a generated record file, against `grep -v QQQQ FILE > OUT`.
#   bench/reorder-bench.sh [BUILD_DIR] [RECORDS] [RUNS]
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/bench/content-bench.sh" "${1:-$root/build}" "${2:-100000}" "${3:-3}" reorder
