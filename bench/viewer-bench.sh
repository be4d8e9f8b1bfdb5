#!/usr/bin/env bash
# The file viewer on a generated capture, in one run against wc -l and grep -c on the same file.
#   bench/viewer-bench.sh [BUILD_DIR] [SIZE_MB] [RUNS]
# SIZE_MB 1024 and 4096 are the multi-GB checks; the files go to a scratch folder under TMPDIR (SIZE_MB
# and EMPTY_MB on disk) and are removed at the end. EMPTY_MB (default 256) sizes the file of empty lines.
# Prints, best of RUNS:
#   - indexing the whole file as the display does (`run view`) against `wc -l` (goal: at most 10x);
#   - through DoCommand offscreen (`run --gui view`): the first screen painted (goal: under 0.3 s), the
#     whole file indexed, and a Find of a text that is not in the file, in ASCII and with
#     letters beyond it, against `grep -c` of the ASCII one (goal: at most 3x);
#   - Ctrl+End pressed as soon as the first screen is there: the time to the last screen, and the longest
#     the event loop waited meanwhile (worst of RUNS; goal: under 0.1 s, the window never frozen);
#   - the viewer's peak memory on the big file less its peak on a one-line file (goal: under 100 MB), and
#     the index's: `run view` on the capture and on a file of EMPTY_MB of empty lines, each less `run view`
#     on a one-line file (goal: a small fraction of the file).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
size_mb=${2:-200}
empty_mb=${EMPTY_MB:-256}
runs=${3:-5}
bench=$build/bench/quillbrook-bench
gen=$build/bench/gen-captures
[ -x "$bench" ] && [ -x "$gen" ] || { echo "no $bench or $gen: build them first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/big.cap
"$gen" dialog "$size_mb" "$input"
printf 'one line\r\n' > "$work/tiny.txt"
head -c "$((empty_mb << 20))" /dev/zero | tr '\0' '\n' > "$work/empty-lines.txt"
bytes=$(stat -c %s "$input")
cat "$input" > /dev/null # every command starts from a warm page cache

source "$(dirname "$0")/measure.sh"

run_wc() { wc -l "$input" > "$work/wc.txt"; }
run_grep() { grep -c QqZzNotThere "$input" > "$work/grep.txt" || true; }
run_view() { (cd "$work" && "$bench" run view "$input" > "$work/view.txt"); }
run_view_empty() { (cd "$work" && "$bench" run view "$work/empty-lines.txt" > /dev/null); }
run_view_tiny() { (cd "$work" && "$bench" run view "$work/tiny.txt" > /dev/null); }
export -f run_wc run_grep run_view run_view_empty run_view_tiny
export input work bench

echo "input: $input ($bytes bytes)"
read -r wc_s wc_kb < <(measure bash -c run_wc)
read -r grep_s grep_kb < <(measure bash -c run_grep)
read -r view_s view_kb < <(measure bash -c run_view)
read -r _ empty_kb < <(measure bash -c run_view_empty)
read -r _ tiny_view_kb < <(measure bash -c run_view_tiny)
echo "runner: $(cat "$work/view.txt")"
echo "wc -l: $(cat "$work/wc.txt")"
printf 'wc -l     %8.3f s  peak %7d KB\n' "$wc_s" "$wc_kb"
printf 'grep -c   %8.3f s  peak %7d KB\n' "$grep_s" "$grep_kb"
printf 'view      %8.3f s  peak %7d KB\n' "$view_s" "$view_kb"
awk -v v="$view_s" -v w="$wc_s" 'BEGIN { printf "ratio index/wc -l = %.2f (goal <= 10)\n", v / w }'
awk -v c="$view_kb" -v e="$empty_kb" -v t="$tiny_view_kb" -v mb="$empty_mb" \
    'BEGIN { printf "index memory: %.1f MB on the capture, %.1f MB on %d MB of empty lines\n", (c - t) / 1024, (e - t) / 1024, mb }'

# Through the window, offscreen: the best of each figure over RUNS openings, and the peak memory.
best_first="" best_indexed="" best_search="" best_utf8="" best_end="" worst_wait=0 gui_kb=0
for _ in $(seq "$runs"); do
    (cd "$work" && QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$work/time.txt" \
        "$bench" run --gui view "$input" > "$work/gui.txt")
    line=$(grep '^view first_ms' "$work/gui.txt")
    first=$(sed 's/.*first_ms=\([0-9.]*\).*/\1/' <<< "$line")
    indexed=$(sed 's/.*indexed_ms=\([0-9.]*\).*/\1/' <<< "$line")
    search=$(sed 's/.* search_ms=\([0-9.]*\).*/\1/' <<< "$line")
    utf8=$(sed 's/.*utf8_search_ms=\([0-9.]*\).*/\1/' <<< "$line")
    end=$(sed 's/.* end_ms=\([0-9.]*\).*/\1/' <<< "$line")
    wait=$(sed 's/.*end_longest_wait_ms=\([0-9.]*\).*/\1/' <<< "$line")
    kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt")
    better() { [ -z "$2" ] || awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
    better "$first" "$best_first" && best_first=$first
    better "$indexed" "$best_indexed" && best_indexed=$indexed
    better "$search" "$best_search" && best_search=$search
    better "$utf8" "$best_utf8" && best_utf8=$utf8
    better "$end" "$best_end" && best_end=$end
    better "$worst_wait" "$wait" && worst_wait=$wait
    [ "$kb" -gt "$gui_kb" ] && gui_kb=$kb
done
(cd "$work" && QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$work/time.txt" \
    "$bench" run --gui view "$work/tiny.txt" > /dev/null)
tiny_kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt")
grep '^view ' "$work/gui.txt" | tail -1
printf 'viewer: first screen %.3f s (goal < 0.3 s); whole file indexed %.3f s\n' \
    "$(awk -v m="$best_first" 'BEGIN { print m / 1000 }')" "$(awk -v m="$best_indexed" 'BEGIN { print m / 1000 }')"
awk -v s="$best_search" -v g="$grep_s" \
    'BEGIN { printf "find through the whole file %.3f s; ratio find/grep -c = %.2f (goal <= 3)\n", s / 1000, s / 1000 / g }'
awk -v s="$best_utf8" -v g="$grep_s" \
    'BEGIN { printf "find of a UTF-8 text %.3f s; ratio find/grep -c = %.2f (goal <= 3)\n", s / 1000, s / 1000 / g }'
awk -v e="$best_end" -v w="$worst_wait" \
    'BEGIN { printf "Ctrl+End at once: last screen in %.3f s; the event loop waited at most %.3f s (goal < 0.1 s)\n", e / 1000, w / 1000 }'
awk -v b="$gui_kb" -v t="$tiny_kb" \
    'BEGIN { printf "memory: peak %d KB, %d KB on a one-line file: grows by %.1f MB (goal < 100 MB)\n", b, t, (b - t) / 1024 }'
