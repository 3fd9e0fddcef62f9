#!/usr/bin/python3
"""Writes the case tables of the golden record: cases.tsv (Module1 replay), cli_cases.tsv
(single runs of tavolin-calc) and batch.csv (one --batch run). Run it from anywhere; the
tables are written beside this script. Fields are separated by tabs so that a text may be
empty or hold blanks."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

BASE = {"kv": "100", "inh": "2.5", "al": "0", "cu": "0", "angle": "12", "mas": "1"}
ORDER = ["kv", "inh", "al", "cu", "angle", "mas"]  # Text1..Text6

KVS = ["20", "25", "29.9", "30", "30.5", "35", "40", "50", "60", "70", "70.5", "80", "90",
       "100", "110", "120", "125", "130", "140", "149.9", "150", "150.5", "160", "200"]
ANGLES = ["90", "0", "0.000001", "0.5", "1", "6", "12", "20", "45", "89.9", "135", "180",
          "-10", "360", "1e400"]
INHERENT = ["0", "0.5", "0.99", "1", "1.01", "2.5", "5", "-1", "-1000"]
AL = ["0", "0.5", "1", "2.5", "10", "-1", "-5", "100", "10000"]
CU = ["0", "0.05", "0.1", "0.5", "1", "-0.1", "-1", "10", "1000"]
MAS = ["0", "-1", "2.5", "0.001", "1e-300", "1e300", "1e400", "-1e400"]
MEASURED = ["0.0001", "2.58e-4", "0.5", "+3", ".5", "1e-320", "1e300", "1e400", "0", "-1", "",
            "abc", "1 00", "１００", "12abc"]
ODD = ["1 00", "12abc", "１００", "", "1e400", "-1e400", " 80", "80 ", "8 0", "abc", ".",
       "1e", "1e+", "0x10", "1,5", "1.5.5", "－１", "　８０", "８０．５", "１ｅ２", "+.5e1"]
UNITS = ["C/kg", "R", "Gy"]


def boxes(**over):
    v = dict(BASE)
    v.update(over)
    return "\t".join(["boxes"] + [v[k] for k in ORDER])


cases = []  # (id, [command lines], single-step options for the command line or None)


def single(cid, rect, over, measured=None):
    lines = [boxes(**over), "rectifier\t%d" % rect]
    if measured is not None:
        lines.append("measured\t%s\t%s" % measured)
    lines.append("ok")
    opts = None
    if rect in (1, 2, 3):
        opts = dict(BASE)
        opts.update(over)
        opts["rect"] = str(rect)
        opts["measured"] = measured
    cases.append((cid, lines, opts))


for r in (1, 2, 3):
    for kv in KVS:
        single("kv r%d kv=%s" % (r, kv), r, {"kv": kv})
for r in (1, 2, 3):
    for kv in ("50", "100", "150"):
        for a in ANGLES:
            single("angle r%d kv=%s angle=%s" % (r, kv, a), r, {"kv": kv, "angle": a})
for r in (1, 2, 3):
    for kv in ("60", "150"):
        for v in INHERENT:
            single("inherent r%d kv=%s inh=%s" % (r, kv, v), r, {"kv": kv, "inh": v})
        for v in AL:
            single("al r%d kv=%s al=%s" % (r, kv, v), r, {"kv": kv, "al": v})
        for v in CU:
            single("cu r%d kv=%s cu=%s" % (r, kv, v), r, {"kv": kv, "cu": v})
for r in (1, 2, 3):
    for v in MAS:
        single("mas r%d mas=%s" % (r, v), r, {"kv": "80", "mas": v})
for r, kv in ((1, "60"), (2, "120"), (3, "90")):
    for u in UNITS:
        for v in MEASURED:
            single("measured r%d kv=%s %s [%s]" % (r, kv, u, v), r, {"kv": kv}, (u, v))
for u in UNITS:
    single("measured mas=0 %s" % u, 1, {"mas": "0"}, (u, "0.001"))
    single("measured thick Cu %s" % u, 1, {"cu": "1000"}, (u, "0.001"))
for k, name in enumerate(ORDER):
    for v in ODD:
        single("text r1 %s=[%s]" % (name, v), 1, {name: v})
for v in ("1 00", "１００", "", "1e400"):
    for name in ORDER:
        single("text r3 %s=[%s]" % (name, v), 3, {name: v})
for r in (0, 4, -1):
    for kv in ("40", "100", "150"):
        single("rectifier r%d kv=%s" % (r, kv), r, {"kv": kv})
single("combined r2 thick Al and Cu", 2, {"kv": "150", "al": "10", "cu": "1", "inh": "0.99"})
single("combined r3 negative filters", 3, {"kv": "30.5", "al": "-1", "cu": "-0.1", "angle": "135"})

# Several routines on one Module1: what one press leaves behind is read by the next.
seq = []
seq.append(("sequence OK 60, 150, refused, OK", [
    boxes(kv="60"), "rectifier\t1", "ok",
    "box\t1\t150", "ok",
    "box\t5\t0", "ok",
    "box\t5\t12", "box\t1\t60", "ok"]))
seq.append(("sequence measured then OK twice", [
    boxes(kv="80"), "rectifier\t2", "measured\tR\t0.5", "ok", "box\t1\t120", "ok",
    "measured\tGy\tabc", "ok"]))
seq.append(("sequence spectrum alone", [boxes(kv="70.5"), "rectifier\t3", "spectrum"]))
seq.append(("sequence table alone after a spectrum", [
    boxes(kv="110", mas="2.5"), "rectifier\t1", "spectrum", "table"]))
seq.append(("sequence table on fresh state", [boxes(kv="90"), "rectifier\t2", "table"]))
seq.append(("sequence rectifier change between OKs", [
    boxes(kv="130"), "rectifier\t1", "ok", "rectifier\t3", "ok", "rectifier\t2", "ok"]))
seq.append(("sequence refusals keep the last result", [
    boxes(kv="100"), "rectifier\t1", "ok", "box\t4\t1000", "ok", "box\t4\t0", "box\t6\t1e400", "ok",
    "box\t6\t1", "box\t2\t-1e400", "ok", "spectrum", "table"]))
seq.append(("sequence kV 150 then 30 then 75", [
    boxes(kv="200"), "rectifier\t3", "ok", "box\t1\t10", "ok", "box\t1\t75", "ok"]))
seq.append(("sequence measured source kept", [
    boxes(kv="60"), "rectifier\t1", "measured\tC/kg\t0.0002", "ok", "box\t1\t140", "ok",
    "source\t2", "ok", "measured\tC/kg\t-1", "ok"]))
seq.append(("sequence spectrum then OK then spectrum", [
    boxes(kv="140"), "rectifier\t2", "spectrum", "box\t1\t40", "ok", "box\t1\t145", "spectrum", "table"]))
for cid, lines in seq:
    cases.append((cid, lines, None))

ids = [c[0] for c in cases]
assert len(ids) == len(set(ids)), "case ids must be unique"
for cid, lines, _ in cases:
    assert "\t" not in cid

with open(os.path.join(HERE, "cases.tsv"), "w", encoding="utf-8", newline="\n") as f:
    f.write("# Module1 replay cases; written by make_cases.py\n")
    for cid, lines, _ in cases:
        f.write("case\t%s\n" % cid)
        for line in lines:
            f.write(line + "\n")


def cli_args(o):
    a = ["--kv=" + o["kv"], "--inherent=" + o["inh"], "--al=" + o["al"], "--cu=" + o["cu"],
         "--angle=" + o["angle"], "--mas=" + o["mas"], "--rectifier=" + o["rect"]]
    if o["measured"] is not None:
        a += ["--measured=" + o["measured"][1], "--unit=" + o["measured"][0]]
    return a


singles = [(cid, o) for cid, _, o in cases if o is not None]

# Single runs: a spread over the grid (every fifteenth case) and every measured unit.
picked = [s for k, s in enumerate(singles) if k % 15 == 0]
picked += [s for s in singles if s[0].startswith("measured r1 ") and s[0].endswith(("[0.5]", "[-1]", "[]"))]
with open(os.path.join(HERE, "cli_cases.tsv"), "w", encoding="utf-8", newline="\n") as f:
    f.write("# tavolin-calc runs (each also gets --data-dir); written by make_cases.py\n")
    for cid, o in picked:
        f.write("\t".join([cid] + cli_args(o) + ["--json"]) + "\n")
    f.write("\t".join(["text only r1 kv=70.5", "--kv=70.5"]) + "\n")
    f.write("\t".join(["usage bad rectifier", "--rectifier=4", "--json"]) + "\n")
    f.write("\t".join(["usage unit without measured", "--unit=R", "--json"]) + "\n")


def csv_field(s):
    return '"' + s.replace('"', '""') + '"'


with open(os.path.join(HERE, "batch.csv"), "w", encoding="utf-8", newline="\n") as f:
    f.write("kv,inherent,al,cu,angle,mas,rectifier,measured,unit\n")
    for cid, o in singles:
        m = o["measured"] or ("", "")
        row = [o["kv"], o["inh"], o["al"], o["cu"], o["angle"], o["mas"], o["rect"], m[1], m[0]]
        f.write(",".join(csv_field(x) for x in row) + "\n")

print("%d module cases, %d command-line runs, %d batch rows" % (len(cases), len(picked) + 3, len(singles)))
