#!/usr/bin/env bash
# The runner's view and split tools, engine and --gui: summary lines, outputs byte for byte, and the
# windows' refusals (exit 4, title and text on stderr, nothing written).
#   runner-viewer.sh QUILLBROOK_BENCH
set -uo pipefail
bench=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
check() { # description, expected, actual
    if [ "$2" != "$3" ]; then
        echo "FAIL $1: expected [$2], got [$3]"
        fail=1
    fi
}
printf 'one\r\ntwo\nthree\rfour' > in.txt
: > empty.txt

out=$("$bench" run view in.txt); check "view exit" 0 $?
check "view lines" "view lines=4" "$(cut -d' ' -f1-2 <<< "$out")"

for mode in "" "--gui"; do
    rm -f a.txt b.txt
    "$bench" run $mode split in.txt 3 a.txt b.txt > /dev/null 2>&1; check "split $mode exit" 0 $?
    check "split $mode first" "$(printf 'one\r\ntwo\r\n' | od -c)" "$(od -c < a.txt)"
    check "split $mode second" "$(printf 'three\r\nfour\r\n' | od -c)" "$(od -c < b.txt)"
    rm -f a.txt b.txt
    refusals=("in.txt 2 a.txt in.txt")
    [ -z "$mode" ] && refusals+=("in.txt 0 a.txt b.txt" "in.txt 5 a.txt b.txt" "in.txt 2 a.txt a.txt" "empty.txt 1 a.txt b.txt")
    for args in "${refusals[@]}"; do
        err=$("$bench" run $mode split $args 2>&1 > /dev/null); check "split $mode $args exit" 4 $?
        grep -q -e "Split File Error: " -e "Zero-Length File: " <<< "$err" || check "split $mode $args stderr" "a refusal" "$err"
        check "split $mode $args wrote nothing" "" "$(ls a.txt b.txt 2> /dev/null)"
    done
done
err=$("$bench" run view empty.txt 2>&1 > /dev/null); check "view empty exit" 4 $?
grep -q "^Zero-Length File: empty.txt" <<< "$err" || check "view empty stderr" "Zero-Length File" "$err"
check "input unchanged" "$(printf 'one\r\ntwo\nthree\rfour' | od -c)" "$(od -c < in.txt)"
exit $fail
