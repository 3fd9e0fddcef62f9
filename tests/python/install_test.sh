#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the installed module, imported by
# the interpreter it was built for from a directory without data files, finds the installed data
# and computes what the installed tavolin-calc computes.
set -euo pipefail
build=$1
python=$2
moduledir=$3
prefix=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$prefix" "$elsewhere"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
ls "$prefix/$moduledir"/tavolin/_core.*.so "$prefix/$moduledir"/tavolin/__init__.py >/dev/null || { echo "package not installed in $moduledir"; exit 1; }

cd "$elsewhere"
"$prefix/bin/tavolin-calc" --json > calc.json
PYTHONPATH="$prefix/$moduledir" PYTHONDONTWRITEBYTECODE=1 "$python" - "$prefix" <<'PY'
import json
import os
import sys

import tavolin

prefix = sys.argv[1]
assert tavolin.__file__.startswith(prefix), tavolin.__file__
calc = tavolin.Calculator()
for name, used in calc.data_files.items():
    assert used["path"] == os.path.join(prefix, "share", "tavolin", name), (name, used)
expected = json.load(open("calc.json"))
assert calc.data_files == expected["data_files"], (calc.data_files, expected["data_files"])
r = calc.compute()
for key in ["exposure", "air_kerma", "water_dose", "fluence", "energy_fluence", "hvl1_mm_al"]:
    assert getattr(r, key) == expected[key], (key, getattr(r, key), expected[key])
assert r.labels == expected["labels"], r.labels
PY
echo "python install test passed"
