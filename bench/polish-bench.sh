#!/usr/bin/env bash
# Renumber record labels on a generated record file, timed against sed on the same file in the same run.
#   bench/polish-bench.sh [BUILD_DIR] [SIZE_MB] [RUNS]
# Prints wall time and peak memory of each (best of RUNS) and the ratio renumber / sed; the goal is a
# ratio of at most 1 with renumber's peak memory under 64 MB.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
size_mb=${2:-100}
runs=${3:-3}
bench=$build/bench/quillbrook-bench
[ -x "$bench" ] || { echo "no $bench: build the quillbrook-bench target first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/records.PRO

# Record file generator: labels carrying old numbers out of order (some with text after the number,
# some written "Record -N"), TAGed fields of varied length, blank lines between records, CR LF ends.
awk -v limit=$((size_mb * 1048576)) 'BEGIN {
    srand(7);
    words = "alpha beta gamma delta epsilon record index filter query ranking sorting label online " \
            "database session capture retrieval citation journal abstract author title source";
    nw = split(words, w, " ");
    bytes = 0; n = 0;
    while (bytes < limit) {
        n++;
        old = (n * 7919) % 100000 + 1;
        if (n % 50 == 0) label = "Record -" old;
        else if (n % 17 == 0) label = "Record - " old " (kept)";
        else label = "Record - " old;
        out = label "\r\n\r\n";
        out = out sprintf("%d/5/%d\r\n", n, old);
        out = out "TI- " w[n % nw + 1] " " w[(n * 3) % nw + 1] " of the " w[(n * 5) % nw + 1] "|\r\n";
        out = out "AU- " w[(n * 7) % nw + 1] ", J.; " w[(n * 11) % nw + 1] ", K.||\r\n";
        lines = 3 + n % 6;
        for (i = 0; i < lines; i++) {
            s = "    ";
            len = 40 + (n * (i + 3)) % 35;
            while (length(s) < len) s = s w[int(rand() * nw) + 1] " ";
            out = out s "\r\n";
        }
        out = out "\r\n";
        printf "%s", out;
        bytes += length(out);
    }
}' > "$input"

bytes=$(stat -c %s "$input")
cat "$input" > /dev/null # both commands start from a warm page cache

source "$(dirname "$0")/measure.sh"

run_sed() { sed 's/^Record - [0-9]*/Record - N/' "$input" > "$work/sed.out"; }
run_renumber() {
    rm -f "$work/renum.out"
    "$bench" run renumber "$input" "$work/renum.out" > "$work/renum.txt"
}
export -f run_sed run_renumber
export input work bench

read -r sed_s sed_kb < <(measure bash -c run_sed)
read -r ren_s ren_kb < <(measure bash -c run_renumber)

echo "input: $input ($bytes bytes, $(grep -c '^Record -' "$input") labels)"
echo "runner: $(cat "$work/renum.txt")"
# The output is checked independently: labels 1, 2, 3 ... in order, and as many lines as the input.
awk '/^Record -/ { n++; if ($0 != "Record - " n "\r") bad++ } END { exit bad > 0 }' "$work/renum.out" ||
    { echo "renumbered labels are not 1, 2, 3 ..." >&2; exit 1; }
[ "$(wc -l < "$work/renum.out")" = "$(wc -l < "$input")" ] || { echo "line counts differ" >&2; exit 1; }
printf 'sed       %8.3f s  peak %7d KB\n' "$sed_s" "$sed_kb"
printf 'renumber  %8.3f s  peak %7d KB\n' "$ren_s" "$ren_kb"
awk -v r="$ren_s" -v s="$sed_s" -v kb="$ren_kb" 'BEGIN {
    printf "ratio renumber/sed = %.2f (goal <= 1.00); renumber peak %.1f MB (goal < 64 MB)\n", r / s, kb / 1024
}'
