#!/usr/bin/env bash
# bench/run's tables come from the results files its runs leave: every
# stage of COMPUTE and of INV,NORMS has its time and its floor, the best
# round is chosen among several, and the thread table has a row for each
# count.  A table that read a key or a stage name the results file does
# not have would show "-" in a cell, or stop.
#
#   bench_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
root=$1
export BUILD_DIR=$2
. "$(dirname "$0")/checks.sh"

"$root/bench/run" --q 10007 --repeat 2 --no-build --keep "$work/one" >"$work/one.txt" 2>"$work/one.err"
status=$?
check "the one-thread table is drawn" test $status -eq 0
# A row of the table: | label | floor | then per build seconds | floor | x.
row() { grep -F "| $1 |" "$work/one.txt"; }
timed() {  # every build's seconds and floor are numbers, and so is their ratio but for a floor of 0
    row "$1" | awk -F'|' -v n="$2" '
        function number(x) { return x ~ /^ *[0-9.]+ *$/ }
        { ok = NF >= 3 + 3 * n
          for (k = 0; k < n; k++) {
              s = $(4 + 3 * k); f = $(5 + 3 * k); x = $(6 + 3 * k)
              if (!number(s) || !number(f) || !(number(x) || (f + 0 == 0 && x ~ /^ *- *$/))) ok = 0
          }
          exit !ok }'
}
missing=""
for stage in "Plan generation" "LNGammaOdd computation + write" "FFT(LGodd) + write" "AK computation + write" \
    "FFT(AK) + write" "OddResult computation" "S computation + write" "Sfft + write" "mkLGeven + write" \
    "LGevenfft + write" "EvenResult computation" "processor time (COMPUTE)" "Inverse plan generation time" \
    "inverse LGodd" "inverse AK" "inverse S" "inverse LGeven" "norms, report (processor time - stages)" \
    "processor time (INV,NORMS)"; do
    timed "$stage" 2 || missing="$missing [$stage]"
done
check "every stage of both builds has its time, floor and ratio${missing:+ (not:$missing)}" test -z "$missing"
check "each round keeps its results files" \
    test -f "$work/one/quad/compute.2.json" -a -f "$work/one/ext/inv.2.json"
check "the rounds' choice is said" grep -q "COMPUTE from round [12] of 2" "$work/one.txt"

"$root/bench/run" --q 1009 --builds ext --threads 1,2 --no-build --keep "$work/threads" \
    >"$work/threads.txt" 2>"$work/threads.err"
status=$?
check "the thread table is drawn" test $status -eq 0
threadrows=$(grep -cE '^\| ext \| [12] \| [0-9.]+ \| [0-9.]+ \| [0-9.]+ \| [0-9.]+ \|' "$work/threads.txt")
check "it has a row with the packed transforms' times for each count" test "$threadrows" -eq 2
finish
