\\ Reference values of results_test.cpp (PARI/GP 2.15, Debian's pari-gp):
\\   gp -q results_reference.gp < /dev/null
\\ For q = 7, g = 3 it prints the transforms that the results read (the
\\ character sums over a = 1 .. q-1, straight from their definitions) and,
\\ from PARI's own Dirichlet L-functions, what the results must make of them.
default(realprecision, 60);
q = 7; g = 3; n = (q - 1) / 2;
e = vector(q - 1, m, lift(Mod(g, q)^(m - 1)));  \\ e[m+1] = g^m mod q
w(k, m) = exp(-2 * Pi * I * k * m / (q - 1));     \\ conj(chi_k(g^m))
sumchi(k, f) = sum(m = 0, q - 2, f(e[m + 1] / q) * w(k, m));
G = znstar(q, 1);
if (G.gen[1] != g, error("PARI's generator is not g"));
R = log(2 * Pi) + Euler;
pr(name, z) = printf("%s = %.45g  %.45g\n", name, real(z), imag(z));
print("odd characters k = 2j+1: X = sum conj(chi) lngamma(a/q), Y = sum conj(chi) a/q");
{
for (j = 0, n - 1, k = 2 * j + 1;
  pr(Str("X", j), sumchi(k, lngamma)); pr(Str("Y", j), sumchi(k, x -> x)));
}
print("even characters k = 2j: X = sum conj(chi) lngamma(a/q), Y = -sum conj(chi) zeta''(0, a/q)");
{
for (j = 1, n - 1, k = 2 * j;
  pr(Str("X", j), sumchi(k, lngamma));
  pr(Str("Y", j), -sumchi(k, x -> zetahurwitz(0, x, 2))));
}
print("per character: L(1,chi), L'(1,chi), L'/L(1,chi)");
{
for (k = 1, q - 2,
  L = lfuncreate([G, [k]]); v = lfun(L, 1); d = lfun(L, 1, 1);
  printf("k = %d |L| = %.45g |L'| = %.45g |L'/L| = %.45g Re(L'/L) - R = %.45g\n",
         k, abs(v), abs(d), abs(d / v), real(d / v) - R));
}
print("what the results must give (divisor list 1, 2, 3, 6)");
Lv = vector(q - 2, k, lfun(lfuncreate([G, [k]]), 1));
Ld = vector(q - 2, k, lfun(lfuncreate([G, [k]]), 1, 1));
ld(k) = real(Ld[k] / Lv[k]) - R;
odd = [k | k <- [1 .. q - 2], k % 2 == 1];
even = [k | k <- [1 .. q - 2], k % 2 == 0];
divs = [1, 2, 3, 6];
ext(name, ks, f) = my(v = apply(f, ks), i, j); vecmin(v, &i); vecmax(v, &j); \
  printf("%s: min %.45g at k = %d, max %.45g at k = %d\n", name, v[i], ks[i], v[j], ks[j]);
printf("odd res = %.45g\n", sum(i = 1, #odd, ld(odd[i])));
for (t = 1, #divs, printf("odd D[%d] = %.45g\n", t - 1, sum(i = 1, #odd, if (odd[i] % divs[t] == 0, ld(odd[i]), 0))));
ext("odd |L'/L|", odd, k -> abs(Ld[k] / Lv[k]));
ext("odd |L|", odd, k -> abs(Lv[k]));
ext("odd |L'|", odd, k -> abs(Ld[k]));
logr = sum(i = 1, #odd, log(abs(Lv[odd[i]])));
printf("odd log r = %.45g, r = %.45g\n", logr, exp(logr));
\\ relative class number h1 = 2q prod over odd chi of (-B_{1,chi}/2), with
\\ B_{1,chi} = (1/q) sum chi(a) a; q = 7 has class number 1
hm = 2 * q * prod(i = 1, #odd, -sum(m = 0, q - 2, e[m + 1] / q / w(odd[i], m)) / 2);
printf("h1 = %.45g, log h1 = %.45g\n", real(hm), log(abs(hm)));
printf("even res = %.45g\n", sum(i = 1, #even, ld(even[i])));
for (t = 1, #divs, printf("even D[%d] = %.45g\n", t - 1, sum(i = 1, #even, if ((even[i] / 2) % divs[t] == 0, ld(even[i]), 0))));
ext("even |L'/L|", even, k -> abs(Ld[k] / Lv[k]));
ext("even |L|", even, k -> abs(Lv[k]));
ext("even |L'|", even, k -> abs(Ld[k]));
printf("even log Pi = %.45g\n", sum(i = 1, #even, log(abs(Lv[even[i]]))));
