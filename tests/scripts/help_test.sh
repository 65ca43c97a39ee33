#!/usr/bin/env bash
# --help and --version of every script a user runs (the programs' own are
# end-to-end tests): the usage on standard output with status 0 and
# nothing on standard error, the script's name with the release number of
# CMakeLists.txt; neither sets up, builds, runs or writes anything, in
# the source tree or in the folder it is called from.  A wrong argument
# still gets a message on standard error with status 1.
#
#   help_test.sh SOURCE_DIR
set -uo pipefail
src=$1
. "$(dirname "$0")/checks.sh"
release=$(sed -n 's/^project(runsteps VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")

# A build, a sanitizer build or a run would go here, and be seen.
export BUILD_DIR=$work/would-build ASAN_BUILD_DIR=$work/would-sanitize
mkdir "$work/cwd" "$work/bin"
# A run of the programs or of apt-get would be seen too: stand-ins on the
# PATH that leave a mark.
for tool in cmake ctest apt-get gnuplot parallel; do
    printf '#!/bin/sh\ntouch "%s/ran-%s"\n' "$work" "$tool" >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
marker=$work/marker
touch "$marker"
sleep 1

# What changed since the marker: files in the source tree (its build
# folders and git's own aside, which other tests may write meanwhile), in
# the calling folder, or the stand-ins' marks.
changed() {
    find "$src" \( -path "$src/.git" -o -path "$src/build*" \) -prune -o -newer "$marker" -print
    find "$work/cwd" -mindepth 1 -print
    ls "$work" | grep -E '^(ran-|would-)'
}

helps() {  # helps SCRIPT USAGE-TEXT [ARGUMENTS BEFORE --help...]
    (cd "$work/cwd" && PATH="$work/bin:$PATH" "$src/$1" "${@:3}" --help >"$work/out" 2>"$work/err")
    [ $? -eq 0 ] && [ ! -s "$work/err" ] && grep -q -- "$2" "$work/out"
}
versions() {  # versions SCRIPT NAME
    (cd "$work/cwd" && PATH="$work/bin:$PATH" "$src/$1" --version >"$work/out" 2>"$work/err")
    [ $? -eq 0 ] && [ ! -s "$work/err" ] && [ "$(wc -l <"$work/out")" -eq 1 ] && grep -q "^$2 $release" "$work/out"
}
refuses() {  # refuses SCRIPT ARG...
    local script=$1
    shift
    (cd "$work/cwd" && "$src/$script" "$@" >"$work/out" 2>"$work/err")
    [ $? -eq 1 ] && [ ! -s "$work/out" ] && [ -s "$work/err" ]
}
unchanged() { [ -z "$(changed)" ] || { changed | head -5; false; }; }

# Script, what its usage shows, and the name --version gives.
while read -r script usage name; do
    check "$script --help" helps "$script" "$usage"
    check "$script --version" versions "$script" "$name"
    # Asked among other arguments too: still nothing else.
    check "$script 7 --help" helps "$script" "$usage" 7
done <<'LIST'
scripts/build scripts/build.\[-j.N\] build
scripts/test scripts/test.\[-j.N\] test
scripts/sanitize scripts/sanitize.-R.REGEX sanitize
scripts/setup scripts/setup setup
scripts/version scripts/version version
scripts/run-example scripts/run-example.\[q.\[quad|ext.\[DIR\]\]\] run-example
scripts/sweep sweep.\[options\].FROM.TO sweep
scripts/sweep-plot sweep-plot.\[options\].DIR sweep-plot
scripts/sweep-prime sweep-prime.BIN.BUILD sweep-prime
scripts/spread-job scripts/spread-job.q.\[quad|ext.\[DIR\]\] spread-job
scripts/sweep-summary sweep-summary.\[--jsonl\].DIR sweep-summary
scripts/accuracy/accuracy.py accuracy.py.\[--keep\] accuracy.py
scripts/accuracy/compare-builds.py compare-builds.py.\[--bin.DIR\] compare-builds.py
scripts/accuracy/reference-errors.py reference-errors.py.\[--build.quad|ext\] reference-errors.py
bench/run bench/run.\[--q.Q\] bench/run
src/special/gen_coefficients.py gen_coefficients.py.--check gen_coefficients.py
src/special/gen_gammaquotient.py gen_gammaquotient.py.> gen_gammaquotient.py
src/special/gen_log_table.py gen_log_table.py.> gen_log_table.py
LIST
check "no --help or --version changed the tree, the folder or ran a tool" unchanged

check "sweep refuses an unknown option" refuses scripts/sweep --frobnicate
check "bench/run --help: its whole comment, to its last line" helps bench/run "the least of several rounds, companion and runs taking turns"
check "bench/run refuses an unknown option" refuses bench/run --frobnicate
check "build refuses a job count that is no number" refuses scripts/build -j many
check "test refuses a job count of 0" refuses scripts/test -j 0
check "sweep-plot refuses a missing folder" refuses scripts/sweep-plot "$work/none"
check "scripts/version names the release" grep -q "^$release" <("$src/scripts/version")

finish
