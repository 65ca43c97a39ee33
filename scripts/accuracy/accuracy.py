#!/usr/bin/python3
"""Accuracy tables: printed inverse precisions and a-priori norms against the
measured norms, for both programs, as each run's results file holds them;
every number is re-derived with mpmath (the closed forms, and the norms
recomputed exactly from the array files).

usage: scripts/accuracy/accuracy.py [--keep]
       scripts/accuracy/accuracy.py --help | --version

BUILD_DIR: where the programs are (default build/).  Each run works in a
temporary folder, removed when its table is printed and when the script is
interrupted (Ctrl-C, kill); --keep keeps them and prints where they are.
"""
import json, os, shutil, subprocess, sys, tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
sys.dont_write_bytecode = True  # no __pycache__ beside the helper
import scripthelp  # noqa: E402
scripthelp.handle(__doc__)
scripthelp.exit_on_signals()
from mpmath import mp, mpf, log, sin, pi, loggamma, sqrt, zeta, euler, stieltjes, nstr, fabs

mp.dps = 60
BUILD = os.environ.get('BUILD_DIR', os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'build'))
PRIMES = {1009: (11, [1,2,3,4,6,7,8,9,12,14,16,18,21,24,28,36,42,48,56,63,72,84,112,126,144,168,252,336,504,1008]),
          100003: (2, [1,2,3,6,7,14,21,42,2381,4762,7143,14286,16667,33334,50001,100002])}
BUILDS = {'quad': ('runsteps-quad', '.qd', '128'), 'ext': ('runsteps-ext', '.ld', '64')}

def truth(q):
    q = mpf(q)
    C = log(2*pi)**2/2 + pi**2/24 - euler**2/2 - stieltjes(1)
    z2 = zeta(0, 1, 2)
    s = lambda x: 2*z2 - zeta(0, x, 2) - zeta(0, 1-x, 2)
    return {
        'N1LGeven': ((q-1)*log(2) - log(q))/2,
        'N00LGeven': -log(sin(pi/q)),
        'N00LGodd': loggamma(1/q) - loggamma(1-1/q),
        'N1Seven': (q-1)*C - log(q)*log(2*pi) - log(q)**2/2,
        'N00Seven': -s(1/q),
        'N1AKodd': (q-1)**2/(4*q),
        'N00AKodd': (q-2)/q,
        'N2AKodd': sqrt((q-2)*(q-1)/(6*q)),
    }

# a-priori name -> (sequence label, measured line)
PAIRS = {'N1LGeven': ('LGeven', 'NBASE_1'), 'N00LGeven': ('LGeven', 'NBASE_0'), 'N00LGodd': ('LGodd', 'NBASE_0'),
         'N1Seven': ('S', 'NBASE_1'), 'N00Seven': ('S', 'NBASE_0'), 'N1AKodd': ('AK', 'NBASE_1'),
         'N00AKodd': ('AK', 'NBASE_0'), 'N2AKodd': ('AK', 'NBASE_2')}
FILES = {'S': ('-S', '-fftS_INV'), 'AK': ('-ak', '-fftAK_INV'), 'LGodd': ('-LGodd', '-fftLGodd_INV'),
         'LGeven': ('-LGeven', '-fftLGeven_INV')}

def decode(raw, quad):
    out = []
    for k in range(0, len(raw), 16):
        b = int.from_bytes(raw[k:k+16], 'little')
        if quad:
            s, e, f = b >> 127, (b >> 112) & 0x7fff, b & ((1 << 112) - 1)
            v = mp.ldexp(mpf((1 << 112) + f), e - 16383 - 112) if e else mp.ldexp(mpf(f), -16382 - 112)
        else:
            sig, se = b & ((1 << 64) - 1), (b >> 64) & 0xffff
            s, e = se >> 15, se & 0x7fff
            v = mp.ldexp(mpf(sig), (e if e else 1) - 16383 - 63)
        out.append(-v if s else v)
    return out

def exact_norms(path_a, path_b, quad):
    a = decode(open(path_a, 'rb').read(), quad)
    b = decode(open(path_b, 'rb').read(), quad)
    d2 = s2 = d1 = s1 = d0 = s0 = mpf(0)
    for i in range(0, len(a), 2):
        dr, di = a[i] - b[i], a[i+1] - b[i+1]
        dd = dr*dr + di*di
        ss = a[i]*a[i] + a[i+1]*a[i+1]
        d, s = sqrt(dd), sqrt(ss)
        d2 += dd; s2 += ss; d1 += d; s1 += s; d0 = max(d0, d); s0 = max(s0, s)
    return {'NDIFF_2': sqrt(d2), 'NBASE_2': sqrt(s2), 'NDIFF_1': d1, 'NBASE_1': s1, 'NDIFF_0': d0, 'NBASE_0': s0,
            'Norm2': sqrt(d2)/sqrt(s2), 'Norm1': d1/s1, 'Norm0': d0/s0}

def num(text):
    return mpf(text.strip())

def run(build, q, folder):
    prog, ext, prec = BUILDS[build]
    g, divs = PRIMES[q]
    d = tempfile.mkdtemp(prefix='acc-%s-%d-' % (build, q))
    folder.append(d)
    open(os.path.join(d, 'divfile.res'), 'w').write('%d\n' % len(divs) + ''.join('%d\n' % x for x in divs))
    r = subprocess.run([os.path.join(BUILD, prog), str(q), str(g), prec, 't', 'ALL'], cwd=d, capture_output=True,
                       text=True)
    assert r.returncode == 0, r.stderr
    # The results file holds every printed norm as its printed digits.
    with open(os.path.join(d, 't-results.json')) as f:
        results = json.load(f)
    m = {}
    for lab, norms in results['norms'].items():
        for key, val in norms.items():
            m[(lab, 'Norm' + key[-1]) if key.startswith('invprec') else (lab, key)] = val
    return d, ext, m, results['apriori_norms']

def table(q, t, build, quads, folder, keep):
    d, ext, m, ap = run(build, q, folder)
    print('=== q = %d, %s%s' % (q, build, ' (files in %s)' % d if keep else ''))
    print('inverse precision: printed | recomputed exactly from the files')
    for lab in ('S', 'AK', 'LGodd', 'LGeven'):
        ex = exact_norms(os.path.join(d, 't' + FILES[lab][0] + ext), os.path.join(d, 't' + FILES[lab][1] + ext),
                         quads[build])
        for norm in ('Norm2', 'Norm1', 'Norm0'):
            print('  %-6s %-5s %-40s | %s' % (lab, norm, m[(lab, norm)].strip(), nstr(ex[norm], 6)))
        for key in ('NBASE_2', 'NBASE_1', 'NBASE_0', 'NDIFF_2', 'NDIFF_1', 'NDIFF_0'):
            p = num(m[(lab, key)])
            # quad prints 28 decimals: half a unit of the last one
            # plus rounding; ext prints 31 digits of a ~19-digit value.
            err = fabs(p - ex[key])
            bad = err > mpf('5.1e-29') + ex[key] * mpf('1e-31') if build == 'quad' else err > ex[key] * mpf('1e-17')
            if bad:
                print('  !! %s %s printed %s exact %s' % (lab, key, m[(lab, key)].strip(), nstr(ex[key], 35)))
    print('a priori vs measured: rel(apriori-measured) | rel(apriori-truth) | rel(measured-truth)')
    for name, (lab, key) in PAIRS.items():
        a, meas = num(ap[name]), num(m[(lab, key)])
        print('  %-9s %-6s %-7s %-10s | %-10s | %-10s' % (name, lab, key, nstr(fabs(a - meas)/fabs(meas), 3),
              nstr(fabs(a - t[name])/t[name], 3), nstr(fabs(meas - t[name])/t[name], 3)))
    sys.stdout.flush()


def main():
    args = sys.argv[1:]
    keep = '--keep' in args
    if [a for a in args if a != '--keep']:
        sys.exit('usage: scripts/accuracy/accuracy.py [--keep]')
    quads = {'quad': True, 'ext': False}
    for q in (1009, 100003):
        t = truth(q)
        for build in ('quad', 'ext'):
            folder = []
            try:
                table(q, t, build, quads, folder, keep)
            finally:
                if folder and not keep:
                    shutil.rmtree(folder[0], ignore_errors=True)


main()
