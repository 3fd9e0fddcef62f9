"""compute_many's threads: as many as the process may use, fewer where the system gives fewer,
other Python threads running meanwhile, and Ctrl+C stopping it."""

import json
import os
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

from conftest import DATA_DIR

CORES = len(os.sched_getaffinity(0))


def slow_rows(per_thread):
    # Single-phase at 150 kV: about 0.3 ms a row.
    return dict(kv=np.full(per_thread * CORES, 150), rectifier="single-phase", spectra=False)


def tasks():
    return len(os.listdir("/proc/self/task"))


@pytest.mark.parametrize("threads, expected", [(0, CORES), (None, CORES), (1, 1), (4 * CORES, CORES),
                                               (2**40, CORES)])
def test_threads_run_on_the_usable_cores_while_python_threads_go_on(calc, threads, expected):
    seen = []
    stop = threading.Event()

    def watch():
        while not stop.is_set():
            seen.append(tasks())
            time.sleep(0.001)

    watcher = threading.Thread(target=watch)
    watcher.start()
    while not seen:
        time.sleep(0.001)
    before = len(seen)
    base = tasks()
    many = calc.compute_many(**slow_rows(300 if expected > 1 else 600 // CORES + 1), threads=threads)
    during = len(seen) - before
    stop.set()
    watcher.join()
    assert not np.isnan(many.hvl1_mm_al).any()
    # The watcher went on sampling while the rows were computed...
    assert during >= 10, during
    # ...and saw the threads compute_many started, no more than the cores the process may use.
    assert max(seen) - base == expected, (max(seen), base, expected)


CHILD = """
import json, sys, numpy as np, tavolin
calc = tavolin.Calculator(data_dir=sys.argv[1])
many = calc.compute_many(kv=np.arange(40, 151), rectifier=3, al=[[0], [2]], threads=0)
print(json.dumps([many.hvl1_mm_al.tolist(), many.exposure.tolist(), many.error.tolist()]))
"""


def limited(command, processes):
    """The command with at most `processes` processes and threads for its user: as nobody when
    run as root (whose own limit the kernel does not apply)."""
    limit = ["prlimit", f"--nproc={processes}"]
    if os.geteuid() == 0:
        return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"] + limit + command
    return limit + command


@pytest.mark.parametrize("processes", [1, 2, 4])
def test_fewer_threads_than_cores_when_the_system_gives_fewer(calc, processes):
    environment = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    done = subprocess.run(limited([sys.executable, "-c", CHILD, DATA_DIR], processes), capture_output=True,
                          text=True, env=environment, timeout=120)
    assert done.returncode == 0, done.stderr
    hvl1, exposure, errors = json.loads(done.stdout)
    one = calc.compute_many(kv=np.arange(40, 151), rectifier=3, al=[[0], [2]], threads=1)
    assert hvl1 == one.hvl1_mm_al.tolist() and exposure == one.exposure.tolist()
    assert errors == one.error.tolist()


INTERRUPTED = """
import sys, time, numpy as np, tavolin
calc = tavolin.Calculator(data_dir=sys.argv[1])
rows = np.full(100000, 150)
print("started", flush=True)
try:
    calc.compute_many(kv=rows, rectifier=3, threads=int(sys.argv[2]), spectra=False)
    print("finished")
except KeyboardInterrupt:
    print("interrupted", time.monotonic())
"""


@pytest.mark.parametrize("threads", [1, 0])
def test_ctrl_c_stops_compute_many_with_keyboard_interrupt(threads):
    # The rows take about 30 s on one thread; the interrupt comes 0.3 s in.
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED, DATA_DIR, str(threads)], stdout=subprocess.PIPE,
                             text=True)
    assert child.stdout.readline().strip() == "started"
    time.sleep(0.3)
    sent = time.monotonic()
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=60)
    word, at = out.split()
    assert word == "interrupted", out
    # Well before the rows could have been done (bench/python_calls.py measures how soon).
    assert float(at) - sent < 5, float(at) - sent
