# Reference values of the a-priori norms in report_test.cpp (Debian's
# python3-mpmath, 50 digits):  /usr/bin/python3 apriori_reference.py
# For q = 7 every norm is evaluated as the sum or maximum it predicts, over
# the residues a = 1 .. q-1 (each sequence element stands for a and q - a);
# for q = 1000003 from the closed forms behind those sums.
from mpmath import mp, mpf, log, sin, pi, loggamma, zeta, sqrt, nstr

mp.dps = 50
S = lambda x: 2 * zeta(0, 1, 2) - zeta(0, x, 2) - zeta(0, 1 - x, 2)

def by_sums(q):
    a = [mpf(k) / q for k in range(1, q)]
    return [
        sum(-log(sin(pi * x)) for x in a) / 2,          # N1LGeven
        max(-log(sin(pi * x)) for x in a),              # N00LGeven
        max(abs(loggamma(x) - loggamma(1 - x)) for x in a),  # N00LGodd
        sum(-S(x) for x in a) / 2,                      # N1Seven
        max(-S(x) for x in a),                          # N00Seven
        sum(abs(2 * x - 1) for x in a) / 2,             # N1AKodd
        max(abs(2 * x - 1) for x in a),                 # N00AKodd
        sqrt(sum((2 * x - 1) ** 2 for x in a) / 2),     # N2AKodd
    ]

def closed(q):
    q = mpf(q)
    return [
        ((q - 1) * log(2) - log(q)) / 2,
        -log(sin(pi / q)),
        loggamma(1 / q) - loggamma(1 - 1 / q),
        -(q - 1) * zeta(0, 1, 2) - log(q) * log(2 * pi) - log(q) ** 2 / 2,
        -S(1 / q),
        (q - 1) ** 2 / (4 * q),
        (q - 2) / q,
        sqrt((q - 2) * (q - 1) / (6 * q)),
    ]

for q, f in ((7, by_sums), (1000003, closed)):
    print(q, ", ".join("RL(%s)" % nstr(v, 45) for v in f(q)))
