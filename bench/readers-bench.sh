#!/usr/bin/env bash
# The readers of a record file (query, rank, sort, reorder, keep-write) on a filter's output and its index,
# each against its baseline command, as medians of paired runs: every round runs the baseline and then each
# build given, in turn, so that a busy machine slows them alike. Give two builds to compare a change with the
# commit before it. Then, per build, the bytes each reader reads from the record file (read and pread64
# calls, counted with strace) as a multiple of its size.
#   bench/readers-bench.sh BUILD_DIR [BUILD_DIR ...]
# Environment: MEGABYTES (default 100, the generated STN capture; the record file comes out a little
# smaller), ROUNDS (default 7), PARTS (default "query,rank,sort,reorder,keep"), STRACE (default 1; 0 skips
# the read counts).
#   query    `run query` with three terms against `grep -c -E 'a|b|c' FILE > OUT`
#   rank     `run rank` with the same three terms against the same grep
#   sort     `run sort` on the TI tag against `grep '^TI ' FILE | sort > OUT`
#   reorder  `run reorder` (the last record moved to position 2) against `grep -v QQQQ FILE > OUT`
#   keep     every record kept (not timed), then `run keep-write` against the same `grep -v QQQQ`
# Baselines run in the C locale. The record file is the STN filter's output of a capture from gen-captures,
# with the filter's own index (record 1 from its label).
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [BUILD_DIR ...]" >&2; exit 2; }
builds=()
for b in "$@"; do
    b=$(cd "$b" && pwd)
    [ -x "$b/bench/quillbrook-bench" ] || { echo "no $b/bench/quillbrook-bench" >&2; exit 2; }
    builds+=("$b")
done
megabytes=${MEGABYTES:-100}
rounds=${ROUNDS:-7}
parts=${PARTS:-query,rank,sort,reorder,keep}
want() { [[ ",$parts," == *",$1,"* ]]; }
export LC_ALL=C

gen=${builds[-1]}/bench/gen-captures
[ -x "$gen" ] || { echo "no $gen: build the gen-captures target" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" stn "$megabytes" "$work/cap.txt" > /dev/null
(cd "$work" && "${builds[-1]}/bench/quillbrook-bench" run stn cap.txt > /dev/null)
rm -f "$work/cap.txt"
input=$work/cap.PRO
[ -f "$input" ] && [ -f "$work/cap.NDX" ] || { echo "the STN filter wrote no cap.PRO and cap.NDX" >&2; exit 1; }
bytes=$(stat -c %s "$input")
records=$(( $(stat -c %s "$work/cap.NDX") / 277 ))
cp "$work/cap.NDX" "$work/filter.NDX" # the filter's index, put back before every run
cat "$input" > /dev/null              # a warm page cache for every command
echo "input: $bytes bytes, $records records (the STN filter's output and index); $rounds rounds"

# Seconds one command takes (wall time), run in the scratch folder.
seconds() {
    local start end
    start=$(date +%s%N)
    (cd "$work" && "$@") > /dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

baseline_query() { grep -c -E 'patients|cardiac|synthesis' "$input" > "$work/grep.out" || true; }
baseline_sort() { grep '^TI ' "$input" | sort > "$work/sort.out"; }
baseline_copy() { grep -v QQQQ "$input" > "$work/copy.out"; }
# What each run needs in place first (not timed): the filter's index, no earlier output.
ready() { cp "$work/filter.NDX" "$work/cap.NDX" && rm -f "$work"/cap.{QRY,RNK,TBL,SRT,ORD} "$work/KEPT.kep"; }
ready_keep() { ready && (cd "$work" && "$1/bench/quillbrook-bench" run keep-mark cap.NDX KEPT.kep > /dev/null); }
tool_query() { "$1/bench/quillbrook-bench" run query --nest1 'patients,cardiac,synthesis' "$input"; }
tool_rank() { "$1/bench/quillbrook-bench" run rank --term 'patients=3' --term 'cardiac=2' --term 'synthesis=1' "$input"; }
tool_sort() { "$1/bench/quillbrook-bench" run sort --tag 'TI' "$input"; }
tool_reorder() { "$1/bench/quillbrook-bench" run reorder --move "$records:2" "$input"; }
tool_keep() { "$1/bench/quillbrook-bench" run keep-write "$input"; }

for part in query rank sort reorder keep; do
    want "$part" || continue
    case $part in
        query | rank) base=baseline_query ;;
        sort) base=baseline_sort ;;
        *) base=baseline_copy ;;
    esac
    : > "$work/t.base"
    for i in "${!builds[@]}"; do : > "$work/t.$i"; done
    for _ in $(seq "$rounds"); do
        seconds "$base" >> "$work/t.base"
        for i in "${!builds[@]}"; do
            if [ "$part" = keep ]; then ready_keep "${builds[$i]}"; else ready; fi
            seconds "tool_$part" "${builds[$i]}" >> "$work/t.$i"
        done
    done
    b=$(median < "$work/t.base")
    line="$part: baseline $b s"
    for i in "${!builds[@]}"; do
        m=$(median < "$work/t.$i")
        line+=$(awk -v m="$m" -v b="$b" -v n="$((i + 1))" 'BEGIN { printf "; build %d %s s = %.2fx", n, m, m / b }')
    done
    echo "$line"
done

[ "${STRACE:-1}" = 1 ] || exit 0
command -v strace > /dev/null || { echo "no strace: the read counts are left out" >&2; exit 0; }
# Bytes read from the record file by read and pread64 calls (descriptors shown by path), over its size.
for part in query rank sort reorder keep; do
    want "$part" || continue
    line="$part reads of cap.PRO:"
    for i in "${!builds[@]}"; do
        if [ "$part" = keep ]; then ready_keep "${builds[$i]}"; else ready; fi
        (cd "$work" && input=$input records=$records strace -f -y -e trace=read,pread64 -o "$work/strace.txt" \
            bash -c "$(declare -f "tool_$part"); tool_$part ${builds[$i]}" > /dev/null 2>&1) ||
            { echo "failed under strace: $part" >&2; exit 1; }
        read_bytes=$(awk '/^[0-9]+ +(read|pread64)\([0-9]+<[^>]*cap\.PRO>/ { n = $NF; if (n > 0) s += n } END { print s + 0 }' \
            "$work/strace.txt")
        line+=$(awk -v r="$read_bytes" -v b="$bytes" -v n="$((i + 1))" 'BEGIN { printf " build %d %.2fx (%d bytes);", n, r / b, r }')
    done
    echo "$line"
done
