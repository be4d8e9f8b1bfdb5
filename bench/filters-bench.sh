#!/bin/sh
# Filter benchmarks. For each host (dialog-all, stn, orbit) a synthetic capture of MEGABYTES is made with
# gen-captures; then, in the same loop and on the same file, mawk counting one pattern, the filter's
# engine (quillbrook-bench run TOOL) and the filter through its windows (quillbrook-bench run --gui TOOL)
# are timed with /usr/bin/time -v. Each is run RUNS times (default 5), its outputs deleted before every
# run; the best wall time of each is kept, and the peak memory of all runs.
# Prints the ratios engine/mawk (at most 2 for dialog-all and stn), gui/engine (at most 1.3) and the peak
# memory (under 64 MB); exits 1 when a limit is missed.
#
#   usage: bench/filters-bench.sh [BUILD_DIR] [MEGABYTES]      (defaults: build, 100)
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
MB=${2:-100}
RUNS=${RUNS:-5}
BENCH=$BUILD/bench/quillbrook-bench
GEN=$BUILD/bench/gen-captures

cmake --build "$BUILD" --target quillbrook-bench gen-captures >/dev/null
command -v mawk >/dev/null || { echo "mawk is not installed" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cd "$WORK"

# Runs a command under /usr/bin/time -v; prints "wall_seconds max_rss_kb". The wall time is taken around
# the whole process with the nanosecond clock (time -v shows it to 10 ms only); the memory is time's.
timed() {
    start=$(date +%s%N)
    /usr/bin/time -v -o time.txt "$@" >out.txt 2>err.txt || {
        status=$?
        echo "failed ($status): $*" >&2
        cat err.txt >&2
        exit 1
    }
    end=$(date +%s%N)
    awk -F': ' -v ns=$((end - start)) '
        /Maximum resident set size/ { kb = $2 }
        END { printf "%.4f %d\n", ns / 1e9, kb }' time.txt
}

clean() { rm -f -- *.PRO *.NDX *.FSC; }

best() { # best wall time and peak memory of "wall kb" lines on stdin
    awk 'NR == 1 || $1 < w { w = $1 } $2 > k { k = $2 } END { printf "%.3f %d\n", w, k }'
}

fail=0
printf '%-10s %8s %8s %8s %8s %8s %10s %10s\n' tool mawk_s engine_s gui_s eng/mawk gui/eng engine_MB gui_MB

# The pattern mawk counts is the host's own record start; limit is the engine/mawk ratio to meet.
for tool in dialog-all stn orbit; do
    case $tool in
    dialog-all) host=dialog pattern='/^ [0-9]+\/[^\/]+\/[0-9]+/' limit=2 ;;
    stn) host=stn pattern='/ ANSWER /' limit=2 ;;
    orbit) host=orbit pattern='/^-[0-9]*- \(/' limit=- ;;
    esac
    "$GEN" "$host" "$MB" "$host.cap"
    : >mawk.t; : >engine.t; : >gui.t
    r=0
    while [ $r -lt "$RUNS" ]; do
        timed mawk "$pattern{n++} END{print n}" "$host.cap" >>mawk.t
        clean; timed "$BENCH" run "$tool" "$host.cap" >>engine.t
        clean; timed "$BENCH" run --gui "$tool" "$host.cap" >>gui.t
        clean
        r=$((r + 1))
    done
    set -- $(best <mawk.t) $(best <engine.t) $(best <gui.t)
    mawk_s=$1 engine_s=$3 engine_kb=$4 gui_s=$5 gui_kb=$6
    line=$(awk -v m="$mawk_s" -v e="$engine_s" -v g="$gui_s" -v ek="$engine_kb" -v gk="$gui_kb" -v t="$tool" \
        'BEGIN { printf "%-10s %8.3f %8.3f %8.3f %8.2f %8.2f %10.1f %10.1f", t, m, e, g, e / m, g / e, ek / 1024, gk / 1024 }')
    verdict=$(awk -v m="$mawk_s" -v e="$engine_s" -v g="$gui_s" -v ek="$engine_kb" -v gk="$gui_kb" -v l="$limit" \
        'BEGIN { bad = ""
                 if (l != "-" && e / m > l) bad = bad " engine/mawk>" l
                 if (g / e > 1.3) bad = bad " gui/engine>1.3"
                 if (ek >= 65536 || gk >= 65536) bad = bad " memory>=64MB"
                 print (bad == "" ? "ok" : "FAIL" bad) }')
    echo "$line  $verdict"
    case $verdict in ok) ;; *) fail=1 ;; esac
    rm -f "$host.cap"
done
exit $fail
