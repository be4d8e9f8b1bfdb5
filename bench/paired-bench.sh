#!/usr/bin/env bash
# Query, rank, sort and the start of a one-line filter run, each against its baseline command, as medians of
# paired runs: every round runs the baseline and then each build given, in turn, so that a busy machine
# slows them alike. Give two builds to compare a change with the commit before it.
#   bench/paired-bench.sh BUILD_DIR [BUILD_DIR ...]
# Environment: RECORDS (default 100000, about 100 MB), ROUNDS (default 9), PARTS (default
# "query,rank,sort,start").
#   query  `run query` with three terms against `grep -c -E 'a|b|c' FILE > OUT`
#   rank   `run rank` with the same three terms against the same grep
#   sort   `run sort` on the AU- tag against `grep '^Record - ' FILE | sort > OUT`
#   start  `run dialog-all` on a one-line capture against `quillbrook-bench-engine run no-such-tool` (the
#          libraries loaded, nothing run); 10 runs a round, their sum timed
# Baselines run in the C locale. Prints, for each part, the median seconds of each command and the ratio of
# each build's median to the baseline's.
set -euo pipefail

source "$(dirname "$0")/bench-builds.sh"
read_builds "$@"
records=${RECORDS:-100000}
rounds=${ROUNDS:-9}
parts=${PARTS:-query,rank,sort,start}
export LC_ALL=C

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/BIG.PRO
bash "$(dirname "$0")/make-record-file.sh" "$records" > "$input"
printf 'Record - 1\r\n' > "$work/one.txt" # a one-line capture
(cd "$work" && "${builds[0]}/bench/quillbrook-bench" run index "$input" > /dev/null)
cat "$input" > /dev/null # a warm page cache for every command
echo "input: $(stat -c %s "$input") bytes, $records records; $rounds rounds"

# Seconds one command takes (wall time), run in the scratch folder.
seconds() {
    local start end
    start=$(date +%s%N)
    (cd "$work" && "$@") > /dev/null 2>&1 || [[ "$1" == *_start ]] ||
        { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

baseline_query() { grep -c -E 'gamma|journal|citation' "$input" > "$work/grep.out"; }
baseline_sort() { grep '^Record - ' "$input" | sort > "$work/sort.out"; }
baseline_start() { for _ in 1 2 3 4 5 6 7 8 9 10; do "${builds[0]}/bench/quillbrook-bench-engine" run no-such-tool; done; }
# A run refuses to write over an earlier output, so each run first removes what the last one wrote.
tool_query() { rm -f BIG.QRY && "$1/bench/quillbrook-bench" run query --nest1 'gamma,journal,citation' "$input"; }
tool_rank() { rm -f BIG.RNK BIG.TBL && "$1/bench/quillbrook-bench" run rank --term 'gamma=3' --term 'journal=2' --term 'citation=1' "$input"; }
tool_sort() { rm -f BIG.SRT && "$1/bench/quillbrook-bench" run sort --tag 'AU-' "$input"; }
tool_start() { for _ in 1 2 3 4 5 6 7 8 9 10; do "$1/bench/quillbrook-bench-engine" run dialog-all one.txt; done; }

for part in query rank sort start; do
    want "$part" || continue
    case $part in
        query | rank) base=baseline_query ;;
        *) base=baseline_$part ;;
    esac
    : > "$work/t.base"
    for i in "${!builds[@]}"; do : > "$work/t.$i"; done
    for _ in $(seq "$rounds"); do
        seconds "$base" >> "$work/t.base"
        for i in "${!builds[@]}"; do seconds "tool_$part" "${builds[$i]}" >> "$work/t.$i"; done
    done
    b=$(median < "$work/t.base")
    line="$part: baseline $b s"
    for i in "${!builds[@]}"; do
        m=$(median < "$work/t.$i")
        line+=$(awk -v m="$m" -v b="$b" -v n="$((i + 1))" 'BEGIN { printf "; build %d %s s = %.2fx", n, m, m / b }')
    done
    echo "$line"
done
