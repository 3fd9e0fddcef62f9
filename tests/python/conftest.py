"""Shared set-up of the Python module's tests: the module from the build tree (PYTHONPATH), the
shipped data files and the tavolin-calc program of the same build, as CTest passes them."""

import json
import os
import subprocess

import pytest

import tavolin

DATA_DIR = os.environ["TAVOLIN_DATA_DIR"]
TAVOLIN_CALC = os.environ["TAVOLIN_CALC"]


@pytest.fixture(scope="session")
def calc():
    return tavolin.Calculator(data_dir=DATA_DIR)


@pytest.fixture(scope="session")
def run_batch(tmp_path_factory):
    """Runs tavolin-calc --batch --json on rows of column texts; returns its JSON lines."""

    def run(columns, rows):
        path = tmp_path_factory.mktemp("batch") / "rows.csv"
        quoted = lambda text: '"' + text.replace('"', '""') + '"'
        lines = [",".join(columns)] + [",".join(quoted(v) for v in row) for row in rows]
        path.write_text("\n".join(lines) + "\n", encoding="utf-8")
        done = subprocess.run([TAVOLIN_CALC, "--data-dir", DATA_DIR, "--batch", str(path), "--json"],
                              capture_output=True, text=True, check=False)
        assert done.returncode in (0, 3), done.stderr
        return [json.loads(line) for line in done.stdout.splitlines()]

    return run
