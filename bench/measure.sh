# Shared by the bench scripts (sourced, bash). Uses $runs (how many times) and $work (a scratch folder).

# Runs a command RUNS times; prints "best_seconds max_rss_kb" (the best wall time, the largest peak).
measure() {
    local best="" rss=0 start end secs kb
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        /usr/bin/time -v -o "$work/time.txt" "$@"
        end=$(date +%s%N)
        secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
        kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt")
        if [ -z "$best" ] || awk -v a="$secs" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$secs; fi
        [ "$kb" -gt "$rss" ] && rss=$kb
    done
    echo "$best $rss"
}
