#!/bin/sh
# The headless runner's host filters: a fixture capture gives its .PRO byte for byte (exit 0); a capture
# without records leaves nothing (exit 3); a missing capture and one that its own index would overwrite
# are refused as the open dialog refuses them, in engine and --gui runs alike (exit 4, title and text on
# stderr, nothing written).
#   usage: runner-filter-tools.sh QUILLBROOK_BENCH FIXTURES_DIR
set -u
BENCH=$1
FIXTURES=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cd "$WORK" || exit 1
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect STATUS STDERR_TEXT -- COMMAND...: the command exits with STATUS and its stderr holds the text.
expect() {
    status=$1 text=$2
    shift 3
    "$@" >out.txt 2>err.txt
    got=$?
    [ "$got" = "$status" ] || fail "$* exited $got, not $status: $(cat err.txt)"
    [ -z "$text" ] || grep -qF "$text" err.txt || fail "$*: stderr lacks '$text': $(cat err.txt)"
}

X_BYTES=$(printf 'DOCUMENT=1\r\n       1\r\n')
for tool in brs ovid datastar djnr nlm; do
    cp "$FIXTURES/$tool/session.cap" S.CAP
    expect 0 "" -- "$BENCH" run $tool S.CAP
    cmp -s S.PRO "$FIXTURES/$tool/expected.PRO" || fail "$tool: S.PRO differs from the fixture"
    [ -f S.NDX ] || fail "$tool: no S.NDX"

    # A capture that its own index would overwrite.
    printf '%s' "$X_BYTES" >X.NDX
    for mode in "" --gui; do
        expect 4 "Open File Error" -- "$BENCH" run $mode $tool X.NDX
        [ "$(cat X.NDX)" = "$X_BYTES" ] || fail "$tool $mode: X.NDX changed"
        [ ! -e X.PRO ] || fail "$tool $mode: a refused capture left X.PRO"
    done
    rm -f -- *.PRO *.NDX *.CAP
done

# What the filters share: no records, and a capture that is not there.
printf 'no records here\r\n' >Z.CAP
expect 3 "" -- "$BENCH" run nlm Z.CAP
[ ! -e Z.PRO ] && [ ! -e Z.NDX ] || fail "zero records left an output"
for mode in "" --gui; do
    expect 4 "File Open Error" -- "$BENCH" run $mode brs MISSING.CAP
    grep -qF "File not found." err.txt || fail "$mode: a missing capture's message: $(cat err.txt)"
done
[ "$failures" = 0 ] && echo "runner filter tools: ok"
exit "$failures"
