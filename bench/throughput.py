#!/usr/bin/python3
"""Throughput of batches on one thread and on every usable core: Calculator.compute_many and
tavolin-calc --batch --jobs, on 10,000 single-phase rows (the slowest rectifier: every phase of
the waveform is an emission of its own).

    PYTHONPATH=build/python bench/throughput.py --calc build/bin/tavolin-calc
    PYTHONPATH=build/python taskset -c 0,1 bench/throughput.py --calc build/bin/tavolin-calc

One thread and every core are timed in turn, --repeat times; the medians are shown, and the
speed-up is the median of the pairs' ratios, which stays meaningful when the machine's speed drifts
(other work on it) during the run. "cores" is what the process may run on (its affinity mask),
which is also the number of threads that threads=None and --jobs 0 start.
"""

import argparse
import os
import statistics
import subprocess
import tempfile
import time

import numpy as np

import tavolin


def rows(count):
    k = np.arange(count)
    return dict(kv=40 + (k * 37) % 111, al=(k % 3) * 1.0, cu=((k // 3) % 2) * 0.1, rectifier="single-phase")


def seconds(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def paired(repeat, one, every):
    """Median seconds of `one` and `every`, and the median of their ratios pair by pair."""
    pairs = [(seconds(one), seconds(every)) for _ in range(repeat)]
    return (statistics.median(p[0] for p in pairs), statistics.median(p[1] for p in pairs),
            statistics.median(p[0] / p[1] for p in pairs))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--calc", help="tavolin-calc to time as well")
    parser.add_argument("--rows", type=int, default=10000)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    cores = len(os.sched_getaffinity(0))
    calc = tavolin.Calculator()
    columns = rows(args.rows)
    print(f"{args.rows} single-phase rows, {cores} usable cores")

    one = calc.compute_many(**columns, threads=1)
    every = calc.compute_many(**columns)
    assert np.array_equal(one.exposure, every.exposure) and np.array_equal(one.spectrum, every.spectrum)
    t1, tn, ratio = paired(args.repeat, lambda: calc.compute_many(**columns, threads=1),
                           lambda: calc.compute_many(**columns))
    print(f"compute_many  threads=1: {t1:7.3f} s ({1e3 * t1 / args.rows:.3f} ms/row)   "
          f"threads=None: {tn:7.3f} s   speed-up {ratio:5.2f}x")

    if args.calc:
        with tempfile.TemporaryDirectory() as tmp:
            csv = os.path.join(tmp, "rows.csv")
            with open(csv, "w", encoding="utf-8") as f:
                f.write("kv,al,cu,rectifier\n")
                for kv, al, cu in zip(columns["kv"], columns["al"], columns["cu"]):
                    f.write(f"{kv},{al:g},{cu:g},3\n")

            def batch(jobs):
                with open(os.devnull, "wb") as sink:
                    subprocess.run([args.calc, "--batch", csv, "--jobs", str(jobs)], stdout=sink, check=True)

            t1, tn, ratio = paired(args.repeat, lambda: batch(1), lambda: batch(0))
            print(f"tavolin-calc  --jobs 1:  {t1:7.3f} s ({1e3 * t1 / args.rows:.3f} ms/row)   "
                  f"--jobs 0:     {tn:7.3f} s   speed-up {ratio:5.2f}x")


if __name__ == "__main__":
    main()
