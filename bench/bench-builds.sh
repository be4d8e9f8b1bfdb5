# What the paired benchmarks share, sourced by them: the build folders given on the command line, each made
# absolute and checked to hold the runner (into the array builds), and whether a part was asked for in
# PARTS (want PART; the caller sets parts, its default).
read_builds() {
    [ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [BUILD_DIR ...]" >&2; exit 2; }
    builds=()
    local b
    for b in "$@"; do
        b=$(cd "$b" && pwd)
        [ -x "$b/bench/quillbrook-bench" ] || { echo "no $b/bench/quillbrook-bench" >&2; exit 2; }
        builds+=("$b")
    done
}
want() { [[ ",$parts," == *",$1,"* ]]; }
