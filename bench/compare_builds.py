#!/usr/bin/env python3
"""The same Google Benchmark targets of two builds (kvedit_bench of each),
run in one sitting taking turns, so that a machine that gets slower or
faster weighs on both alike: the median of each target's times over the
rounds, and the new build's ratio to the old one.

    bench/compare_builds.py OLD/bench/kvedit_bench NEW/bench/kvedit_bench \
        [--filter 'BM_LoadVC$|BM_SaveVC$|FindInLines'] [--rounds 7]
"""

import argparse
import json
import statistics
import subprocess
import tempfile


def run(binary, flt, min_time):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([binary, "--benchmark_filter=" + flt,
                        "--benchmark_min_time=%g" % min_time,
                        "--benchmark_out=" + out.name, "--benchmark_out_format=json"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        data = json.load(open(out.name))
    return {b["name"]: (b["real_time"], b["cpu_time"], b["time_unit"])
            for b in data["benchmarks"]}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--filter", default="BM_LoadVC$|BM_SaveVC$|BM_SaveVC_OneLineEdited|"
                    "BM_SaveVC_NothingNew|BM_FindInLinesLastLine|BM_FindInLinesNeverFound")
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--min-time", type=float, default=0.2)
    opts = ap.parse_args()
    times = {"old": {}, "new": {}}
    for r in range(opts.rounds):
        order = [("old", opts.old), ("new", opts.new)]
        if r % 2:
            order.reverse()
        for label, binary in order:
            for name, t in run(binary, opts.filter, opts.min_time).items():
                times[label].setdefault(name, []).append(t)
    print("| target | old: real, CPU | new: real, CPU | new ÷ old (CPU) |")
    print("|---|---|---|---|")
    for name in sorted(set(times["old"]) & set(times["new"])):
        o, n = times["old"][name], times["new"][name]
        unit = o[0][2]
        med = lambda v, k: statistics.median(x[k] for x in v)
        print("| %s | %.1f, %.1f %s | %.1f, %.1f %s | %.2f |" % (
            name, med(o, 0), med(o, 1), unit, med(n, 0), med(n, 1), unit,
            med(n, 1) / med(o, 1)))
    print("\nMedians of %d rounds, the builds taking turns." % opts.rounds)


if __name__ == "__main__":
    main()
