#!/usr/bin/python3
"""Error of every printed result of one COMPUTE run against a reference file.

usage: scripts/accuracy/reference-errors.py [--build quad|ext] [--bin DIR] [--keep DIR] REFERENCE
       scripts/accuracy/reference-errors.py --help | --version

REFERENCE is a file of `key = value` lines (q, g, EK, E_d, log_kummer, ...;
the keys of the certified reference values).  The program of the build runs
COMPUTE for that q and g in a scratch directory (runsteps-prep writes its
divisor list); each result -- the headline report and both constants of
every divisor, as the run's results file holds their printed digits, and
the per-prime csv file -- is compared with the
reference value v, and its error is printed in units of the accuracy goal
100 eps sqrt(n) max(1, |v|) (eps = 2^-113 quad, 2^-64 ext, n = (q-1)/2): a
number above 1 misses the goal.  The character index of every extreme is
checked to be the smaller member of the reference's conjugate pair.
Exit status 1 when a quantity misses the goal or an index differs, 2 when
the run fails.  OMP_NUM_THREADS (or RUNSTEPS_THREADS) is passed through.
"""
import argparse, json, os, shutil, subprocess, sys, tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
sys.dont_write_bytecode = True  # no __pycache__ beside the helper
import scripthelp  # noqa: E402
scripthelp.handle(__doc__)
scripthelp.exit_on_signals()
from mpmath import mp, mpf, exp, sqrt

mp.dps = 60
here = os.path.dirname(os.path.abspath(__file__))
ap = argparse.ArgumentParser()
ap.add_argument('--build', default='ext', choices=['quad', 'ext'])
ap.add_argument('--bin', default=os.path.join(here, '..', '..', 'build'))
ap.add_argument('--keep', help='run in this directory and keep its files')
ap.add_argument('reference')
a = ap.parse_args()

ref = {}
for line in open(a.reference):
    if ' = ' in line:
        k, v = line.split(' = ', 1)
        ref[k.strip()] = v.strip()
q, g = int(ref['q']), int(ref['g'])
n = (q - 1) // 2
eps = mpf(2) ** (-113 if a.build == 'quad' else -64)
goal = 100 * eps * sqrt(n)
prog = os.path.abspath(os.path.join(a.bin, 'runsteps-' + a.build))
prep = os.path.abspath(os.path.join(a.bin, 'runsteps-prep'))

work = a.keep or tempfile.mkdtemp(prefix='refcheck-')
os.makedirs(work, exist_ok=True)
try:
    p = subprocess.run([prep, str(q)], cwd=work, capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit('runsteps-prep failed: ' + p.stderr)
    r = subprocess.run([prog, str(q), str(g), '128' if a.build == 'quad' else '64', 'ref', 'COMPUTE'],
                       cwd=work, capture_output=True, text=True)
    if r.returncode != 0:
        print(r.stderr, file=sys.stderr)
        sys.exit(2)
    results = json.load(open(os.path.join(work, 'ref-results.json')))
    csv = open(os.path.join(work, 'gammaKrResults-%d.csv' % q)).read()
finally:
    if not a.keep:
        shutil.rmtree(work, ignore_errors=True)

# The run's values as the report printed them, from its results file.
report = {line['line']: line['value'] for line in results['report']}
def headline(i):
    return mpf(report[i]) if report.get(i) is not None else None

V = lambda k: mpf(ref[k])
logP = V('log_Pi_odd') + V('log_Pi_even')
exact = {
    1: ('EK', V('EK')), 2: ('EKplus', V('EKplus')), 3: ('EK - EKplus', V('EKdiff')),
    10: ('Kummer ratio', V('kummer')), 11: ('log r', V('log_kummer')), 12: ('log h1', V('log_h_minus')),
    13: ('Pi(q,1)', exp(-logP)), 14: ('c_-1', exp(logP)), 15: ('c_0', exp(logP) * V('EK')),
}
ext = [(4, 7, 'LpL'), (16, 19, 'L'), (22, 25, 'Lp')]
for lo, hi, key in ext:
    for i, side, which in ((lo, 'even', 'min'), (lo + 1, 'odd', 'min'), (hi, 'even', 'max'), (hi + 1, 'odd', 'max')):
        exact[i] = ('%s %s |%s|' % (which, side, key), V('%s_%s_abs_%s' % (side, which, key)))
    exact[lo + 2] = ('min |%s|' % key, min(V('even_min_abs_' + key), V('odd_min_abs_' + key)))
    exact[hi + 2] = ('max |%s|' % key, max(V('even_max_abs_' + key), V('odd_max_abs_' + key)))

rows = []
for i in sorted(exact):
    name, v = exact[i]
    rows.append(('[%d] %s' % (i, name), headline(i), v))
for field in results['fields'] or []:
    for column, stem in (('gammaK', 'E_'), ('gammaKplus', 'Eplus_')):
        key = stem + str(field['d'])
        rows.append((key, mpf(field[column]) if field[column] is not None else None, V(key)))
for line in csv.splitlines():
    f = [x.strip() for x in line.split(';')]
    if len(f) == 5:
        d = f[1]
        rows.append(('csv E_' + d, mpf(f[2]), V('E_' + d)))
        rows.append(('csv Eplus_' + d, mpf(f[3]), V('Eplus_' + d)))
        rows.append(('csv E-Eplus_' + d, mpf(f[4]), V('E_' + d) - V('Eplus_' + d)))

bad = False
print('%s q=%d, n=%d: error / (100 eps sqrt(n) max(1,|v|)), goal %.2e' % (a.build, q, n, float(goal)))
worst = (0, '')
for name, got, v in rows:
    if got is None:
        print('  %-24s missing' % name)
        bad = True
        continue
    e = abs(got - v) / max(1, abs(v)) / goal
    worst = max(worst, (e, name))
    bad |= e > 1
    print('  %-24s %9.3g' % (name, float(e)))
print('  worst: %s %.3g' % (worst[1], float(worst[0])))

# Each extreme's character index, named as the report's diagnostic block
# names it ("chiminodd index = ..."), from the results file's "k".
quantity = {"|L'/L(1,chi)|": ('', 'LpL'), '|L(1,chi)|': ('L', 'L'), "|L'(1,chi)|": ('Lprime', 'Lp')}
extremes = {e['of']: e for e in results['extremes']}
wrong = []
for half in ('odd', 'even'):
    for of, (stem, key) in quantity.items():
        for side in ('min', 'max'):
            label = 'chi%s%s%s' % (side, half, stem)
            k = ((extremes.get(of) or {}).get(side) or {}).get(half, {}).get('k')
            want = min(int(x) for x in ref['%s_%s_abs_%s_k' % (half, side, key)].split())
            if k is None or k != want:
                wrong.append('%s %s (reference %d)' % (label, k if k is not None else 'missing', want))
print('  indexes: ' + ('all the smaller of each pair' if not wrong else '; '.join(wrong)))
sys.exit(1 if bad or wrong else 0)
