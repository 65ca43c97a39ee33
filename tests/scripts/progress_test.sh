#!/usr/bin/env bash
# The progress line of a long stage: under a pseudo-terminal (script -qec)
# a run shows it on standard error, rewritten in place and cleared at the
# end of the stage, and its standard output is that of the same run
# without a terminal; on a pipe it never appears.  The runs are short:
# RUNSTEPS_PROGRESS_AFTER brings the two seconds a stage waits before its
# line down to a twentieth.
#
#   progress_test.sh BIN_DIR
set -uo pipefail
bin=$1
. "$(dirname "$0")/checks.sh"
if ! command -v script >/dev/null; then
    echo "script (bsdutils) is missing: no pseudo-terminal to test under"
    echo "0 passed, 0 failed, 1 skipped"
    exit 0
fi

# q = 1000033: n = 500016 = 528 * 947 has a split, and every stage counts.
q=1000033
mkdir "$work/tty" "$work/pipe"
(cd "$work/tty" && "$bin/runsteps-prep" $q >/dev/null && cp divfile.res ../pipe/)
g=$(cat "$work/tty/primroot.res")
export RUNSTEPS_PROGRESS_AFTER=0.05
run="$bin/runsteps-ext $q $g 64 t COMPUTE"
(cd "$work/tty" && script -qec "$run >out.txt" /dev/null >terminal.txt </dev/null)
(cd "$work/pipe" && $run 2>&1 >out.txt | cat >err.txt)

# The report without its times, which differ from run to run.
report() { grep -v -e 'sec\. ' -e '^INFO: init() time' "$1"; }
# A line of each stage, rewritten from the line's start, and the last
# shown cleared.  A line drawn before the stage's first block is counted
# has only the elapsed time ("FFT(LGodd): 0.1 s"); on a loaded machine
# that may be the only line a short stage shows, so either form counts
# for a stage, and the full form (share, elapsed, left) must appear on
# some line.
stage_line() { grep -Eq $'\r'"$1"': ([0-9]+% done, )?[0-9.]+ s' "$2"; }
shows_progress() {
    stage_line 'LNGammaOdd computation' "$1" && stage_line 'FFT\(LGodd\)' "$1" &&
        grep -Eq $'\r''[^\r]*: [0-9]+% done, [0-9.]+ s, about [0-9.]+ s left' "$1" &&
        grep -q $'\r\033\\[K' "$1" || { echo "the terminal showed:"; cat -v "$1"; false; }
}
no_progress() { ! grep -q -e '% done' -e $'\r' "$1"; }

check "a progress line on the terminal" shows_progress "$work/tty/terminal.txt"
check "standard output the same with and without a terminal" \
    cmp -s <(report "$work/tty/out.txt") <(report "$work/pipe/out.txt")
check "standard output holds no progress" no_progress "$work/tty/out.txt"
check "no progress line on a pipe" no_progress "$work/pipe/err.txt"

finish
