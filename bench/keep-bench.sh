#!/usr/bin/env bash
# Write Kept Records with every record of a generated record file kept, against `grep -v QQQQ FILE > OUT`.
#   bench/keep-bench.sh [BUILD_DIR] [RECORDS] [RUNS]
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/bench/content-bench.sh" "${1:-$root/build}" "${2:-100000}" "${3:-3}" keep
