#!/usr/bin/python3
"""What the Python package adds to the calculation, and what a large batch costs in memory.

    PYTHONPATH=build/python bench/python_calls.py
    PYTHONPATH=build/python bench/python_calls.py --rows 1000000

1. Calculator.compute() at constant potential 100 kV (the defaults) and single-phase 150 kV,
   against the calculation alone (the same computation timed in C++, in the same process, without
   reading the arguments or making the Result), as medians of --repeat runs of --calls calls; and
   the same call with the beam quality read (r.hvl1_mm_al), which computes it.
2. compute_many(..., spectra=False) over --rows rows (kV and Al varying row by row), run in a
   fresh interpreter so that its peak resident memory (ru_maxrss) is its own; the interpreter
   with numpy and tavolin imported is given for comparison.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

import tavolin

CASES = [("constant potential 100 kV", dict()), ("single-phase 150 kV", dict(kv=150, rectifier="single-phase"))]
ARGUMENTS = ("kv", "angle", "inherent", "al", "cu", "mas", "rectifier", "measured", "unit")
DEFAULTS = dict(kv=100, angle=12, inherent=2.5, al=0, cu=0, mas=1, rectifier="constant", measured=None, unit="C/kg")

BATCH = """
import json, resource, sys
import numpy as np
import tavolin
rows = int(sys.argv[1])
calc = tavolin.Calculator()
base = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
if rows:
    k = np.arange(rows)
    many = calc.compute_many(kv=40 + (k * 37) % 111, al=(k % 7) * 0.5, spectra=False)
    assert many.shape == (rows,) and not np.isnan(many.hvl1_mm_al).any()
print(json.dumps(dict(base=base, peak=resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)))
"""


def per_call(run, calls, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        run(calls)
        times.append((time.perf_counter() - start) / calls)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--calls", type=int, default=5000)
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--rows", type=int, default=1000000)
    args = parser.parse_args()
    calc = tavolin.Calculator()
    for name, case in CASES:
        values = [{**DEFAULTS, **case}[a] for a in ARGUMENTS]

        def calls(n):
            for _ in range(n):
                calc.compute(**case)

        def calls_with_quality(n):
            for _ in range(n):
                calc.compute(**case).hvl1_mm_al

        alone = per_call(lambda n: calc._core.time_calculation(*values, n, False), args.calls, args.repeat)
        alone_quality = per_call(lambda n: calc._core.time_calculation(*values, n, True), args.calls, args.repeat)
        call = per_call(calls, args.calls, args.repeat)
        call_quality = per_call(calls_with_quality, args.calls, args.repeat)
        print(f"{name}: calculation {1e6 * alone:7.1f} us, compute() {1e6 * call:7.1f} us "
              f"({call / alone:4.2f}x); with the beam quality {1e6 * alone_quality:7.1f} us, "
              f"compute().hvl1_mm_al {1e6 * call_quality:7.1f} us ({call_quality / alone_quality:4.2f}x)")

    for rows in (0, args.rows):
        done = subprocess.run([sys.executable, "-c", BATCH, str(rows)], capture_output=True, text=True, check=True,
                              env=dict(os.environ))
        memory = json.loads(done.stdout)
        if rows == 0:
            print(f"interpreter with numpy and tavolin: {memory['peak'] / 1024:6.0f} MB")
        else:
            print(f"compute_many over {rows} rows, spectra=False: peak {memory['peak'] / 1024:6.0f} MB")


if __name__ == "__main__":
    main()
