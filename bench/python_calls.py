#!/usr/bin/python3
"""What the Python package adds to the calculation, and what a large batch costs in memory.

    PYTHONPATH=build/python bench/python_calls.py
    PYTHONPATH=build/python bench/python_calls.py --rows 1000000

1. Calculator.compute() at constant potential 100 kV (the defaults) and single-phase 150 kV,
   against the calculation alone (the same computation timed in C++, in the same process, without
   reading the arguments or making the Result), timed in turn --repeat times over --calls calls
   (medians, and the median of the pairs' ratios); and
   the same call with the beam quality read (r.hvl1_mm_al), which computes it.
2. How soon Ctrl+C stops compute_many: SIGINT to a child computing a long batch, on one thread
   and on every core, and the time until its KeyboardInterrupt (medians of 5).
3. compute_many(..., spectra=False) over --rows rows (kV and Al varying row by row), run in a
   fresh interpreter so that its peak resident memory (ru_maxrss) is its own; the interpreter
   with numpy and tavolin imported is given for comparison.
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import time

import tavolin

CASES = [("constant potential 100 kV", dict()), ("single-phase 150 kV", dict(kv=150, rectifier="single-phase"))]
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


INTERRUPTED = """
import sys, time, numpy as np, tavolin
calc = tavolin.Calculator()
print("started", flush=True)
try:
    calc.compute_many(kv=np.full(200000, 150), rectifier=3, threads=int(sys.argv[1]), spectra=False)
    print("finished")
except KeyboardInterrupt:
    print("interrupted", time.monotonic())
"""


def interrupt_latency(threads):
    """Seconds from SIGINT to KeyboardInterrupt in a child computing a batch on `threads` threads."""
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED, str(threads)], stdout=subprocess.PIPE, text=True)
    assert child.stdout.readline().strip() == "started"
    time.sleep(0.5)
    sent = time.monotonic()
    child.send_signal(signal.SIGINT)
    word, at = child.communicate(timeout=120)[0].split()
    assert word == "interrupted"
    return float(at) - sent


def seconds_per_call(run, calls):
    start = time.perf_counter()
    run(calls)
    return (time.perf_counter() - start) / calls


def paired(alone, call, calls, repeat):
    """Median seconds per call of `alone` and `call`, timed in turn, and the median of their ratios
    pair by pair, which stays meaningful when the machine's speed drifts (other work on it)."""
    pairs = [(seconds_per_call(alone, calls), seconds_per_call(call, calls)) for _ in range(repeat)]
    return (statistics.median(p[0] for p in pairs), statistics.median(p[1] for p in pairs),
            statistics.median(p[1] / p[0] for p in pairs))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--calls", type=int, default=5000)
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--rows", type=int, default=1000000)
    args = parser.parse_args()
    calc = tavolin.Calculator()
    for name, case in CASES:
        values = {**DEFAULTS, **case}

        def calls(n):
            for _ in range(n):
                calc.compute(**case)

        def calls_with_quality(n):
            for _ in range(n):
                calc.compute(**case).hvl1_mm_al

        alone, call, ratio = paired(lambda n: calc._core.time_calculation(n, False, **values), calls, args.calls,
                                    args.repeat)
        alone_quality, call_quality, ratio_quality = paired(
            lambda n: calc._core.time_calculation(n, True, **values), calls_with_quality, args.calls, args.repeat)
        print(f"{name}: calculation {1e6 * alone:7.1f} us, compute() {1e6 * call:7.1f} us "
              f"({ratio:4.2f}x); with the beam quality {1e6 * alone_quality:7.1f} us, "
              f"compute().hvl1_mm_al {1e6 * call_quality:7.1f} us ({ratio_quality:4.2f}x)")

    for threads in (1, 0):
        latency = statistics.median(interrupt_latency(threads) for _ in range(5))
        print(f"Ctrl+C to KeyboardInterrupt, threads={threads}: {1e3 * latency:5.0f} ms")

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
