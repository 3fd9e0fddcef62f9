#!/usr/bin/python3
"""Runs a grid of cases through tavolin-calc --batch --json and through the independent
reference implementation next to this file, and compares them: labels, warnings, corrected
box texts, refusals and exposure source exactly, numbers and spectrum bins within 1e-9
relative.

    compare.py --calc PATH/tavolin-calc --data-dir DIR [--shard K/N] [--list]

--shard K/N takes the K-th of N shards (K = 1..N) of the grid. Cases that share a tube voltage,
angle and rectifier (and so the same emission) stay in one shard, and the shards are balanced by
the cost of their emissions, so that the reference computes each emission once.
"""

import argparse
import csv
import json
import math
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tavolin_reference as ref  # noqa: E402

RELATIVE_TOLERANCE = 1e-9
# Spectrum bins smaller than this can come from products that passed through the subnormal
# range, where a double keeps few significant bits; such bins need only be that small on both sides.
SPECTRUM_FLOOR = 1e-290

NUMBERS = ("exposure", "air_kerma", "water_dose", "fluence", "energy_fluence", "exposure_at_1m",
           "filter_correction", "spectrum_peak")
COLUMNS = ("kv", "angle", "inherent", "al", "cu", "mas", "rectifier", "measured", "unit")


def case(kv="100", angle="12", inherent="2.5", al="0", cu="0", mas="1", rectifier=1, measured=None, unit="C/kg"):
    return {"kv": kv, "angle": angle, "inherent": inherent, "al": al, "cu": cu, "mas": mas,
            "rectifier": rectifier, "measured": measured, "unit": unit}


def grid():
    cases = []
    kvs = ["20", "30", "30.5", "45", "60", "70", "70.5", "80", "100", "120", "149.9", "150", "150.5", "200"]
    odd_kvs = ["1 00", "12abc", "１２０", "", "abc", "　８０", "1e999", "-50", "＋７０．５", "7e1", "70.00001"]
    # Every voltage with every rectifier, otherwise at the defaults.
    for rectifier in (1, 2, 3):
        for kv in kvs + odd_kvs:
            cases.append(case(kv=kv, rectifier=rectifier))

    # Filtration at three voltages: every added Al with every added Cu, the inherent filtration
    # and the rectifier taking turns.
    inherents = ["0.99", "1", "1.5", "2.5", "3", "", "0"]
    als = ["0", "1", "2.5", "-1", "-2", "5", "0.5"]
    cus = ["0", "0.1", "0.2", "0.5", "1"]
    n = 0
    for kv in ("80", "100", "120"):
        for al in als:
            for cu in cus:
                cases.append(case(kv=kv, inherent=inherents[n % len(inherents)], al=al, cu=cu,
                                  rectifier=1 + n % 3))
                n += 1
    # The reference filtration of the output table (inherent 2.5 mm Al, nothing added) and an
    # equal total made of inherent and added aluminium.
    for rectifier in (1, 2, 3):
        for kv in ("60", "100"):
            cases.append(case(kv=kv, inherent="2.5", rectifier=rectifier))
            cases.append(case(kv=kv, inherent="1.5", al="1", rectifier=rectifier))

    # Target angles with every rectifier.
    for angle in ("6", "7.5", "17.5", "45", "90", "-5"):
        for rectifier in (1, 2, 3):
            for kv in ("60", "100", "150"):
                cases.append(case(kv=kv, angle=angle, rectifier=rectifier))

    # mAs and measured values: every measured entry with every mAs text.
    masses = ["1", "10", "0.5", "0", "-2", "２０", "1 0", "250"]
    measured = [(None, "C/kg"), ("2.58E-04", "C/kg"), ("25.8e-5", "C/kg"), ("0.000258", "C/kg"), ("1", "R"),
                ("0.00876426", "Gy"), ("0", "C/kg"), ("-1", "R"), ("abc", "Gy"), ("1e-3", "R"),
                ("２．５８Ｅ－０４", "C/kg"), ("3 5", "Gy")]
    n = 0
    for value, unit in measured:
        for mas in masses:
            cases.append(case(kv=("70", "100", "140")[n % 3], mas=mas, rectifier=1 + n % 3, measured=value,
                              unit=unit))
            n += 1

    # Odd texts in every box, and the inputs the calculation refuses.
    cases += [
        case(kv="1 00", angle="1 2", inherent="2 .5", al="0 .5", cu=" 0.1", mas="1 0"),
        case(kv="１００", angle="１２", inherent="２．５", al="１", cu="０．１", mas="２"),
        case(kv="12abc", angle="12deg", inherent="3mm", al="1mm", cu="0.1mm", mas="5mAs"),
        case(kv="", angle="12", inherent="", al="", cu="", mas=""),
        case(kv="90", angle="12", inherent="1e0", al="1e-1", cu="+1E-1", mas="\t2"),
        case(kv="100", cu="0.0000001"),
        case(kv="100", al="1e-12"),
        case(angle="0"),
        case(angle=""),
        case(angle="abc"),
        case(angle="180"),
        case(angle="360"),
        case(angle="1e-300"),
        case(angle="1e-310"),
        case(angle="1e999"),
        case(angle="89.99999"),
        case(kv="200", inherent="0", angle="0"),
        case(al="-10"),
        case(al="-1000"),
        case(al="1e999"),
        case(al="-1e999"),
        case(al="1e999", cu="-1e999"),
        case(cu="1000"),
        case(cu="1e999"),
        case(inherent="1e999"),
        case(mas="1e308"),
        case(mas="1e999"),
        case(mas="-0"),
        case(measured="1e308", unit="C/kg"),
        case(measured="1e300", unit="R"),
        case(measured="1e-300", unit="Gy"),
    ]
    return cases


def emission_key(c):
    kvp = ref.text_to_number(c["kv"])
    kvp = 150.0 if kvp > 150 else 30.0 if kvp <= 30 else kvp
    return (kvp, ref.text_to_number(c["angle"]), c["rectifier"])


def emission_cost(key):
    kvp, _, rectifier = key
    return len(ref.phase_angles(rectifier)) * kvp * kvp


def shard_of_cases(cases, k, n):
    """The cases of shard k (1..n): emission groups dealt, dearest first, to the least loaded shard."""
    groups = {}
    for index, c in enumerate(cases):
        groups.setdefault(emission_key(c), []).append(index)
    load = [0.0] * n
    owner = {}
    for key in sorted(groups, key=lambda g: (-emission_cost(g), repr(g))):
        shard = min(range(n), key=lambda p: (load[p], p))
        owner[key] = shard
        load[shard] += emission_cost(key) + 1e3 * len(groups[key])
    return [index for index, c in enumerate(cases) if owner[emission_key(c)] == k - 1]


def run_program(calc, data_dir, cases):
    with tempfile.NamedTemporaryFile("w", suffix=".csv", encoding="utf-8", newline="", delete=False) as f:
        path = f.name
        w = csv.writer(f, quoting=csv.QUOTE_ALL)
        w.writerow(COLUMNS)
        for c in cases:
            w.writerow([c["kv"], c["angle"], c["inherent"], c["al"], c["cu"], c["mas"], str(c["rectifier"]),
                        "" if c["measured"] is None else c["measured"], c["unit"]])
    try:
        p = subprocess.run([calc, "--data-dir", data_dir, "--batch", path, "--json"], capture_output=True)
    finally:
        os.unlink(path)
    rows = [json.loads(line) for line in p.stdout.decode("utf-8").splitlines() if line.strip()]
    return p.returncode, p.stderr.decode("utf-8", "replace"), rows


def relative_difference(a, b):
    if a == b:
        return 0.0
    if not (math.isfinite(a) and math.isfinite(b)):
        return math.inf
    return abs(a - b) / max(abs(a), abs(b))


def describe(c):
    fields = []
    for name in COLUMNS:
        if name == "measured" and c[name] is None:
            continue
        if name == "unit" and c["measured"] is None:
            continue
        fields.append("%s=%r" % (name, c[name]))
    return " ".join(fields)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--calc", required=True, help="the tavolin-calc program")
    parser.add_argument("--data-dir", required=True)
    parser.add_argument("--shard", default="1/1", help="K/N: the K-th of N shards of the grid")
    parser.add_argument("--list", action="store_true", help="print the cases of the shard and stop")
    a = parser.parse_args()
    k, n = (int(x) for x in a.shard.split("/"))
    if not 1 <= k <= n:
        parser.error("--shard K/N needs 1 <= K <= N")

    all_cases = grid()
    chosen = shard_of_cases(all_cases, k, n)
    cases = [all_cases[i] for i in chosen]
    if a.list:
        for i, c in zip(chosen, cases):
            print(i, describe(c))
        return 0

    started = time.process_time()
    reference = ref.Reference(a.data_dir)
    expected = [reference.compute(**c) for c in cases]
    reference_cpu = time.process_time() - started

    status, stderr, rows = run_program(a.calc, a.data_dir, cases)
    failures = []
    refused = any(e["error"] is not None for e in expected)
    if status != (3 if refused else 0):
        failures.append("tavolin-calc exited with %d, expected %d\n%s" % (status, 3 if refused else 0, stderr))
    if len(rows) != len(cases):
        failures.append("tavolin-calc gave %d rows for %d cases\n%s" % (len(rows), len(cases), stderr))

    worst = (0.0, "")
    worst_bin = (0.0, "")
    for number, (index, c, e, r) in enumerate(zip(chosen, cases, expected, rows), start=1):
        where = "case %d (%s)" % (index, describe(c))
        problems = []
        if r.get("row") != number:
            problems.append("row %r, expected %d" % (r.get("row"), number))
        error = r.get("error")["ja"] if r.get("error") else None
        if error != e["error"]:
            problems.append("refusal: program %r, reference %r" % (error, e["error"]))
        warnings = [w["ja"] for w in r.get("warnings", [])]
        if warnings != e["warnings"]:
            problems.append("warnings: program %r, reference %r" % (warnings, e["warnings"]))
        if e["error"] is None and r.get("error") is None:
            for name in ("corrected_texts", "labels", "exposure_source"):
                if r.get(name) != e[name]:
                    problems.append("%s: program %r, reference %r" % (name, r.get(name), e[name]))
            for name in NUMBERS:
                got, want = float(r[name]), e[name]
                d = relative_difference(got, want)
                if d > worst[0]:
                    worst = (d, "%s of %s" % (name, where))
                if d > RELATIVE_TOLERANCE:
                    problems.append("%s: program %r, reference %r (relative difference %.3g)" % (name, got, want, d))
            spectrum = r.get("spectrum", [])
            if len(spectrum) != len(e["spectrum"]):
                problems.append("spectrum has %d slots, expected %d" % (len(spectrum), len(e["spectrum"])))
            for i, (got, want) in enumerate(zip(spectrum, e["spectrum"])):
                got = float(got)
                if max(abs(got), abs(want)) < SPECTRUM_FLOOR:
                    continue
                d = relative_difference(got, want)
                if d > worst_bin[0]:
                    worst_bin = (d, "spectrum bin %d of %s" % (i, where))
                if d > RELATIVE_TOLERANCE:
                    problems.append("spectrum bin %d (%g keV): program %r, reference %r (relative difference %.3g)"
                                    % (i, 0.5 * i, got, want, d))
        if problems:
            failures.append(where + ":\n    " + "\n    ".join(problems))

    print("shard %d/%d: %d cases (%d refused), %d emissions, reference CPU %.2f s"
          % (k, n, len(cases), sum(e["error"] is not None for e in expected),
             len({emission_key(c) for c in cases}), reference_cpu))
    print("largest relative difference: quantities %.3g (%s); spectrum bins %.3g (%s)"
          % (worst[0], worst[1], worst_bin[0], worst_bin[1]))
    if failures:
        print("%d mismatches:" % len(failures))
        for f in failures[:40]:
            print(f)
        if len(failures) > 40:
            print("... and %d more" % (len(failures) - 40))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
