#!/usr/bin/python3
"""The extended build's error at any prime, measured against the quad build.

usage: scripts/accuracy/compare-builds.py [--bin DIR] [--keep DIR] Q
       scripts/accuracy/compare-builds.py --help | --version

Runs runsteps-prep, then COMPUTE with runsteps-quad and runsteps-ext, each in
a scratch directory of its own, and prints, for every number of the report
([1] ... [27]) and of the per-divisor section (their printed digits, from
each run's results file), the difference of the two in
units of the extended build's accuracy goal 100 eps sqrt(n) max(1, |v|),
eps = 2^-64, n = (q-1)/2.  The quad build's own goal is 2^49 times smaller,
so the difference is the extended build's error (for the quad build's own
error, see reference-errors.py against certified values).  Also prints
whether both builds name the same character for every extreme.
RUNSTEPS_THREADS is passed through (it sets the threads of both runs).
Exit status 1 when a number misses the goal or an index differs.
"""
import argparse, json, os, re, shutil, subprocess, sys, tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
sys.dont_write_bytecode = True  # no __pycache__ beside the helper
import scripthelp  # noqa: E402
scripthelp.handle(__doc__)
scripthelp.exit_on_signals()
from mpmath import mp, mpf, sqrt

mp.dps = 50
here = os.path.dirname(os.path.abspath(__file__))
ap = argparse.ArgumentParser()
ap.add_argument('--bin', default=os.path.join(here, '..', '..', 'build'))
ap.add_argument('--keep', help='run in this directory (quad/ and ext/ below it) and keep the files')
ap.add_argument('q', type=int)
a = ap.parse_args()
q, n = a.q, (a.q - 1) // 2
goal = 100 * mpf(2) ** -64 * sqrt(n)
top = a.keep or tempfile.mkdtemp(prefix='compare-builds.')


def run(build, precision):
    d = os.path.join(top, build)
    os.makedirs(d, exist_ok=True)
    g = subprocess.run([os.path.join(a.bin, 'runsteps-prep'), str(q)], cwd=d, capture_output=True,
                       text=True, check=True).stdout.strip()
    r = subprocess.run([os.path.join(a.bin, 'runsteps-' + build), str(q), g, precision, 'cmp', 'COMPUTE'],
                       cwd=d, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit('%s failed (%d): %s' % (build, r.returncode, r.stderr))
    # The printed digits of every value, from the run's results file, named
    # as the report names them.
    results = json.load(open(os.path.join(d, 'cmp-results.json')))
    values = {}
    for line in results['report']:
        if line['value'] is not None:
            values['[%d]' % line['line']] = mpf(line['value'])
    for field in results['fields'] or []:
        for column in ('gammaK', 'gammaKplus'):
            if field[column] is not None:
                values['%s_%d' % (column, field['d'])] = mpf(field[column])
    indexes = {}
    extremes = {e['of']: e for e in results['extremes']}
    for half in ('odd', 'even'):
        for of, stem in (("|L'/L(1,chi)|", ''), ('|L(1,chi)|', 'L'), ("|L'(1,chi)|", 'Lprime')):
            for side in ('min', 'max'):
                k = ((extremes.get(of) or {}).get(side) or {}).get(half, {}).get('k')
                if k is not None:
                    indexes['chi%s%s%s' % (side, half, stem)] = k
    return values, indexes


try:
    quad, quadIdx = run('quad', '128')
    ext, extIdx = run('ext', '64')
finally:
    if not a.keep:
        shutil.rmtree(top, ignore_errors=True)

print('q=%d, n=%d: |ext - quad| / (100 2^-64 sqrt(n) max(1,|v|)), goal %.2e' % (q, n, float(goal)))
worst, bad = (0, ''), False
for key in sorted(quad, key=lambda k: (not k.startswith('['), int(re.sub(r'\D', '', k) or 0), k)):
    if key not in ext:
        continue  # a line the quad build leaves out has no partner
    e = abs(ext[key] - quad[key]) / max(1, abs(quad[key])) / goal
    worst = max(worst, (e, key))
    bad |= e > 1
    print('  %-24s %9.3g' % (key, float(e)))
print('  worst: %s %.3g' % (worst[1], float(worst[0])))
differ = [k for k in quadIdx if extIdx.get(k) != quadIdx[k]]
print('  indexes: ' + ('the same in both builds' if not differ else 'differ: ' + ', '.join(differ)))
sys.exit(1 if bad or differ else 0)
