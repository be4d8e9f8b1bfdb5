#!/usr/bin/env bash
# The readers of a record file (query, rank, sort, reorder, keep-write) on a filter's output and its index,
# through the runner and through the windows (`run --gui`), each against its baseline command, as medians of
# paired runs: every round runs the baseline and then each build given, in turn, so that a busy machine
# slows them alike. Give two builds to compare a change with the commit before it. Then, per build, the bytes
# each reader reads from the record file (read and pread64 calls, counted with strace) and the bytes it maps
# of it (mmap), as multiples of its size.
#   bench/readers-bench.sh BUILD_DIR [BUILD_DIR ...]
# Medians of the wall time and of the processor time (user and system).
# Environment: MEGABYTES (default 100, the generated STN capture; the record file comes out a little
# smaller), ROUNDS (default 7), PARTS (default "query,rank,sort,reorder,reorder200,keep,keep10,keep1"), SIDES (default
# "runner,windows,choice,unindexed,sifted"), STRACE (default 1; 0 skips the read counts), INSTRUCTIONS (default 0; 1 adds the
# instructions each reader runs through the runner, under valgrind).
#   query      `run query` with three terms against `grep -c -E 'a|b|c' FILE > OUT`
#   rank       `run rank` with the same three terms against the same grep
#   sort       `run sort` on the TI tag against `grep '^TI ' FILE | sort > OUT`
#   reorder    `run reorder` (the last record moved to position 2) against `grep -v QQQQ FILE > OUT`
#   reorder200 `run reorder` with 200 moves, from and to all over the file, against the same grep
#   keep       every record kept (not timed), then `run keep-write` against the same `grep -v QQQQ`
#   keep10     the same with every 10th record kept
#   keep1      the same with every 100th record kept
# Sides: runner, the engine runs given the record file; windows, the same through DoCommand and the real
# windows (`run --gui`), query, rank and sort choosing the filter's index (FILE.NDX), Write Order and Write
# Kept Records from the sifter opened on it (the moves made with Jump and Order); choice, query, rank and sort
# through the windows choosing the record file (FILE.PRO), which indexes it anew before the run; unindexed,
# query, rank, sort and reorder through the runner given the record file with no index beside it, which the
# run builds first (keep-write needs the index's marks); sifted, Write Order from the sifter opened on the
# record file with no index beside it, which its opening builds (reorder, reorder200). A build whose runner has no
# --gui run of a tool (before `--gui reorder` was added) cannot run that part through the windows: build the
# earlier program with this runner's bench/ContentBenchGui.cpp and bench/ContentToolArgs.h.
# Baselines run in the C locale. The record file is the STN filter's output of a capture from gen-captures,
# with the filter's own index (record 1 from its label).
set -euo pipefail

source "$(dirname "$0")/bench-builds.sh"
read_builds "$@"
megabytes=${MEGABYTES:-100}
rounds=${ROUNDS:-7}
parts=${PARTS:-query,rank,sort,reorder,reorder200,keep,keep10,keep1}
sides=${SIDES:-runner,windows,choice,unindexed,sifted}
export LC_ALL=C

gen=""
for b in "${builds[@]}"; do [ -x "$b/bench/gen-captures" ] && gen=$b/bench/gen-captures && break; done
[ -n "$gen" ] || { echo "no bench/gen-captures in any build: build the gen-captures target" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" stn "$megabytes" "$work/cap.txt" > /dev/null
(cd "$work" && "${builds[0]}/bench/quillbrook-bench" run stn cap.txt > /dev/null)
rm -f "$work/cap.txt"
input=$work/cap.PRO
index=$work/cap.NDX
[ -f "$input" ] && [ -f "$index" ] || { echo "the STN filter wrote no cap.PRO and cap.NDX" >&2; exit 1; }
bytes=$(stat -c %s "$input")
records=$(( $(stat -c %s "$index") / 277 ))
cp "$index" "$work/filter.NDX" # the filter's index, put back before every run
cat "$input" > /dev/null       # a warm page cache for every command
# 200 moves, from and to all over the file, as `--move FROM:TO` pairs.
moves=""
for k in $(seq 200); do moves+=" --move $(( k * 7919 % records + 1 )):$(( k * 104729 % records + 1 ))"; done
echo "input: $bytes bytes, $records records (the STN filter's output and index); $rounds rounds"

# Seconds one command takes, run in the scratch folder: its wall time, and the processor time (user and
# system) of it and its children, which a busy machine disturbs less.
seconds() {
    local start end cpu
    start=$(date +%s%N)
    (cd "$work" && /usr/bin/time -f '%U %S' -o "$work/cpu.txt" bash -c '"$@"' run "$@") > /dev/null 2>&1 ||
        { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    cpu=$(awk '{ printf "%.4f", $1 + $2 }' "$work/cpu.txt")
    awk -v a="$start" -v b="$end" -v c="$cpu" 'BEGIN { printf "%.4f %s\n", (b - a) / 1e9, c }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

baseline_query() { grep -c -E 'patients|cardiac|synthesis' "$input" > "$work/grep.out" || true; }
baseline_sort() { grep '^TI ' "$input" | sort > "$work/sort.out"; }
baseline_copy() { grep -v QQQQ "$input" > "$work/copy.out"; }
# What each run needs in place first (not timed): the filter's index (none on the sides whose run builds it),
# no earlier output, and the last run's output written back to the disk, so that its writeback does not slow
# the next command.
ready() {
    cp "$work/filter.NDX" "$index" && rm -f "$work"/cap.{QRY,RNK,TBL,SRT,ORD} "$work/KEPT.kep" &&
        { [ "${UNINDEXED:-}" != 1 ] || rm -f "$index"; } && sync
}
# ready_keep BUILD PART: every record marked for keep (keep), every 10th (keep10) or every 100th (keep1).
ready_keep() {
    local numbers=()
    case $2 in
        keep10) mapfile -t numbers < <(seq 1 10 "$records") ;;
        keep1) mapfile -t numbers < <(seq 1 100 "$records") ;;
    esac
    ready && (cd "$work" && "$1/bench/quillbrook-bench" run keep-mark cap.NDX KEPT.kep "${numbers[@]}" > /dev/null)
}
# tool_PART BUILD [--gui]: the run of PART by BUILD's runner, through the windows with --gui, where query,
# rank and sort choose the index (the record file when CHOOSE is pro).
given() { [ "${1:-}" = --gui ] && [ "${CHOOSE:-}" != pro ] && echo "$index" || echo "$input"; }
tool_query() { "$1/bench/quillbrook-bench" run ${2:-} query --nest1 'patients,cardiac,synthesis' "$(given "${2:-}")"; }
tool_rank() {
    "$1/bench/quillbrook-bench" run ${2:-} rank --term 'patients=3' --term 'cardiac=2' --term 'synthesis=1' \
        "$(given "${2:-}")"
}
tool_sort() { "$1/bench/quillbrook-bench" run ${2:-} sort --tag 'TI' "$(given "${2:-}")"; }
tool_reorder() { "$1/bench/quillbrook-bench" run ${2:-} reorder --move "$records:2" "$input"; }
tool_reorder200() { "$1/bench/quillbrook-bench" run ${2:-} reorder $moves "$input"; }
tool_keep() { "$1/bench/quillbrook-bench" run ${2:-} keep-write "$input"; }
tool_keep10() { tool_keep "$@"; }
tool_keep1() { tool_keep "$@"; }

export input index work records moves
export -f baseline_query baseline_sort baseline_copy given tool_query tool_rank tool_sort tool_reorder \
    tool_reorder200 tool_keep tool_keep10 tool_keep1
all_parts="query rank sort reorder reorder200 keep keep10 keep1"
# The sides asked for, each as the runner's option ("" or --gui) and its name.
side_names=()
side_flags=()
[[ ",$sides," == *",runner,"* ]] && side_names+=(runner) && side_flags+=("")
[[ ",$sides," == *",windows,"* ]] && side_names+=(windows) && side_flags+=(--gui)
[[ ",$sides," == *",choice,"* ]] && side_names+=(choice) && side_flags+=(--gui)
[[ ",$sides," == *",unindexed,"* ]] && side_names+=(unindexed) && side_flags+=("")
[[ ",$sides," == *",sifted,"* ]] && side_names+=(sifted) && side_flags+=(--gui)
# What a side runs: every part, but for choice only the tools that choose a file, for unindexed those that
# build the index they read, for sifted Write Order.
on_side() {
    export CHOOSE="" UNINDEXED=""
    case $1 in
        choice)
            CHOOSE=pro
            [[ $2 == query || $2 == rank || $2 == sort ]]
            ;;
        unindexed)
            UNINDEXED=1
            [[ $2 != keep* ]]
            ;;
        sifted)
            UNINDEXED=1
            [[ $2 == reorder* ]]
            ;;
    esac
}

for s in "${!side_names[@]}"; do
    flag=${side_flags[$s]}
    for part in $all_parts; do
        want "$part" || continue
        on_side "${side_names[$s]}" "$part" || continue
        case $part in
            query | rank) base=baseline_query ;;
            sort) base=baseline_sort ;;
            *) base=baseline_copy ;;
        esac
        : > "$work/t.base"
        for i in "${!builds[@]}"; do : > "$work/t.$i"; done
        for _ in $(seq "$rounds"); do
            sync
            seconds "$base" >> "$work/t.base"
            for i in "${!builds[@]}"; do
                if [[ $part == keep* ]]; then ready_keep "${builds[$i]}" "$part"; else ready; fi
                seconds "tool_$part" "${builds[$i]}" $flag >> "$work/t.$i"
            done
        done
        for column in 1 2; do
            b=$(cut -d' ' -f$column "$work/t.base" | median)
            [ $column = 1 ] && kind=wall || kind=cpu
            line="$part (${side_names[$s]}): $kind, baseline $b s"
            for i in "${!builds[@]}"; do
                m=$(cut -d' ' -f$column "$work/t.$i" | median)
                line+=$(awk -v m="$m" -v b="$b" -v n="$((i + 1))" 'BEGIN { printf "; build %d %s s = %.2fx", n, m, m / b }')
            done
            echo "$line"
        done
    done
done

# Instructions each reader runs through the runner (valgrind's callgrind), a count a busy machine does not
# disturb: for a comparison of builds that differ by a few percent. Slow: use a smaller MEGABYTES.
if [ "${INSTRUCTIONS:-0}" = 1 ]; then
    on_side runner # given the filter's index
    command -v valgrind > /dev/null || { echo "no valgrind: the instruction counts are left out" >&2; exit 1; }
    for part in $all_parts; do
        want "$part" || continue
        line="$part instructions:"
        for i in "${!builds[@]}"; do
            if [[ $part == keep* ]]; then ready_keep "${builds[$i]}" "$part"; else ready; fi
            count=$(cd "$work" && valgrind --tool=callgrind --trace-children=yes --callgrind-out-file=/dev/null \
                bash -c "$(declare -f given "tool_$part"); tool_$part ${builds[$i]}" 2>&1 > /dev/null |
                awk '/Collected/ { n += $NF } END { print n + 0 }')
            line+=" build $((i + 1)) $count;"
        done
        echo "$line"
    done
fi

[ "${STRACE:-1}" = 1 ] || exit 0
command -v strace > /dev/null || { echo "no strace: the read counts are left out" >&2; exit 0; }
# Bytes read from the record file by read and pread64 calls and mapped by mmap (descriptors shown by path),
# over its size.
for s in "${!side_names[@]}"; do
    flag=${side_flags[$s]}
    for part in $all_parts; do
        want "$part" || continue
        on_side "${side_names[$s]}" "$part" || continue
        line="$part (${side_names[$s]}) reads of cap.PRO:"
        for i in "${!builds[@]}"; do
            if [[ $part == keep* ]]; then ready_keep "${builds[$i]}" "$part"; else ready; fi
            (cd "$work" && strace -f -y -e trace=read,pread64,mmap -o "$work/strace.txt" \
                bash -c "$(declare -f given "tool_$part"); tool_$part ${builds[$i]} $flag" > /dev/null 2>&1) ||
                { echo "failed under strace: $part (${side_names[$s]})" >&2; exit 1; }
            read_bytes=$(awk '/^[0-9]+ +(read|pread64)\([0-9]+<[^>]*cap\.PRO>/ { n = $NF; if (n > 0) s += n } END { print s + 0 }' \
                "$work/strace.txt")
            mapped_bytes=$(awk '/^[0-9]+ +mmap\(.*cap\.PRO>/ { split($0, a, ", "); s += a[2] } END { print s + 0 }' \
                "$work/strace.txt")
            line+=$(awk -v r="$read_bytes" -v m="$mapped_bytes" -v b="$bytes" -v n="$((i + 1))" \
                'BEGIN { printf " build %d read %.2fx (%d bytes), mapped %.2fx;", n, r / b, r, m / b }')
        done
        echo "$line"
    done
done
