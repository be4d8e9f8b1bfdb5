#!/bin/sh
# Filter benchmarks. For each host (dialog-all, stn, orbit, dialmail, adhoc in its two modes, brs, ovid,
# datastar, djnr, nlm, dialog-pik with two types, dialog-sep with three; or the rows named in TOOLS) a
# synthetic capture of MEGABYTES is made with
# gen-captures; then, in the same loop and on the same file, mawk counting one pattern, the filter's
# engine (quillbrook-bench run TOOL) and the filter through its windows (quillbrook-bench run --gui TOOL)
# are timed with /usr/bin/time -v. Each is run RUNS times (default 5), its outputs deleted before every
# run; the best wall time of each is kept, and the peak memory of all runs.
# Prints the ratios engine/mawk (at most 2 for all but orbit and dialog-sep, 2.5 for dialog-sep),
# gui/engine (at most 1.3) and the peak
# memory (under 64 MB); exits 1 when a limit is missed.
#
#   usage: bench/filters-bench.sh [BUILD_DIR] [MEGABYTES]      (defaults: build, 100)
#   TOOLS="dialmail adhoc" runs only those rows.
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
    run=$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' out.txt)
    awk -F': ' -v ns=$((end - start)) -v run="${run:--}" '
        /Maximum resident set size/ { kb = $2 }
        END { printf "%.4f %d %s\n", ns / 1e9, kb, run }' time.txt
}

clean() { rm -f -- *.PRO *.NDX *.FSC; }

best() { # best wall time, peak memory and best run time of "wall kb run" lines on stdin
    awk 'NR == 1 || $1 < w { w = $1 } $2 > k { k = $2 } NR == 1 || $3 < r { r = $3 }
         END { printf "%.3f %d %.3f\n", w, k, r }'
}

fail=0
# gui/eng compares the runner's own timing of the run (from the click on a shown main window to OK), the
# figure the limit is about; gui/eng_wall adds the program's start (Qt and the main window) for reference.
printf '%-10s %8s %8s %8s %8s %8s %12s %10s %10s\n' tool mawk_s engine_s gui_s eng/mawk gui/eng gui/eng_wall engine_MB gui_MB

# The pattern mawk counts is the host's own record start; limit is the engine/mawk ratio to meet.
# args: the tool's arguments before the capture (name: how the row is shown).
for name in ${TOOLS:-dialog-all stn orbit dialmail adhoc adhoc-end brs ovid datastar djnr nlm dialog-pik dialog-sep}; do
    tool=$name args=
    case $name in
    dialog-all) host=dialog pattern='/^ [0-9]+\/[^\/]+\/[0-9]+/' limit=2 ;;
    stn) host=stn pattern='/ ANSWER /' limit=2 ;;
    orbit) host=orbit pattern='/^-[0-9]*- \(/' limit=- ;;
    dialmail) host=dialmail pattern='/Record -/' limit=2 ;;
    adhoc) host=adhoc pattern='/^-begin-/' limit=2 args='--begin -begin-' ;;
    adhoc-end) tool=adhoc host=adhoc pattern='/^-begin-/' limit=2 args='--begin -begin- --end -end-' ;;
    brs) host=brs pattern='/^ *[0-9]+\r?$/' limit=2 ;;
    ovid) host=ovid pattern='/^ *<[0-9]*> *\r?$/' limit=2 ;;
    datastar) host=datastar pattern='/^ +[0-9]+  [A-Z][A-Z][A-Z][A-Z]\r?$/' limit=2 ;;
    djnr) host=djnr pattern='/DOCUMENT=|  DOCUMENT  /' limit=2 ;;
    nlm) host=nlm pattern='/^[0-9]+( \(|\r?$)/' limit=2 ;;
    dialog-pik) host=dialog pattern='/^ [0-9]+\/[^\/]+\/[0-9]+/' limit=2 args='--type 5 --type 3,AB' ;;
    dialog-sep) host=dialog pattern='/^ [0-9]+\/[^\/]+\/[0-9]+/' limit=2.5 args='--type 5=FIVE --type 3,AB=AB --type KWIC=KW' ;;
    esac
    "$GEN" "$host" "$MB" "$host.cap"
    : >mawk.t; : >engine.t; : >gui.t
    r=0
    while [ $r -lt "$RUNS" ]; do
        timed mawk "$pattern{n++} END{print n}" "$host.cap" >>mawk.t
        clean; timed "$BENCH" run "$tool" $args "$host.cap" >>engine.t
        clean; timed "$BENCH" run --gui "$tool" $args "$host.cap" >>gui.t
        clean
        r=$((r + 1))
    done
    set -- $(best <mawk.t) $(best <engine.t) $(best <gui.t)
    mawk_s=$1 engine_s=$4 engine_kb=$5 engine_run=$6 gui_s=$7 gui_kb=$8 gui_run=$9
    line=$(awk -v m="$mawk_s" -v e="$engine_s" -v g="$gui_s" -v er="$engine_run" -v gr="$gui_run" \
        -v ek="$engine_kb" -v gk="$gui_kb" -v t="$name" \
        'BEGIN { printf "%-10s %8.3f %8.3f %8.3f %8.2f %8.2f %12.2f %10.1f %10.1f",
                 t, m, e, g, e / m, gr / er, g / e, ek / 1024, gk / 1024 }')
    verdict=$(awk -v m="$mawk_s" -v e="$engine_s" -v er="$engine_run" -v gr="$gui_run" -v ek="$engine_kb" \
        -v gk="$gui_kb" -v l="$limit" \
        'BEGIN { bad = ""
                 if (l != "-" && e / m > l) bad = bad " engine/mawk>" l
                 if (gr / er > 1.3) bad = bad " gui/engine>1.3"
                 if (ek >= 65536 || gk >= 65536) bad = bad " memory>=64MB"
                 print (bad == "" ? "ok" : "FAIL" bad) }')
    echo "$line  $verdict"
    case $verdict in ok) ;; *) fail=1 ;; esac
    rm -f "$host.cap"
done
exit $fail
