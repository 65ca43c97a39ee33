#!/usr/bin/env python3
"""The benchmark's table, from the files that bench/run leaves per build.

Each run's results file (kept by bench/run as <kind>.<round>.json) lists
every timed stage in order, "stage_times": its title and its processor
time; a stage that writes an array file is followed by the writing time
under the file's name.  "processor_seconds" is the run's processor time up
to the results file, which ends the run.  Each row of the table is a stage
together with the writing of its file, set beside its floor: the part of it
that no implementation can avoid, as the companion program measured it.
With several rounds per build (companion, COMPUTE, INV,NORMS, in turn) each
section of the table shows the round with the least processor time, with the
floors of that round's own companion: the speed of a shared machine drifts
between rounds, and a stage and its floor are only comparable when measured
close together.

usage: table.py DIR...   (one directory per build, as bench/run fills them)
       table.py --threads DIR...   (the same after bench/run --threads)
"""
import glob
import json
import os
import re
import sys

# The inverse transform's result file, "<base>-fft<sequence>_INV<ext>".
INVERSE_FILE = re.compile(r"-fft(\w+)_INV\.\w+$")
TOTAL = "processor time"


def timings(path):
    """[(sequence, title, seconds)] of a results file in the order timed,
    and last (None, TOTAL, the run's processor time).  sequence is that of
    the inverse transform a stage belongs to (each inverse's stages start
    with its initial copy and hold its result file), or None."""
    with open(path) as f:
        results = json.load(f)
    stages = [(t["stage"], float(t["seconds"])) for t in results["stage_times"]]
    out, sequence = [], None
    for i, (title, seconds) in enumerate(stages):
        if title.startswith("FFT_INV(): Initial copy"):
            sequence = next((m[1] for m in (INVERSE_FILE.search(t) for t, _ in stages[i:]) if m), None)
        out.append((sequence, title, seconds))
    out.append((None, TOTAL, float(results["processor_seconds"])))
    return out


class Floors(dict):
    """The companion's measurements; sum(...) of keys it lacks is None."""

    def sum(self, *terms):
        total = 0.0
        for factor, key in terms:
            if key not in self:
                return None
            total += factor * self[key]
        return total


def floors(path):
    d = Floors()
    with open(path) as f:
        for line in f:
            if line.startswith("= "):
                key, seconds = line[2:].split()[:2]
                d[key] = float(seconds)
    return d


def usr_time(path):
    """Wall time, user + system time, peak RSS and status from time -v."""
    t = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.strip().rpartition(": ")
            if key:
                t[key] = value
    seconds = 0.0
    for part in t.get("Elapsed (wall clock) time (h:mm:ss or m:ss)", "0").split(":"):
        seconds = 60 * seconds + float(part)
    return {
        "wall": seconds,
        "cpu": float(t.get("User time (seconds)", 0)) + float(t.get("System time (seconds)", 0)),
        "rss": int(t.get("Maximum resident set size (kbytes)", 0)),
        "status": t.get("Exit status", "?"),
    }


def disk(path):
    with open(path) as f:
        return int(f.read().split()[1])


def one(run, title):
    hits = [s for _, t, s in run if t == title]
    return hits[0] if hits else None


def compute_rows(b, run, f):
    """[(label, floor described, seconds, floor seconds)] of a COMPUTE run."""
    # A run writes its files anew; the kernel's pages for them cost what
    # writing a new file costs (writenew), not what rewriting one does.
    w = (1, "writenew")
    rows = [("Plan generation", "plan", one(run, "Plan generation"), f.sum((1, "fftplan")))]
    stages = [
        ("LNGammaOdd computation", "-LGodd", "walk + n (lgamma + logsin + sincos) + write",
         [(1, "walk"), (1, "lgamma"), (1, "logsin"), (1, "sincos")]),
        # A pair of sequences shares one transform: its line carries the
        # packing and the transform, the second member's line the separation.
        ("FFT(LGodd)", "-fftLGodd", "pack + fft + write", [(1, "fft")]),
        ("AK computation", "-ak", "walk + n sincos + write", [(1, "walk"), (1, "sincos")]),
        ("FFT(AK)", "-fftAK", "separation + write", [(1, "scale")]),
        ("OddResult computation", None, "oddscan", [(1, "oddscan")]),
        ("S computation", "-S", "walk + n s + write", [(1, "walk"), (1, "s")]),
        ("Sfft", "-fftS", "pack + fft + write", [(1, "fft")]),
        ("mkLGeven", "-LGeven", "walk + n logsin + write", [(1, "walk"), (1, "logsin")]),
        ("LGevenfft", "-fftLGeven", "separation + write", [(1, "scale")]),
        ("EvenResult computation", None, "evenscan", [(1, "evenscan")]),
    ]
    for title, stem, what, terms in stages:
        t = one(run, title)
        label = title
        if stem is not None:
            wt = one(run, "bench" + stem + b.ext)
            t = None if t is None or wt is None else t + wt
            terms = terms + [w]
            label += " + write"
        rows.append((label, what, t, f.sum(*terms)))
    total = one(run, TOTAL)
    staged = sum(s for _, t, s in run if t != TOTAL)
    # Outside every timed stage: creating the work arrays, mapping the eight
    # saved files back, the report.  A few milliseconds; no floor is set.
    rows.append(("untimed (processor time - stages)", "-", None if total is None else total - staged, None))
    rows.append(("processor time (COMPUTE)", "2 fft", total, f.sum((2, "fft"))))
    return rows


def inverse_rows(b, run, f):
    """The same for an INV,NORMS run: one row per inverse (its load and
    normalisation, its transform and the writing of its result)."""
    rows = [("Inverse plan generation time", "plan", one(run, "Inverse plan generation time"),
             f.sum((1, "fftplan")))]
    floor = f.sum((1, "mapread"), (1, "scale"), (1, "fft"), (1, "writenew"))
    for seq in ("LGodd", "AK", "S", "LGeven"):
        lines = [(t, s) for h, t, s in run if h == seq and t and t.startswith("FFT_INV():")]
        t = sum(s for _, s in lines) if lines else None
        rows.append((f"inverse {seq}", "mapread + scale + fft + write", t, floor))
    total = one(run, TOTAL)
    # The result file's writing time is timed inside "Result copy".
    nested = sum(s for _, t, s in run if t and t.endswith("_INV" + b.ext))
    staged = sum(s for _, t, s in run if t != TOTAL) - nested
    # S and AK are compared with their even and odd positions apart.
    rows.append(("norms, report (processor time - stages)", "8 mapread + 2 normsplit + 2 normscan",
                 None if total is None else total - staged,
                 f.sum((8, "mapread"), (2, "normsplit"), (2, "normscan"))))
    floors_above = [r[3] for r in rows]
    rows.append(("processor time (INV,NORMS)", "sum of the floors above", total,
                 None if None in floors_above else sum(floors_above)))
    return rows


class Build:
    def __init__(self, d):
        meta = dict(line.split(None, 1) for line in open(os.path.join(d, "meta")).read().splitlines())
        self.name = meta["build"]
        self.ext = ".qd" if self.name == "quad" else ".ld"
        self.q = int(meta["q"])
        self.n = (self.q - 1) // 2
        self.sections = {}
        for kind, rowsof in (("compute", compute_rows), ("inv", inverse_rows)):
            runs = sorted(glob.glob(os.path.join(d, kind + ".*.json")))
            if not runs:
                sys.exit(f"table.py: no {kind} run in {d}")
            times = [usr_time(p[:-5] + ".time") for p in runs]
            for t in times:
                if t["status"] != "0":
                    sys.exit(f"table.py: a {kind} run of {self.name} ended with status {t['status']}")
            # The round with the least processor time, and its own companion.
            best = None
            for p in runs:
                r = p[:-5].rsplit(".", 1)[1]
                companion = os.path.join(d, f"unavoidable.{r}.out")
                if not os.path.exists(companion):
                    sys.exit(f"table.py: {p} has no companion {companion}")
                run, f = timings(p), floors(companion)
                total = one(run, TOTAL)
                if best is None or (total is not None and total < best[0]):
                    best = (total, r, rowsof(self, run, f), f)
            # The transforms of a run do the same work (the two packed ones
            # of COMPUTE, the four inverse ones): the spread of their times
            # is the noise of the machine during that run.
            ffts = [x for _, t, x in timings(os.path.join(d, f"{kind}.{best[1]}.json"))
                    if t in ("FFT(LGodd)", "Sfft") or (t and "inverse plan execute" in t)]
            self.sections[kind] = {
                "spread": max(ffts) / min(ffts) if ffts and min(ffts) > 0 else None,
                "rows": best[2],
                "round": best[1],
                "floors": best[3],
                "runs": len(runs),
                "wall": [t["wall"] for t in times],
                "cpu": [t["cpu"] for t in times],
                "rss": max(t["rss"] for t in times),
                "disk": disk(runs[-1][:-5] + ".disk"),
            }


def sec(x):
    if x is None:
        return "-"
    return f"{x:.3f}" if x < 100 else f"{x:.1f}"


def ratio(t, floor):
    if t is None or not floor:
        return "-"
    return f"{t / floor:.2f}"


def spread(values):
    lo, hi = min(values), max(values)
    return f"{lo:.2f}" if len(values) == 1 else f"{lo:.2f}-{hi:.2f}"


def main(dirs):
    builds = [Build(d) for d in dirs]
    if len({b.q for b in builds}) != 1:
        sys.exit("table.py: the builds were run for different q")
    b0 = builds[0]
    print(f"\nq = {b0.q}, n = {b0.n}; processor seconds as the programs report them; "
          "floor: the companion's unavoidable part; x = stage / floor")
    for b in builds:
        c, i = b.sections["compute"], b.sections["inv"]
        if c["runs"] > 1 or i["runs"] > 1:
            print(f"{b.name}: COMPUTE from round {c['round']} of {c['runs']}, INV,NORMS from round "
                  f"{i['round']} of {i['runs']} (least processor time), each with its round's floors")
    print()
    print("| stage | floor | " + " | ".join(f"{b.name} s | floor s | x" for b in builds) + " |")
    print("|---|---|" + "---:|---:|---:|" * len(builds))
    for kind, name in (("compute", "COMPUTE"), ("inv", "INV,NORMS")):
        per = [b.sections[kind] for b in builds]
        for i, (label, what, _, _) in enumerate(per[0]["rows"]):
            cells = " | ".join(f"{sec(p['rows'][i][2])} | {sec(p['rows'][i][3])} | {ratio(p['rows'][i][2], p['rows'][i][3])}"
                               for p in per)
            print(f"| {label} | {what} | {cells} |")
        for label, cell in (("slowest / fastest of its transforms", lambda p: ratio(p["spread"], 1)),
                            ("wall time (s)", lambda p: spread(p["wall"])),
                            ("user + sys (s)", lambda p: spread(p["cpu"])),
                            ("peak RSS (MiB)", lambda p: f"{p['rss'] / 1024:.0f}"),
                            ("disk after (MiB)", lambda p: f"{p['disk'] / 1024:.0f}")):
            print(f"| {name}: {label} | | " + " | ".join(f"{cell(p)} | |" for p in per) + " |")
    print("\nThe floors of the COMPUTE round (companion, processor seconds):\n")
    keys = list(b0.sections["compute"]["floors"])
    print("| floor | " + " | ".join(b.name + " s" for b in builds) + " |")
    print("|---|" + "---:|" * len(builds))
    for k in keys:
        print(f"| {k} | " + " | ".join(sec(b.sections["compute"]["floors"].get(k)) for b in builds) + " |")


def threads_main(dirs):
    """The table of a thread-count run of bench/run: per build and count,
    COMPUTE's wall time and its speed-up over the first count, the packed
    transforms' own lines (wall time when the count is above one), and a
    bare transform's wall time from the companion."""
    print("\n| build | threads | COMPUTE wall s | speed-up | FFT(LGodd) s | Sfft s | bare transform wall s "
          "| its speed-up | peak RSS (MiB) |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for d in dirs:
        meta = dict(line.split(None, 1) for line in open(os.path.join(d, "meta")).read().splitlines())
        first = None
        for t in meta["threads"].split(","):
            runs = sorted(glob.glob(os.path.join(d, f"compute-t{t}.*.json")))
            if not runs:
                sys.exit(f"table.py: no COMPUTE run with {t} threads in {d}")
            times = [usr_time(p[:-5] + ".time") for p in runs]
            if any(x["status"] != "0" for x in times):
                sys.exit(f"table.py: a COMPUTE run of {meta['build']} with {t} threads failed")
            best = min(range(len(runs)), key=lambda i: times[i]["wall"])
            run = timings(runs[best])
            f = floors(os.path.join(d, "wall.out"))
            wall = times[best]["wall"]
            first = first or wall
            bare = f.get(f"fftwall-{t}")
            print(f"| {meta['build']} | {meta['cores'] if t == '0' else t}{' (0)' if t == '0' else ''} | "
                  f"{sec(wall)} | {ratio(first, wall)} | {sec(one(run, 'FFT(LGodd)'))} | {sec(one(run, 'Sfft'))} | "
                  f"{sec(bare)} | {ratio(f.get('fftwall-1'), bare)} | "
                  f"{max(x['rss'] for x in times) / 1024:.0f} |")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if sys.argv[1] == "--threads":
        threads_main(sys.argv[2:])
    else:
        main(sys.argv[1:])
