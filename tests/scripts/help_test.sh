#!/usr/bin/env bash
# --help and --version of scripts/run-example, scripts/sweep and bench/run:
# the usage on standard output with status 0 and nothing on standard error,
# the release number of CMakeLists.txt; a wrong argument still gets the
# usage on standard error with status 1.
#
#   help_test.sh SOURCE_DIR
set -uo pipefail
src=$1
work=$(mktemp -d /tmp/runsteps-help-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0 checks=0
check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    checks=$((checks + 1))
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
release=$(sed -n 's/^project(runsteps VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")

helps() {  # helps SCRIPT FIRST-WORD-OF-ITS-USAGE
    "$src/$1" --help >"$work/out" 2>"$work/err"
    [ $? -eq 0 ] && [ ! -s "$work/err" ] && grep -q -- "$2" "$work/out"
}
versions() {  # versions SCRIPT NAME
    "$src/$1" --version >"$work/out" 2>"$work/err"
    [ $? -eq 0 ] && [ "$(cat "$work/out")" != "" ] && grep -q "^$2 $release" "$work/out"
}
refuses() {  # refuses SCRIPT ARG
    "$src/$1" "$2" >"$work/out" 2>"$work/err"
    [ $? -eq 1 ] && [ ! -s "$work/out" ] && [ -s "$work/err" ]
}

check "run-example --help" helps scripts/run-example "scripts/run-example \[q \[quad|ext \[DIR\]\]\]"
check "run-example --version" versions scripts/run-example run-example
check "sweep --help" helps scripts/sweep "sweep \[options\] FROM TO"
check "sweep --version" versions scripts/sweep sweep
check "sweep refuses an unknown option" refuses scripts/sweep --frobnicate
check "bench/run --help" helps bench/run "bench/run \[--q Q\]"
check "  ... whole, to its last line" helps bench/run "the least of several rounds, companion and runs taking turns"
check "bench/run refuses an unknown option" refuses bench/run --frobnicate
check "scripts/version names the release" grep -q "^$release" <("$src/scripts/version")

echo "$((checks - failures)) passed, $failures failed"
[ $failures -eq 0 ]
