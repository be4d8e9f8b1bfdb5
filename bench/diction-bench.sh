#!/usr/bin/env bash
# The diction list on a generated text, timed in one run against the shell's word-frequency pipeline
#   tr -cs A-Za-z '\n' | tr A-Z a-z | sort | uniq -c | sort -rn
# over the same file (goal: at most 1x, peak memory under 200 MB).
#   bench/diction-bench.sh [BUILD_DIR] [MEGABYTES] [RUNS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
megabytes=${2:-100}
runs=${3:-3}
bench=$build/bench/quillbrook-bench
[ -x "$bench" ] || { echo "no $bench: build the quillbrook-bench target first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/bench/measure.sh"
input=$work/TEXT.TXT

# Prose-like lines over a vocabulary of 60,000 made-up words (a few very common), with record labels,
# punctuation and doubled hyphens, CR LF ends.
awk -v bytes=$((megabytes * 1000000)) 'BEGIN {
    srand(7);
    for (i = 1; i <= 60000; i++) {
        w = ""; n = 3 + int(rand() * 8);
        for (j = 0; j < n; j++) w = w sprintf("%c", 97 + int(rand() * 26));
        vocab[i] = (i % 7 == 0) ? toupper(substr(w, 1, 1)) substr(w, 2) : w;
    }
    total = 0; rec = 0;
    while (total < bytes) {
        if (rand() < 0.02) { line = "Record - " (++rec); }
        else {
            line = "";
            for (k = 0; k < 12; k++) {
                r = rand();
                idx = (r < 0.5) ? 1 + int(rand() * 100) : 1 + int(rand() * 60000);
                sep = (k % 5 == 4) ? ", " : (k % 9 == 8) ? "--" : " ";
                line = line vocab[idx] sep;
            }
            line = line "end.";
        }
        printf "%s\r\n", line; total += length(line) + 2;
    }
}' > "$input"
echo "input: $(stat -c %s "$input") bytes"

cd "$work"
pipeline() { tr -cs A-Za-z '\n' < "$input" | tr A-Z a-z | sort | uniq -c | sort -rn > "$work/pipe.out"; }
dictionlist() { "$bench" run diction "$input" > /dev/null; }
export -f pipeline dictionlist
export input work bench
read -r base_s base_kb < <(measure bash -c pipeline)
read -r dic_s dic_kb < <(measure bash -c dictionlist)
echo "pipeline:  ${base_s} s"
echo "diction:   ${dic_s} s, peak ${dic_kb} KB ($(awk -v k="$dic_kb" 'BEGIN { printf "%.0f", k / 1024 }') MB)"
awk -v a="$dic_s" -v b="$base_s" 'BEGIN { printf "ratio diction/pipeline: %.2f (goal: at most 1)\n", a / b }'
