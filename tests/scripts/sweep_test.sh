#!/usr/bin/env bash
# The sweep over the odd primes 3 ... 60 with the extended build: results,
# summary and plot; resuming without redoing finished primes, after a
# finished and after an interrupted sweep; a failing prime among good ones;
# shards and their report; other machines with and without a shared file
# system; the progress line on a terminal; help and version; refused
# arguments.
#
#   sweep_test.sh SOURCE_DIR BIN_DIR
#
# Reference values of EK and EK+ (mpmath 1.2.1 from Debian, 40 digits, run
# when this test was written) from
#   EK = gamma + sum_{chi != chi_0} L'/L(1, chi), EK+ the same over even chi,
#   L(1,chi)  =  (1/q) sum_a chi(a) gamma_0(a/q),
#   L'(1,chi) = -(1/q) sum_a chi(a) (gamma_1(a/q) + log q gamma_0(a/q)),
# gamma_n(x) the generalised Stieltjes constants (mpmath.stieltjes(n, x)),
# which follow from L(s,chi) = q^-s sum_a chi(a) zeta(s, a/q) and the
# Laurent series of the Hurwitz zeta function at s = 1.
set -uo pipefail

src=$1
bin=$2
sweep=$src/scripts/sweep
work=$(mktemp -d /tmp/runsteps-sweep-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    checks=$((checks + 1))
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}

primes="3 5 7 11 13 17 19 23 29 31 37 41 43 47 53 59"
nprimes=16

# Rows of a summary, without its header.
rows() { tail -n +2 "$1/summary.csv" | wc -l; }

# Every summary row agrees with the files of its prime: g with primroot.res,
# EK, EK+ and EK - EK+ with the divisor-1 row of the per-prime file (as
# decimal numbers: the per-prime file pads and signs them).
summary_matches_files() {
    python3 - "$1" <<'EOF'
import csv, os, sys
from decimal import Decimal
d = sys.argv[1]
ok = True
for row in csv.DictReader(open(os.path.join(d, "summary.csv"))):
    q = row["q"]
    g = open(os.path.join(d, q, "primroot.res")).read().strip()
    cells = [l.split(";") for l in open(os.path.join(d, q, f"gammaKrResults-{q}.csv"))]
    first = [c for c in cells if c[1].strip() == "1"][-1]
    want = [Decimal(c) for c in first[2:5]]
    got = [Decimal(row[k]) for k in ("EK", "EKplus", "EK_minus_EKplus")]
    if g != row["g"] or want != got:
        print(f"q = {q}: summary {row['g']} {got} but files {g} {want}")
        ok = False
sys.exit(0 if ok else 1)
EOF
}

# EK and EK+ of some primes against the reference values above.
ek_matches_reference() {
    python3 - "$1" <<'EOF'
import csv, os, sys
from decimal import Decimal
reference = {
    "3": ("0.945497280871680703239749994158", "0.577215664901532860606512090082"),
    "5": ("1.72062421251340476169572878865", "1.40489514161703774859755907976"),
    "7": ("2.08759407471733013281542471957", "1.95715645444971475271382186143"),
    "59": ("5.43351634538500398077634438193", "5.74977495098717868985714511291"),
}
rows = {r["q"]: r for r in csv.DictReader(open(os.path.join(sys.argv[1], "summary.csv")))}
ok = True
for q, (ek, ekplus) in reference.items():
    # The extended build carries 64 bits; 1e-15 leaves room for the error
    # of the transforms, and any wrong g or precision misses by far more.
    for name, want in (("EK", ek), ("EKplus", ekplus)):
        got = Decimal(rows[q][name])
        if abs(got - Decimal(want)) > Decimal("1e-15"):
            print(f"q = {q}: {name} = {got}, expected {want}")
            ok = False
sys.exit(0 if ok else 1)
EOF
}

not_in() { ! grep -q -- "$1" "$2"; }

is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }

# An SVG document that XML parses, with a point mark for each of N primes
# (gnuplot draws each point as a <use> of its point shape, and one more in
# the key) and, with CURVES, that many reference curves besides the grid.
svg_with_points() {  # svg_with_points FILE N [CURVES]
    python3 - "$1" "$2" "${3:-0}" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
ns = "{http://www.w3.org/2000/svg}"
assert root.tag == ns + "svg", root.tag
# (the point shapes' own definitions are <use>s too, but placed nowhere)
marks = [u for u in root.iter(ns + "use")
         if "gpPt" in u.get("{http://www.w3.org/1999/xlink}href", "") and "translate" in u.get("transform", "")]
assert len(marks) == int(sys.argv[2]) + 1, len(marks)
text = open(sys.argv[1]).read()
for key in ["21/(200 q)", "5/√q"][:int(sys.argv[3])]:
    assert key in text, key
PY
}

# A directory per prime, each with its report and no array file left.
one_directory_per_prime() {
    local d=$1 q
    for q in $primes; do
        [ -s "$d/$q/run.out" ] && [ -s "$d/$q/gammaKrResults-$q.csv" ] || { echo "no results for $q"; return 1; }
        ! ls "$d/$q"/*.ld >/dev/null 2>&1 || { echo "array files left for $q"; return 1; }
    done
    [ "$(find "$d" -mindepth 1 -maxdepth 1 -type d | wc -l)" -eq $nprimes ]
}

# Each per-prime file holds one row per divisor: a prime run twice would
# hold two sets.
one_row_per_divisor() {
    local d=$1 q
    for q in $primes; do
        [ "$(wc -l <"$d/$q/gammaKrResults-$q.csv")" -eq "$(head -n 1 "$d/$q/divfile.res")" ] || {
            echo "q = $q: $(wc -l <"$d/$q/gammaKrResults-$q.csv") rows"; return 1; }
    done
}

# The build, the precision and the character index of every extreme in
# each summary row; the indexes of some primes against those of
# compute_reference.gp (PARI/GP's L-functions; tests/e2e), where an
# extreme is met by a conjugate pair k, q-1-k.
# The error goal of EK in every row: 100 u sqrt(n) max(1, |EK|), u = 2^-64
# the extended build's unit roundoff and n = (q - 1)/2, to its three digits.
summary_goal_of_ek() {
    python3 - "$1" <<'EOF'
import csv, math, os, sys
ok = True
for row in csv.DictReader(open(os.path.join(sys.argv[1], "summary.csv"))):
    q, ek = int(row["q"]), float(row["EK"])
    goal = 100 * 2.0 ** -64 * math.sqrt((q - 1) // 2) * max(1.0, abs(ek))
    if not row["EK_error_goal"] or abs(float(row["EK_error_goal"]) / goal - 1) > 5e-3:
        print(f"q = {q}: EK_error_goal {row['EK_error_goal']!r}, expected {goal:.3g}")
        ok = False
sys.exit(0 if ok else 1)
EOF
}

summary_indexes_match_reference() {
    python3 - "$1" <<'EOF'
import csv, os, sys
reference = {  # k of min, max |L'/L|, min, max |L|, min, max |L'|
    "5": [1, 2, 2, 1, 1, 2],
    "7": [3, 2, 2, 3, 3, 2],
    "13": [1, 5, 5, 1, 6, 1],
}
columns = ["k_min_dlogL", "k_max_dlogL", "k_min_L", "k_max_L", "k_min_dL", "k_max_dL"]
ok = True
for row in csv.DictReader(open(os.path.join(sys.argv[1], "summary.csv"))):
    if row["build"] != "ext" or row["precision"] != "64":
        print(f"q = {row['q']}: build {row['build']}, precision {row['precision']}")
        ok = False
    if any(not row[c].isdigit() for c in columns):
        print(f"q = {row['q']}: indexes {[row[c] for c in columns]}")
        ok = False
    q = int(row["q"])
    for c, k in zip(columns, reference.get(row["q"], [])):
        if int(row[c]) not in (k, q - 1 - k):
            print(f"q = {q}: {c} = {row[c]}, expected {k} or {q - 1 - k}")
            ok = False
sys.exit(0 if ok else 1)
EOF
}

# results.jsonl: every prime's results file, one line each, ascending.
jsonl_matches_files() {
    python3 - "$1" <<'EOF'
import json, os, sys
d = sys.argv[1]
lines = [json.loads(l) for l in open(os.path.join(d, "results.jsonl"))]
primes = [int(w) for w in open(os.path.join(d, "primes.txt")).read().split()]
ok = [l["q"] for l in lines] == primes
for l in lines:
    ok = ok and l == json.load(open(os.path.join(d, str(l["q"]), f"q{l['q']}-results.json")))
sys.exit(0 if ok else 1)
EOF
}

# --- A whole sweep ---------------------------------------------------------
out=$work/full
"$sweep" --build ext --jobs 4 --bin "$bin" --out "$out" --jsonl 3 60 >"$work/full.log" 2>&1
check "a sweep of good primes succeeds" test $? -eq 0
check "one directory per prime with its results" one_directory_per_prime "$out"
check "the summary has one row per prime" test "$(rows "$out")" -eq $nprimes
check "the summary agrees with the per-prime files" summary_matches_files "$out"
check "EK and EK+ agree with the reference values" ek_matches_reference "$out"
check "the summary has the build, the precision and the indexes" summary_indexes_match_reference "$out"
check "the summary has the error goal of EK" summary_goal_of_ek "$out"
check "results.jsonl holds every results file" jsonl_matches_files "$out"
check "no progress line when standard error is no terminal" not_in "primes done, " "$work/full.log"
check "the plot is a PNG" is_png "$out/ek.png"
"$src/scripts/sweep-plot" --quantity EK_minus_EKplus --format svg "$out" >/dev/null
check "EK - EK+ drawn as SVG, a point per prime" svg_with_points "$out/EK_minus_EKplus.svg" $nprimes
"$src/scripts/sweep-plot" --quantity min_dlogL --format svg --size 640x400 --title "" "$out" >/dev/null
check "min |L'/L| drawn as SVG with both reference curves" svg_with_points "$out/min_dlogL.svg" $nprimes 2
"$src/scripts/sweep-plot" --quantity nonsense "$out" >"$work/plot.out" 2>"$work/plot.err"
check "sweep-plot refuses a quantity that is no column" test $? -eq 1 -a ! -s "$work/plot.out" -a -s "$work/plot.err"
check "no negative constant among these primes" test ! -e "$out/negativeEK.txt"
check "nothing failed" test ! -s "$out/failed.txt"

# The summary comes from the results files and the per-prime files, not
# from the report text: a copy of the folder without the reports gives the
# same summary, byte for byte.
cp -r "$out" "$work/noreport"
rm "$work/noreport"/*/run.out
"$sweep" --report --out "$work/noreport" >"$work/noreport.log" 2>&1
check "the summary of a folder without its reports succeeds" test $? -eq 0
check "  ... and is the same" cmp -s "$out/summary.csv" "$work/noreport/summary.csv"

# Run again: everything finished, so nothing runs.
before=$(cat "$out/joblog" "$out"/*/run.out | md5sum)
"$sweep" --build ext --jobs 4 --bin "$bin" --out "$out" 3 60 >"$work/again.log" 2>&1
check "a finished sweep resumed succeeds" test $? -eq 0
check "a finished sweep resumed runs no prime again" test "$(cat "$out/joblog" "$out"/*/run.out | md5sum)" = "$before"

# Another range or build in the same folder is refused, since the job log
# would no longer describe its primes.
"$sweep" --build ext --bin "$bin" --out "$out" 3 70 >"$work/other.log" 2>&1
check "another range in the same folder is refused" test $? -eq 1
check "  ... saying why" grep -q "holds a sweep of other primes or settings" "$work/other.log"
"$sweep" --build ext --precision 80 --bin "$bin" --out "$out" 3 60 >"$work/other.log" 2>&1
check "other settings in the same folder are refused" test $? -eq 1

# A sweep still running in the folder (here its lock is held by this
# script, as a GNU parallel left behind by a kill -9 would hold it) makes a
# second sweep refuse at once, and a second copy of one prime's run refuses
# without touching that prime's files.
exec 7>>"$out/sweep.lock"
flock -n 7
"$sweep" --build ext --bin "$bin" --out "$out" 3 60 >"$work/locked.log" 2>&1
check "a sweep in a folder whose sweep still runs is refused" test $? -eq 1
check "  ... naming the lock" grep -q "another sweep is running in $out (it holds $out/sweep.lock)" "$work/locked.log"
exec 7>&-
before=$(cat "$out/7"/* | md5sum)
exec 7>>"$out/7/prime.lock"
flock -n 7
"$src/scripts/sweep-prime" "$bin" ext 64 COMPUTE 0 "$out" 7 >"$work/prime-locked.log" 2>&1
check "a second copy of a prime's run is refused" test $? -eq 1
check "  ... naming the lock" grep -q "another run of this prime holds $out/7/prime.lock" "$work/prime-locked.log"
check "  ... and leaves the prime's files as they were" test "$(cat "$out/7"/* | md5sum)" = "$before"
exec 7>&-

# --- A failing prime ---------------------------------------------------------
# A program directory whose runsteps-ext counts its attempts, can be slow,
# fails for q = $FAIL, and logs a negative constant for q = $NEGATIVE as
# the real program would (none of these primes has one).
fake=$work/fake
mkdir -p "$fake"
ln -s "$bin/runsteps-prep" "$fake/runsteps-prep"
cat >"$fake/runsteps-ext" <<EOF
#!/usr/bin/env bash
# q = 0: the sweep's check of its options, before the first prime.
[ "\$1" = 0 ] && exec "$bin/runsteps-ext" "\$@"
echo "\$1" >>"$work/attempts"
# (The pause does not keep the sweep's and the prime's locks, descriptors
# 9 and 8: a real run is one process, which ends with its stand-in.)
echo "\${RUNSTEPS_THREADS:-unset}" >>"$work/threads"
[ -n "\${SLOW:-}" ] && sleep "\$SLOW" 8>&- 9>&-
if [ "\$1" = "\${FAIL:-}" ]; then echo "injected failure" >&2; exit 3; fi
if [ "\$1" = "\${NEGATIVE:-}" ]; then echo "q = \$1, EK = -1" >>../negativeEK.txt; fi
exec "$bin/runsteps-ext" "\$@"
EOF
chmod +x "$fake/runsteps-ext"

out=$work/failing
FAIL=13 NEGATIVE=7 "$sweep" --build ext --jobs 4 --bin "$fake" --out "$out" 3 60 >"$work/failing.log" 2>&1
check "a sweep with a failing prime fails" test $? -eq 1
check "  ... and names the prime" grep -q "failed: 13 " "$work/failing.log"
check "  ... in failed.txt with its status" grep -qx "13 status 3" "$out/failed.txt"
check "  ... while the others finish" test "$(rows "$out")" -eq $((nprimes - 1))
check "  ... and the summary leaves it out" test -z "$(awk -F, '$1 == 13' "$out/summary.csv")"
check "the negative-constants line of a run lands in the sweep folder" \
    test "$(cat "$out/negativeEK.txt")" = "q = 7, EK = -1"
rm -f "$work/attempts"
"$sweep" --build ext --jobs 4 --bin "$fake" --out "$out" 3 60 >"$work/retry.log" 2>&1
check "resumed, the failed prime succeeds" test $? -eq 0
check "  ... and is the only one run again" test "$(cat "$work/attempts")" = 13
check "  ... completing the summary" test "$(rows "$out")" -eq $nprimes
check "every prime runs on one thread by default" test "$(sort -u "$work/threads")" = 1

# --- Threads per prime ------------------------------------------------------------
rm -f "$work/threads"
"$sweep" --build ext --threads 2 --bin "$fake" --out "$work/threads2" 3 20 >"$work/threads2.log" 2>&1
check "a sweep with --threads 2 succeeds" test $? -eq 0
check "  ... and runs every prime with RUNSTEPS_THREADS=2" \
    test "$(sort -u "$work/threads")" = 2 -a "$(wc -l <"$work/threads")" -eq 7
check "  ... with nproc / 2 jobs by default" grep -q ", $(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 )) jobs," "$work/threads2.log"

# --- An interrupted sweep ------------------------------------------------------
out=$work/interrupted
rm -f "$work/attempts"
SLOW=0.3 "$sweep" --build ext --jobs 2 --bin "$fake" --out "$out" 3 60 >"$work/interrupted.log" 2>&1 &
pid=$!
for _ in $(seq 200); do
    [ "$(tail -n +2 "$out/joblog" 2>/dev/null | wc -l)" -ge 4 ] && break
    sleep 0.05
done
kill -TERM $pid
wait $pid
check "an interrupted sweep says so" test $? -eq 130
# No program may go on writing into the folder once the sweep has stopped.
left=$(for p in /proc/[0-9]*; do
    case $(readlink "$p/cwd" 2>/dev/null) in
        "$out"/*) echo "left behind: ${p#/proc/} $(tr '\0' ' ' <"$p/cmdline" 2>/dev/null)" ;;
    esac
done)
check "  ... and leaves no run behind" test -z "$left"
[ -z "$left" ] || echo "$left"
finished=$(awk -F'\t' 'NR > 1 && $7 == 0 && $8 == 0 { n = split($9, w, " "); print w[n] }' "$out/joblog" | sort -n)
check "  ... after some primes finished, not all" test "$(echo "$finished" | wc -l)" -ge 4 -a "$(echo "$finished" | wc -l)" -lt $nprimes
"$sweep" --build ext --jobs 2 --bin "$fake" --out "$out" 3 60 >"$work/resumed.log" 2>&1
check "resumed, it completes" test $? -eq 0
twice=$(for q in $finished; do [ "$(grep -cx "$q" "$work/attempts")" -eq 1 ] || echo "$q"; done)
check "  ... without running a finished prime again" test -z "$twice"
check "  ... with every prime once in its per-prime file" one_row_per_divisor "$out"
check "  ... and a full summary" test "$(rows "$out")" -eq $nprimes

# --- The progress line on a terminal -------------------------------------------
# script(1) gives the sweep a terminal; slow primes let the line show some
# done and some failed before the end.
if command -v script >/dev/null; then
    out=$work/terminal
    SLOW=0.6 FAIL=7 script -qfec "$(printf '%q ' "$sweep" --build ext --jobs 1 --bin "$fake" --out "$out" 3 13)" \
        /dev/null >"$work/terminal.log" 2>&1
    check "on a terminal the sweep shows its progress" \
        grep -q "sweep: [0-9] of 5 primes done, [01] failed, about [0-9]* s left" "$work/terminal.log"
    check "  ... ending with every prime counted" grep -q "sweep: 4 of 5 primes done, 1 failed, about 0 s left" \
        "$work/terminal.log"
else
    echo "skipped: the progress line needs script (Debian package bsdutils)"
fi

# --- Help and version --------------------------------------------------------
"$sweep" --help >"$work/help.out" 2>"$work/help.err"
check "--help prints the usage on standard output" test $? -eq 0 -a -s "$work/help.out" -a ! -s "$work/help.err"
check "  ... naming the options" grep -q -- "--jsonl" "$work/help.out"
release=$(sed -n 's/^project(runsteps VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
"$sweep" --version >"$work/version.out"
check "--version prints the release" grep -q "^sweep $release" "$work/version.out"

# --- Shards, e.g. the tasks of a Slurm job array, and their report -----------
out=$work/sharded
"$sweep" --build ext --jobs 2 --bin "$bin" --out "$out" --shard 0/2 3 60 >"$work/shard0.log" 2>&1 &
first=$!
"$sweep" --build ext --jobs 2 --bin "$bin" --out "$out" --shard 1/2 3 60 >"$work/shard1.log" 2>&1
second=$?
wait $first
check "two shards run side by side succeed" test $? -eq 0 -a $second -eq 0
check "  ... each with its own half of the primes" \
    test "$(cat "$out/primes-0-of-2.txt" "$out/primes-1-of-2.txt" | sort -n | tr '\n' ' ')" = "$primes "
check "  ... and make no summary themselves" test ! -e "$out/summary.csv"
"$sweep" --report --out "$out" >"$work/report.log" 2>&1
check "the report of the shards succeeds" test $? -eq 0
check "  ... with every prime in the summary" test "$(rows "$out")" -eq $nprimes
check "  ... agreeing with the per-prime files" summary_matches_files "$out"

# --- Other machines, through a stand-in for ssh --------------------------------
# GNU parallel runs its remote jobs through $PARALLEL_SSH; this one runs
# them here, in a home folder of each host's own, as ssh would.  sshd sets
# SHELL to the login shell, and parallel's remote worker starts each job
# with $SHELL: without it the jobs would not run at all (and parallel would
# not notice), so the stand-in sets it too, whatever the caller's
# environment holds.
cat >"$work/ssh" <<EOF
#!/usr/bin/env bash
while [ \$# -gt 0 ]; do case \$1 in -[oplieSO]) shift 2 ;; --) shift; break ;; -*) shift ;; *) break ;; esac; done
export HOME="$work/hosts/\$1" SHELL=/bin/bash
shift
[ "\${1:-}" = -- ] && shift
mkdir -p "\$HOME" && cd "\$HOME" && exec bash -c "\$*"
EOF
chmod +x "$work/ssh"
hosts_of() { awk -F'\t' 'NR > 1 { print $2 }' "$1/joblog" | sort -u | tr '\n' ' '; }

# A shared file system: the same folder (with a blank in its name) for all.
out="$work/on shared disk"
PARALLEL_SSH=$work/ssh NEGATIVE=7 "$sweep" --build ext --jobs 2 --bin "$fake" --out "$out" \
    --sshlogin hostA --sshlogin hostB 3 60 >"$work/shared.log" 2>&1
check "a sweep on two other machines succeeds" test $? -eq 0
check "  ... running on both" test "$(hosts_of "$out")" = "hostA hostB "
check "  ... with every prime in the summary" test "$(rows "$out")" -eq $nprimes
check "  ... and the negative-constants line in the folder" test "$(cat "$out/negativeEK.txt")" = "q = 7, EK = -1"

# No shared file system: the prime folders come back by rsync.
if command -v rsync >/dev/null; then
    out=$work/transferred
    PARALLEL_SSH=$work/ssh NEGATIVE=7 "$sweep" --build ext --jobs 2 --bin "$fake" --out "$out" \
        --sshlogin hostC --sshlogin hostD --transfer 3 60 >"$work/transfer.log" 2>&1
    check "a sweep with transferred results succeeds" test $? -eq 0
    check "  ... running on both machines" test "$(hosts_of "$out")" = "hostC hostD "
    check "  ... bringing every prime back" one_row_per_divisor "$out"
    check "  ... into a full summary" summary_matches_files "$out"
    check "  ... with the negative-constants line merged once" \
        test "$(cat "$out/negativeEK.txt")" = "q = 7, EK = -1" -a ! -e "$out/7/negativeEK.line"
    check "  ... and nothing left on the machines" \
        test -z "$(find "$work/hosts/hostC" "$work/hosts/hostD" -name 'gammaKr*')"
else
    echo "skipped: the sweep with transferred results needs rsync (Debian package rsync)"
fi

# --- Refused arguments ----------------------------------------------------------
refused() {  # refused MESSAGE ARGS...
    local message=$1
    shift
    "$sweep" --bin "$bin" --out "$work/refused" "$@" >"$work/refused.log" 2>&1
    [ $? -eq 1 ] && grep -qF -- "$message" "$work/refused.log"
}
printf '3 5\n9  # composite\n' >"$work/list"
check "refuses an unknown build" refused 'build is quad or ext, not "dbl"' --build dbl 3 10
check "refuses FROM above TO" refused "FROM = 20 is larger than TO = 10" 20 10
check "refuses a range above the modulus limit" refused "TO = 3037000507 is larger than 3037000499" 3037000400 3037000507
check "refuses a range without odd primes" refused "no odd prime to run" 24 28
check "refuses a non-number" refused 'FROM = "1e3" is not a whole decimal number' 1e3 2000
check "refuses a list with a composite" refused "not odd primes in $work/list: 9" --list "$work/list"
check "refuses a missing program directory" refused "no build directory" --bin "$work/none" 3 10
check "refuses --transfer without machines" refused "--transfer needs --sshlogin" --transfer 3 10
check "refuses a shard beyond its count" refused "--shard = 2/2 needs 0 <= I < K" --shard 2/2 3 10
check "refuses a thread count that is not a whole number" refused '--threads = "-1" is not a whole number' --threads -1 3 10
check "refuses a thread count above 1024" refused '--threads = "2000" is not a whole number' --threads 2000 3 10
# What the program refuses is found before the first prime, once.
check "refuses a precision the ext build cannot carry" refused "runsteps-ext refuses these options: main(): precision = 5000 is outside 1" --build ext --precision 5000 3 10
check "refuses steps that name no step" refused 'main(): the steps "NOSTEP" name no step' --build ext --steps NOSTEP 3 10
check "a refused sweep makes no folder" test ! -e "$work/refused"
# A folder below a plain file cannot be made, by root either.
touch "$work/plain"
check "refuses a sweep folder that cannot be made" refused "unable to make the sweep folder $work/plain/sweep" --out "$work/plain/sweep" 3 10

echo "$((checks - failures)) passed, $failures failed"
# What the sweeps printed, to tell a failure's cause from the test's log.
if [ $failures -gt 0 ]; then
    for f in "$work"/*.log; do
        echo "--- $(basename "$f")"
        tail -n 20 "$f"
    done
fi
[ $failures -eq 0 ]
