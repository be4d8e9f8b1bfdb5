#!/usr/bin/env bash
# The record index builder, the sifter and its keep-file writer on a generated record file, each timed in
# one run against a grep over the same file.
#   bench/content-bench.sh [BUILD_DIR] [RECORDS] [RUNS] [PARTS]
# PARTS (default "index,sift,keep") picks what runs:
#   index  wall time and peak memory of `grep -c '^Record - '` and of `quillbrook-bench run index` (best of
#          RUNS) with their ratio (goal: at most 15);
#   sift   the sifter opened through DoCommand offscreen: opening with the index built and the first record
#          shown (goal: at most 1.5 s), moving to the next record (goal: under 5 ms) and the exit with nothing
#          kept (goal: under 50 ms);
#   query  `run query` with three terms (the index built beforehand) against `grep -c -E 'a|b|c'` (best of
#          RUNS; goal: at most 3x), the hits checked against grep's count of records holding a term;
#   rank   `run rank` with three terms against the same grep (goal: at most 5x);
#   sort   `run sort` on the AU- tag against GNU sort of the tagged lines, `grep '^AU- ' | LC_ALL=C sort`
#          (goal: at most 3x), the sorted file checked to hold every record once;
#   keep   every record kept, then Write Kept Records' writer (`run keep-write`) against the line-by-line copy
#          `grep -v QQQQ FILE > OUT` (best of RUNS; goal: at most 3x), the keep file checked against the
#          record file, the same write onto an earlier keep file as large as the record file, and the same
#          write through DoCommand (1607) with frmWriting;
#   reorder  Write Order's writer (`run reorder`, the last record moved to position 2) against the same
#          `grep -v QQQQ FILE > OUT` (best of RUNS; goal: at most 3x), the reordered file checked by its size.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
records=${2:-100000}
runs=${3:-3}
parts=${4:-index,sift,keep,query,rank,sort}
want() { [[ ",$parts," == *",$1,"* ]]; }
bench=$build/bench/quillbrook-bench
[ -x "$bench" ] || { echo "no $bench: build the quillbrook-bench target first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/BIG.PRO

bash "$(dirname "$0")/make-record-file.sh" "$records" > "$input"

bytes=$(stat -c %s "$input")
cat "$input" > /dev/null # every command starts from a warm page cache

source "$(dirname "$0")/measure.sh"

run_grep() { grep -c '^Record - ' "$input" > "$work/grep.txt"; }
run_index() { (cd "$work" && "$bench" run index "$input" > "$work/index.txt"); }
export -f run_grep run_index
export input work bench

echo "input: $input ($bytes bytes)"
if want index; then
read -r grep_s grep_kb < <(measure bash -c run_grep)
read -r index_s index_kb < <(measure bash -c run_index)

echo "labels: $(cat "$work/grep.txt")"
echo "runner: $(cat "$work/index.txt")"
# The index is checked independently: one 277-byte entry per label.
[ "$(stat -c %s "$work/BIG.NDX")" = "$(( $(cat "$work/grep.txt") * 277 ))" ] ||
    { echo "the index does not hold one entry per label" >&2; exit 1; }
printf 'grep -c   %8.3f s  peak %7d KB\n' "$grep_s" "$grep_kb"
printf 'index     %8.3f s  peak %7d KB\n' "$index_s" "$index_kb"
awk -v i="$index_s" -v g="$grep_s" 'BEGIN { printf "ratio index/grep = %.2f (goal <= 15)\n", i / g }'
fi

if want sift; then
# The sifter, offscreen, best of RUNS openings.
best=""
for _ in $(seq "$runs"); do
    rm -f "$work/BIG.NDX" "$work/BIG.WRK"
    line=$(cd "$work" && QT_QPA_PLATFORM=offscreen "$bench" run --gui index "$input" | grep '^sift ')
    open_ms=$(sed 's/.*open_ms=\([0-9.]*\).*/\1/' <<< "$line")
    if [ -z "$best" ] || awk -v a="$open_ms" -v b="$best_open" 'BEGIN { exit !(a < b) }'; then
        best=$line
        best_open=$open_ms
    fi
done
echo "$best"
awk -v line="$best" 'BEGIN {
    n = split(line, f, /[ =]/);
    for (i = 2; i < n; i += 2) v[f[i]] = f[i + 1];
    printf "sifter: open %.3f s (goal <= 1.5 s); next %.3f ms average, %.3f ms at the 95th percentile, " \
           "%.3f ms worst (goal < 5 ms); exit %.1f ms (goal < 50 ms)\n", v["open_ms"] / 1000, v["next_avg_ms"],
           v["next_p95_ms"], v["next_max_ms"], v["exit_ms"]
}'
fi

if want keep; then
# Every record kept for one keep file; each timed write starts from a marked index and no keep file.
(cd "$work" && "$bench" run index "$input" > /dev/null)
mark() { (cd "$work" && rm -f KEPT.kep && "$bench" run keep-mark BIG.NDX KEPT.kep > /dev/null); }
run_copy() { grep -v QQQQ "$input" > "$work/copy.txt"; }
run_keep() { (cd "$work" && "$bench" run keep-write "$input" > "$work/keep.txt"); }
export -f run_copy run_keep
read -r copy_s copy_kb < <(measure bash -c run_copy)
keep_s=""
keep_kb=0
for _ in $(seq "$runs"); do
    mark
    read -r s kb < <(runs=1 measure bash -c run_keep)
    if [ -z "$keep_s" ] || awk -v a="$s" -v b="$keep_s" 'BEGIN { exit !(a < b) }'; then keep_s=$s; fi
    [ "$kb" -gt "$keep_kb" ] && keep_kb=$kb
done
echo "runner: $(cat "$work/keep.txt")"
# Every record kept, record 1 with its empty line after it: the keep file is the record file again.
cmp -s "$input" "$work/KEPT.kep" || { echo "the keep file is not the record file's records" >&2; exit 1; }
printf 'grep -v   %8.3f s  peak %7d KB\n' "$copy_s" "$copy_kb"
printf 'keep      %8.3f s  peak %7d KB\n' "$keep_s" "$keep_kb"
awk -v k="$keep_s" -v g="$copy_s" 'BEGIN { printf "ratio keep-write/grep -v = %.2f (goal <= 3)\n", k / g }'

# The same write onto an earlier keep file as large as the record file, whose content the write copies
# into the new keep file before the records follow.
onto_s=""
for _ in $(seq "$runs"); do
    mark
    cp "$input" "$work/KEPT.kep"
    read -r s kb < <(runs=1 measure bash -c run_keep)
    if [ -z "$onto_s" ] || awk -v a="$s" -v b="$onto_s" 'BEGIN { exit !(a < b) }'; then onto_s=$s; fi
done
cmp -s <(cat "$input" "$input") "$work/KEPT.kep" ||
    { echo "the keep file is not its earlier content and the records" >&2; exit 1; }
printf 'keep onto %8.3f s  (an earlier keep file of %d bytes)\n' "$onto_s" "$bytes"
awk -v k="$onto_s" -v g="$copy_s" 'BEGIN { printf "ratio keep-write onto it/grep -v = %.2f\n", k / g }'

mark
rm -f "$work/BIG.WRK"
line=$(cd "$work" && QT_QPA_PLATFORM=offscreen "$bench" run --gui keep-write "$input" | grep '^keep ')
cmp -s "$input" "$work/KEPT.kep" || { echo "the keep file is not the record file's records" >&2; exit 1; }
echo "Write Kept Records through DoCommand: ${line#keep }"
fi

# Query, rank and sort read the record file through its index, built here once and reused by the runner.
if want query || want rank || want sort; then
    (cd "$work" && "$bench" run index "$input" > /dev/null)
    run_grep3() { grep -c -E 'gamma|journal|citation' "$input" > "$work/grep3.txt"; }
    export -f run_grep3
    read -r grep3_s grep3_kb < <(measure bash -c run_grep3)
    printf 'grep -c -E %8.3f s  peak %7d KB\n' "$grep3_s" "$grep3_kb"
fi

if want query; then
    run_query() {
        rm -f "$work/BIG.QRY"
        (cd "$work" && "$bench" run query --nest1 'gamma,journal,citation' "$input" > "$work/query.txt")
    }
    export -f run_query
    read -r query_s query_kb < <(measure bash -c run_query)
    echo "runner: $(cat "$work/query.txt")"
    # Every hit is a record holding a term as a word; the generated words stand alone, so grep counts them too.
    hits=$(grep -c '^Record - ' "$work/BIG.QRY")
    want_hits=$(awk '/^Record - / { if (hit) n++; hit = 0; next } /(^|[ ,.;])(gamma|journal|citation)([ ,.;]|\r|$)/ { hit = 1 }
                     END { if (hit) n++; print n + 0 }' "$input")
    [ "$hits" = "$want_hits" ] || { echo "query: $hits hits, $want_hits records hold a term" >&2; exit 1; }
    printf 'query     %8.3f s  peak %7d KB\n' "$query_s" "$query_kb"
    awk -v q="$query_s" -v g="$grep3_s" 'BEGIN { printf "ratio query/grep -c -E = %.2f (goal <= 3)\n", q / g }'
fi

if want rank; then
    run_rank() {
        (cd "$work" && "$bench" run rank --term 'gamma=3' --term 'journal=2' --term 'citation*=1' "$input" \
            > "$work/rank.txt")
    }
    export -f run_rank
    read -r rank_s rank_kb < <(measure bash -c run_rank)
    echo "runner: $(cat "$work/rank.txt")"
    [ "$(grep -c '^Record - ' "$work/BIG.RNK")" = "$(grep -c '^Record - ' "$input")" ] ||
        { echo "the ranked file does not hold every record" >&2; exit 1; }
    printf 'rank      %8.3f s  peak %7d KB\n' "$rank_s" "$rank_kb"
    awk -v r="$rank_s" -v g="$grep3_s" 'BEGIN { printf "ratio rank/grep -c -E = %.2f (goal <= 5)\n", r / g }'
fi

if want sort; then
    run_gnusort() { grep '^AU- ' "$input" | LC_ALL=C sort > "$work/gnusort.txt"; }
    run_sort() { (cd "$work" && "$bench" run sort --tag 'AU-' "$input" > "$work/sort.txt"); }
    export -f run_gnusort run_sort
    read -r gnusort_s gnusort_kb < <(measure bash -c run_gnusort)
    read -r sort_s sort_kb < <(measure bash -c run_sort)
    echo "runner: $(cat "$work/sort.txt")"
    [ "$(grep -c '^Record - ' "$work/BIG.SRT")" = "$(grep -c '^Record - ' "$input")" ] ||
        { echo "the sorted file does not hold every record" >&2; exit 1; }
    # The tagged lines come out in key order (the keys here are the text after "AU-", trimmed).
    grep '^AU- ' "$work/BIG.SRT" | sed 's/^AU- *//; s/ *\r$//' > "$work/keys.txt"
    LC_ALL=C sort -c "$work/keys.txt" || { echo "the sorted file is out of key order" >&2; exit 1; }
    printf 'GNU sort  %8.3f s  peak %7d KB\n' "$gnusort_s" "$gnusort_kb"
    printf 'sort      %8.3f s  peak %7d KB\n' "$sort_s" "$sort_kb"
    awk -v s="$sort_s" -v g="$gnusort_s" 'BEGIN { printf "ratio sort/GNU sort = %.2f (goal <= 3)\n", s / g }'
fi

if want reorder; then
(cd "$work" && [ -f BIG.NDX ] || "$bench" run index "$input" > /dev/null)
run_copy() { grep -v QQQQ "$input" > "$work/copy.txt"; }
run_reorder() { (cd "$work" && "$bench" run reorder --move "$records:2" "$input" > "$work/reorder.txt"); }
export -f run_copy run_reorder
export records
read -r copy_s copy_kb < <(measure bash -c run_copy)
read -r reorder_s reorder_kb < <(measure bash -c run_reorder)
echo "runner: $(cat "$work/reorder.txt")"
# Every record once, in another order, with one more CR LF: the record file's size plus 2 bytes.
[ "$(stat -c %s "$work/BIG.ORD")" = "$((bytes + 2))" ] || { echo "the reordered file has the wrong size" >&2; exit 1; }
printf 'grep -v   %8.3f s  peak %7d KB\n' "$copy_s" "$copy_kb"
printf 'reorder   %8.3f s  peak %7d KB\n' "$reorder_s" "$reorder_kb"
awk -v k="$reorder_s" -v g="$copy_s" 'BEGIN { printf "ratio reorder/grep -v = %.2f (goal <= 3)\n", k / g }'
fi
