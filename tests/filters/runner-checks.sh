#!/bin/sh
# The headless runner's dialmail and adhoc tools, as acceptance checks run them: the outputs the program
# writes, and the refusals its windows make (exit status 4, the message's title and text on stderr,
# nothing written), in engine mode and through the windows.
#   usage: runner-checks.sh QUILLBROOK_BENCH FIXTURES_DIR
set -u
BENCH=$1
FIX=$2/filters
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cd "$WORK" || exit 1
fail=0

# run STATUS WHAT COMMAND...: the command must exit with STATUS.
run() {
    want=$1 what=$2
    shift 2
    "$@" >out.txt 2>err.txt
    got=$?
    if [ "$got" != "$want" ]; then
        echo "FAIL $what: exit status $got, not $want"
        cat err.txt
        fail=1
    fi
}
same() { cmp -s "$1" "$2" || { echo "FAIL $1 is not $2"; fail=1; }; }
said() { grep -qxF "$1" err.txt || { echo "FAIL no message \"$1\""; cat err.txt; fail=1; }; }
nothing_written() {
    left=$(ls | grep -v -x -e out.txt -e err.txt -e MAIL.CAP -e MARKED.TXT -e X.PRO)
    [ -z "$left" ] || { echo "FAIL $1 wrote $left"; fail=1; }
}

cp "$FIX/dialmail/session.cap" MAIL.CAP
cp "$FIX/adhoc/session.cap" MARKED.TXT
cp MARKED.TXT X.PRO
run 0 "dialmail" "$BENCH" run dialmail MAIL.CAP
same MAIL.PRO "$FIX/dialmail/expected.PRO"
same MAIL.FSC "$FIX/dialmail/expected.FSC"
rm -f MAIL.PRO MAIL.NDX MAIL.FSC
run 0 "adhoc begin-only" "$BENCH" run adhoc --begin '*' MARKED.TXT
same MARKED.PRO "$FIX/adhoc/expected-begin-only.PRO"
rm -f MARKED.PRO MARKED.NDX
run 3 "adhoc without a marker line" "$BENCH" run adhoc --begin '-begin-' MARKED.TXT
nothing_written "the run without records"
# Through the windows: the marker dialog answered, then refusing a marker.
run 0 "adhoc begin-and-end --gui" "$BENCH" run --gui adhoc --begin '*' --end - MARKED.TXT
same MARKED.PRO "$FIX/adhoc/expected-begin-end.PRO"
rm -f MARKED.PRO MARKED.NDX

# A marker beyond ASCII matches the line it was typed in; one that cleaning leaves blank is refused.
printf 'x\r\n\342\200\224d\303\251but\342\200\224\r\na\r\n-debut-\r\nb\r\n' >ACCENT.TXT
printf 'Record - 1\r\n\r\na\r\n\r\nRecord - 2\r\n\r\nb\r\n' >ACCENT.expected
for mode in "" --gui; do
    run 0 "adhoc marker beyond ASCII $mode" "$BENCH" run $mode adhoc --begin '—début—' ACCENT.TXT
    same ACCENT.PRO ACCENT.expected
    rm -f ACCENT.PRO ACCENT.NDX
done
rm -f ACCENT.TXT ACCENT.expected

for mode in "" --gui; do
    run 4 "adhoc empty ending marker $mode" "$BENCH" run $mode adhoc --begin '*' --end '' MARKED.TXT
    said "Marker Error: Specify an ending marker, or choose Beginning Marker Only."
    run 4 "adhoc marker that cleaning leaves blank $mode" "$BENCH" run $mode adhoc --begin '€ Привет 漢字' MARKED.TXT
    said "Marker Error: The beginning marker has no character the filter can match."
done
run 4 "adhoc blank beginning marker" "$BENCH" run adhoc --begin ' ' MARKED.TXT
said "Marker Error: Specify a beginning marker."
run 4 "adhoc capture named .PRO" "$BENCH" run adhoc --begin '*' X.PRO
said "Open File Error: Input file must not have .PRO extension."
nothing_written "the refused runs"
exit $fail
