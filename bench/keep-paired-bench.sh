#!/usr/bin/env bash
# Write Kept Records' writer (`run keep-write`) on a record file made by the STN filter from a synthetic
# capture, for each share of records kept and each way a keep file takes its records, in each build given,
# as medians of paired runs: every round runs each build in turn, so that a busy machine slows them alike.
# Give two builds to compare a change with the build before it.
#   bench/keep-paired-bench.sh BUILD_DIR [BUILD_DIR ...]
# Environment: MEGABYTES (default 100), ROUNDS (default 5), SHARES (default "1,10,100": percent of the
# records kept, every 100/SHARE-th record), WAYS (default "rename,inplace").
#   rename   the keep file is new: its records are written beside it and take its name
#   inplace  the keep file has a second name, so its records are appended to it at the commit
# Prints, for each share and way, the median seconds of each build and each build's ratio to the first.
set -euo pipefail

source "$(dirname "$0")/bench-builds.sh"
read_builds "$@"
mb=${MEGABYTES:-100}
rounds=${ROUNDS:-5}
shares=${SHARES:-1,10,100}
ways=${WAYS:-rename,inplace}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=${builds[0]}
cmake --build "$first" --target gen-captures > /dev/null
"$first/bench/gen-captures" stn "$mb" "$work/S.LOG"
(cd "$work" && "$first/bench/quillbrook-bench" run stn S.LOG > /dev/null)
records=$(grep -c '^Record - ' "$work/S.PRO" || true)
cp "$work/S.NDX" "$work/clean.NDX"
echo "input: $(stat -c %s "$work/S.PRO") bytes, $records records, from the STN filter; $rounds rounds"

# The index marked for K.kep: every (100 / share)-th record.
marked() {
    local share=$1 step list=()
    step=$((100 / share))
    cp "$work/clean.NDX" "$work/S.NDX"
    if [ "$step" -gt 1 ]; then
        for ((n = 1; n <= records; n += step)); do list+=("$n"); done
    fi
    (cd "$work" && "$first/bench/quillbrook-bench" run keep-mark S.NDX K.kep "${list[@]}" > /dev/null)
    cp "$work/S.NDX" "$work/marked.$share.NDX"
}

# Seconds one keep-write takes (wall time), from the marked index and the keep file of the way.
seconds() {
    local build=$1 share=$2 way=$3 start end
    cp "$work/marked.$share.NDX" "$work/S.NDX"
    rm -f "$work/K.kep" "$work/K2.kep"
    if [ "$way" = inplace ]; then
        printf 'earlier\r\n' > "$work/K.kep"
        ln "$work/K.kep" "$work/K2.kep"
    fi
    sync
    start=$(date +%s%N)
    (cd "$work" && "$build/bench/quillbrook-bench" run keep-write S.PRO > /dev/null) ||
        { echo "failed: $build keep-write ($share%, $way)" >&2; exit 1; }
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

cat "$work/S.PRO" > /dev/null # a warm page cache for every run
for share in ${shares//,/ }; do
    marked "$share"
    for way in ${ways//,/ }; do
        for i in "${!builds[@]}"; do : > "$work/t.$i"; done
        for _ in $(seq "$rounds"); do
            for i in "${!builds[@]}"; do seconds "${builds[$i]}" "$share" "$way" >> "$work/t.$i"; done
        done
        base=$(median < "$work/t.0")
        line="keep-write $share% kept, $way: build 1 $base s"
        for i in "${!builds[@]}"; do
            [ "$i" -eq 0 ] && continue
            m=$(median < "$work/t.$i")
            line+=$(awk -v m="$m" -v b="$base" -v n="$((i + 1))" 'BEGIN { printf "; build %d %s s = %.2fx", n, m, m / b }')
        done
        echo "$line"
    done
done
