#!/usr/bin/env bash
# The polish line tools on a generated record file, each timed against sed with one substitution on the
# same file in the same run.
#   bench/polish-bench.sh [BUILD_DIR] [SIZE_MB] [RUNS] [TOOLS...]
# Prints wall time and peak memory of each (best of RUNS) and the ratio tool / sed. Goals: at most 1 for
# renumber, delete, undelimit and replace, at most 1.5 for linebreaks, pagebreaks and divide; peak
# memory under 64 MB. TOOLS picks some of them (default: all).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
size_mb=${2:-100}
runs=${3:-3}
# The runner without windows: the engine runs are what is timed, without loading the widget libraries.
bench=$(cd "$build" && pwd)/bench/quillbrook-bench-engine
[ -x "$bench" ] || { echo "no $bench: build the quillbrook-bench-engine target first" >&2; exit 2; }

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
# Divide stops at 999 files: its input keeps every 250th label of the same text, so that it divides all of it.
awk '/^Record -/ { n++; if (n % 250 != 1) next } { print }' "$input" > "$work/divide.PRO"
cat "$input" "$work/divide.PRO" > /dev/null # every command starts from a warm page cache

source "$(dirname "$0")/measure.sh"

run_sed() { sed 's/^Record - [0-9]*/Record - N/' "$input" > "$work/sed.out"; }
run_tool() { # NAME ARGS...: the runner in $work/NAME, its summary in $work/NAME.txt
    local name=$1
    shift
    rm -rf "$work/$name" && mkdir "$work/$name" && cd "$work/$name"
    "$bench" run "$@" > "$work/$name.txt"
}
export -f run_sed run_tool
export input work bench

declare -A args=(
    [renumber]="renumber $input out"
    [delete]="delete $input out"
    [undelimit]="undelimit $input out"
    [replace]="replace --single ==record== $input out"
    [linebreaks]="linebreaks $input"
    [pagebreaks]="pagebreaks --per 5 $input"
    [divide]="divide $work/divide.PRO"
)
declare -A goal=([renumber]=1 [delete]=1 [undelimit]=1 [replace]=1 [linebreaks]=1.5 [pagebreaks]=1.5 [divide]=1.5)
shift $(($# < 3 ? $# : 3))
tools=("$@")
[ ${#tools[@]} -gt 0 ] || tools=(renumber delete undelimit replace linebreaks pagebreaks divide)

# The machine is shared: sed and the tool take turns, and each tool is compared with the best sed of
# its own turns.
best_of_turns() { # TOOL: prints "sed_s tool_s tool_peak_kb"
    local t=$1 sed_best="" tool_best="" peak=0 s kb
    for _ in $(seq "$runs"); do
        read -r s kb < <(runs=1 measure bash -c run_sed)
        if [ -z "$sed_best" ] || awk -v a="$s" -v b="$sed_best" 'BEGIN { exit !(a < b) }'; then sed_best=$s; fi
        read -r s kb < <(runs=1 measure bash -c "run_tool $t ${args[$t]}")
        if [ -z "$tool_best" ] || awk -v a="$s" -v b="$tool_best" 'BEGIN { exit !(a < b) }'; then tool_best=$s; fi
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    echo "$sed_best $tool_best $peak"
}

echo "input: $input ($bytes bytes, $(grep -c '^Record -' "$input") labels)"
failed=0
for t in "${tools[@]}"; do
    read -r sed_s s kb < <(best_of_turns "$t")
    echo "  runner: $(cat "$work/$t.txt")"
    awk -v t="$t" -v r="$s" -v s="$sed_s" -v kb="$kb" -v g="${goal[$t]}" 'BEGIN {
        ok = r / s <= g && kb < 65536
        printf "%-10s %7.3f s  sed %7.3f s  peak %6d KB  ratio %.2f (goal <= %.2f)%s\n", t, r, s, kb, r / s, g,
               ok ? "" : "  MISSED"
        exit !ok
    }' || failed=1
done

# The outputs are checked independently where a one-line check says something.
out=$work/renumber/out
if [ -f "$out" ]; then
    awk '/^Record -/ { n++; if ($0 != "Record - " n "\r") bad++ } END { exit bad > 0 }' "$out" ||
        { echo "renumbered labels are not 1, 2, 3 ..." >&2; exit 1; }
    [ "$(wc -l < "$out")" = "$(wc -l < "$input")" ] || { echo "renumber: line counts differ" >&2; exit 1; }
fi
out=$work/delete/out
if [ -f "$out" ] && grep -q '^Record -' "$out"; then echo "delete left a label" >&2; exit 1; fi
out=$work/undelimit/out
if [ -f "$out" ] && grep -q $'|\r$' "$out"; then echo "undelimit left a bar" >&2; exit 1; fi
out=$work/pagebreaks/records.BRK
if [ -f "$out" ]; then
    labels=$(grep -c 'Record - ' "$input")
    [ "$(grep -c $'^\f\r$' "$out")" = $(((labels - 1) / 5)) ] || { echo "pagebreaks: wrong number of breaks" >&2; exit 1; }
fi
out=$work/divide
if [ -d "$out" ]; then
    [ "$(ls "$out" | grep -c '^divide\.[0-9][0-9][0-9]$')" = "$(grep -c '^Record -' "$work/divide.PRO")" ] ||
        { echo "divide: not one file per record" >&2; exit 1; }
fi
exit $failed
