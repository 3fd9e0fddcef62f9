#!/usr/bin/env bash
# Installs the package with pip, as a Python user does (pip install --no-build-isolation, with
# setuptools and wheel from Debian's packages), into a scratch prefix, and checks that it imports
# from another folder, finds its data beside it and computes what tavolin-calc computes, bit for
# bit. The compiled half is taken from this build tree (TAVOLIN_CMAKE_BUILD_DIR), which is up to
# date, so the test stays short; without it setup.py configures and builds its own.
set -euo pipefail
source=$1
build=$2
python=$3
calc=$4
prefix=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$prefix" "$elsewhere"' EXIT

TAVOLIN_CMAKE_BUILD_DIR=$build PIP_NO_INDEX=1 "$python" -m pip install --quiet --no-build-isolation --no-deps \
    --no-cache-dir --prefix "$prefix" "$source" 2>&1 | grep -v "Running pip as the 'root' user" || true
package=$(find "$prefix" -path '*/tavolin/__init__.py' -printf '%h\n')
[ -n "$package" ] || { echo "pip installed no tavolin package under $prefix"; exit 1; }
for file in Mus2018.dat default-output.op; do
    [ -f "$package/$file" ] || { echo "$file not installed beside the package"; exit 1; }
done

cd "$elsewhere"
cases=("" "--kv 80 --al 1 --rectifier 3 --mas 10" "--kv 150 --cu 0.2 --rectifier 2" "--kv 60 --measured 2.5 --unit R")
for k in "${!cases[@]}"; do
    # shellcheck disable=SC2086
    "$calc" --data-dir "$package" ${cases[$k]} --json > "case$k.json"
done
PYTHONPATH="$(dirname "$package")" PYTHONDONTWRITEBYTECODE=1 "$python" - "$package" "${cases[@]}" <<'PY'
import json
import os
import sys

import tavolin

package = sys.argv[1]
assert os.path.dirname(tavolin.__file__) == package, tavolin.__file__
calc = tavolin.Calculator()
assert calc.data_places == {"Mus2018.dat": "module directory", "default-output.op": "module directory"}
names = {"--kv": "kv", "--al": "al", "--cu": "cu", "--mas": "mas", "--rectifier": "rectifier",
         "--measured": "measured", "--unit": "unit"}
for k, case in enumerate(sys.argv[2:]):
    words = case.split()
    arguments = {names[w]: v for w, v in zip(words[::2], words[1::2])}
    expected = json.load(open(f"case{k}.json"))
    r = calc.compute(**arguments)
    for key in ["exposure", "air_kerma", "water_dose", "fluence", "energy_fluence", "hvl1_mm_al", "hvl2_mm_al",
                "mean_energy_kev"]:
        assert getattr(r, key) == expected[key], (case, key, getattr(r, key), expected[key])
    assert r.labels == expected["labels"], (case, r.labels)
    assert r.spectrum.tolist() == expected["spectrum"][1:], case
    assert calc.data_files == expected["data_files"], (calc.data_files, expected["data_files"])
PY
echo "pip install test passed"
