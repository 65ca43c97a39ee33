#!/usr/bin/python3
"""Error of every printed result of one COMPUTE run against a reference file.

usage: scripts/accuracy/reference-errors.py [--build quad|ext] [--bin DIR] [--keep DIR] REFERENCE
       scripts/accuracy/reference-errors.py --help | --version

REFERENCE is a file of `key = value` lines (q, g, EK, E_d, log_kummer, ...;
the keys of the certified reference values).  The program of the build runs
COMPUTE for that q and g in a scratch directory (runsteps-prep writes its
divisor list); each result -- the headline report, both columns of the
per-divisor section and of the per-prime csv file -- is compared with the
reference value v, and its error is printed in units of the accuracy goal
100 eps sqrt(n) max(1, |v|) (eps = 2^-113 quad, 2^-64 ext, n = (q-1)/2): a
number above 1 misses the goal.  The character index of every extreme is
checked to be the smaller member of the reference's conjugate pair.
Exit status 1 when a quantity misses the goal or an index differs, 2 when
the run fails.  OMP_NUM_THREADS (or RUNSTEPS_THREADS) is passed through.
"""
import argparse, os, re, shutil, subprocess, sys, tempfile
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
    out = r.stdout
    csv = open(os.path.join(work, 'gammaKrResults-%d.csv' % q)).read()
finally:
    if not a.keep:
        shutil.rmtree(work, ignore_errors=True)

num = r'([-+]?[0-9.]+(?:[eE][-+]?\d+)?)'
def headline(i):
    m = re.search(r'^\[%d\].*= *%s *$' % (i, num), out, re.M)
    return mpf(m.group(1)) if m else None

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
for m in re.finditer(r'^gammaK(plus)?_(\d+)\(\d+\) = *%s' % num, out, re.M):
    key = ('Eplus_' if m.group(1) else 'E_') + m.group(2)
    rows.append((key, mpf(m.group(3)), V(key)))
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

idx = {'chiminodd': 'odd_min_abs_LpL', 'chimaxodd': 'odd_max_abs_LpL', 'chiminoddL': 'odd_min_abs_L',
       'chimaxoddL': 'odd_max_abs_L', 'chiminoddLprime': 'odd_min_abs_Lp', 'chimaxoddLprime': 'odd_max_abs_Lp',
       'chimineven': 'even_min_abs_LpL', 'chimaxeven': 'even_max_abs_LpL', 'chiminevenL': 'even_min_abs_L',
       'chimaxevenL': 'even_max_abs_L', 'chiminevenLprime': 'even_min_abs_Lp',
       'chimaxevenLprime': 'even_max_abs_Lp'}
wrong = []
for label, key in idx.items():
    m = re.search(r'%s index = (\d+)' % label, out)
    want = min(int(x) for x in ref[key + '_k'].split())
    if not m or int(m.group(1)) != want:
        wrong.append('%s %s (reference %d)' % (label, m.group(1) if m else 'missing', want))
print('  indexes: ' + ('all the smaller of each pair' if not wrong else '; '.join(wrong)))
sys.exit(1 if bad or wrong else 0)
