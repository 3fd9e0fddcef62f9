#!/usr/bin/python3
"""Figures and plots of docs/validation.md: Tavolin's beam quality beside the IEC 61267 RQR
qualities and beside two public spectrum programs, and its tube output beside the peer's.

    cmake --build build && PYTHONPATH=build/python tools/validation/make_plots.py

Reads the reference figures in docs/validation/data/, computes Tavolin's own with the module
(the shipped data files, 12 degree target, 2.5 mm Al inherent filtration, constant potential),
writes docs/validation/*.png and docs/validation/tavolin-figures.csv, and prints the tables of
the page in Markdown.
"""

import csv
import math
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import tavolin  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "docs", "validation")
DATA = os.path.join(OUT, "data")
SETTINGS = dict(angle=12, inherent=2.5, rectifier="constant")
GRAY_PER_C_PER_KG = 33.97  # air kerma per exposure, J/C
SHORT = {"SpekPy": "SpekPy 2.5.3", "xpecgen": "xpecgen 1.3.0"}
STYLE = {"Tavolin": dict(color="tab:red", marker="o"), "SpekPy": dict(color="tab:blue", marker="s"),
         "xpecgen": dict(color="tab:green", marker="^"), "IEC 61267": dict(color="black", marker="x", linestyle="")}


def read(name):
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        return list(csv.DictReader(f))


def peer_name(label):
    return "SpekPy" if label.startswith("SpekPy") else "xpecgen"


def added_al_for_hvl1(calc, kv, hvl1):
    """The added aluminium, mm, at which the first half-value layer is `hvl1`: HVL1 grows with
    the added aluminium, so bisection on a bracket that holds it converges."""
    low, high = -1.0, 10.0
    at = lambda al: calc.compute(kv=kv, al=al, **SETTINGS).hvl1_mm_al
    assert at(low) < hvl1 < at(high), (kv, hvl1)
    for _ in range(60):
        mid = 0.5 * (low + high)
        if at(mid) < hvl1:
            low = mid
        else:
            high = mid
    return 0.5 * (low + high)


def rqr(calc):
    table = read("iec61267-rqr.csv")
    peers = {}
    for row in read("peer-rqr.csv"):
        peers[(peer_name(row["peer"]), row["quality"])] = (float(row["added_al_mm"]),
                                                          float(row["homogeneity_at_table_hvl1"]))
    rows = []
    for q in table:
        kv, hvl1 = float(q["kV"]), float(q["hvl1_mm_al"])
        al = added_al_for_hvl1(calc, kv, hvl1)
        r = calc.compute(kv=kv, al=al, **SETTINGS)
        rows.append(dict(quality=q["quality"], kv=kv, hvl1=hvl1, homogeneity=float(q["homogeneity"]),
                         tavolin_al=al, tavolin_h=r.homogeneity, tavolin_hvl1=r.hvl1_mm_al,
                         spekpy_al=peers[("SpekPy", q["quality"])][0], spekpy_h=peers[("SpekPy", q["quality"])][1],
                         xpecgen_al=peers[("xpecgen", q["quality"])][0],
                         xpecgen_h=peers[("xpecgen", q["quality"])][1]))

    kvs = [r["kv"] for r in rows]
    fig, (left, right) = plt.subplots(1, 2, figsize=(10, 4))
    for who in ["Tavolin", "SpekPy", "xpecgen"]:
        left.plot(kvs, [r[who.lower() + "_al"] for r in rows], label=who, **STYLE[who])
        right.plot(kvs, [r[who.lower() + "_h"] for r in rows], label=who, **STYLE[who])
    right.plot(kvs, [r["homogeneity"] for r in rows], label="IEC 61267", markersize=9, **STYLE["IEC 61267"])
    left.set(xlabel="tube voltage, kV", ylabel="added Al for the RQR HVL1, mm",
             title="Added Al on 2.5 mm Al that gives the RQR HVL1")
    right.set(xlabel="tube voltage, kV", ylabel="homogeneity coefficient HVL1/HVL2",
              title="Homogeneity coefficient at the RQR HVL1")
    for ax in (left, right):
        ax.grid(alpha=0.3)
        ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(OUT, "rqr.png"), dpi=90)
    plt.close(fig)

    print("| quality | kV | HVL1 (IEC), mm Al | added Al: Tavolin | SpekPy | xpecgen | "
          "homogeneity: IEC | Tavolin | SpekPy | xpecgen |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        print(f"| {r['quality']} | {r['kv']:.0f} | {r['hvl1']:.2f} | {r['tavolin_al']:.3f} | {r['spekpy_al']:.3f} | "
              f"{r['xpecgen_al']:.3f} | {r['homogeneity']:.2f} | {r['tavolin_h']:.3f} | {r['spekpy_h']:.3f} | "
              f"{r['xpecgen_h']:.3f} |")
    return rows


def beam_quality(calc):
    peers = {}
    for row in read("peer-beam-quality.csv"):
        peers[(peer_name(row["peer"]), float(row["kV"]), float(row["added_cu_mm"]))] = row
    settings = sorted({(kv, cu) for (_, kv, cu) in peers}, key=lambda s: (s[1], s[0]))
    rows = []
    for kv, cu in settings:
        r = calc.compute(kv=kv, cu=cu, **SETTINGS)
        air_kerma_uGy = r.air_kerma * 1e6
        row = dict(kv=kv, cu=cu, hvl1=r.hvl1_mm_al, hvl2=r.hvl2_mm_al, homogeneity=r.homogeneity,
                   mean=r.mean_energy_kev, fluence_per_uGy=r.fluence / air_kerma_uGy, output_uGy=air_kerma_uGy)
        for who in ["SpekPy", "xpecgen"]:
            p = peers[(who, kv, cu)]
            row[who] = dict(hvl1=float(p["hvl1_mm_al"]), hvl2=float(p["hvl2_mm_al"]),
                            homogeneity=float(p["homogeneity"]), mean=float(p["mean_energy_kev"]),
                            fluence_per_uGy=float(p["fluence_per_uGy_cm2"]) if p["fluence_per_uGy_cm2"] else None,
                            output_uGy=float(p["air_kerma_uGy_per_mAs_1m"]) if p["air_kerma_uGy_per_mAs_1m"] else None)
        rows.append(row)

    plain = [r for r in rows if r["cu"] == 0]
    kvs = [r["kv"] for r in plain]
    panels = [("hvl1", "HVL1, mm Al"), ("mean", "mean photon energy, keV"),
              ("fluence_per_uGy", "photon fluence per air kerma, cm$^{-2}$/µGy")]
    fig, axes = plt.subplots(1, 3, figsize=(14, 4))
    for ax, (key, label) in zip(axes, panels):
        ax.plot(kvs, [r[key] for r in plain], label="Tavolin", **STYLE["Tavolin"])
        for who in ["SpekPy", "xpecgen"]:
            values = [r[who][key] for r in plain]
            if all(v is not None for v in values):
                ax.plot(kvs, values, label=who, **STYLE[who])
        ax.set(xlabel="tube voltage, kV", ylabel=label)
        ax.grid(alpha=0.3)
        ax.legend()
    fig.suptitle("12° W target, 2.5 mm Al, constant potential, no added filter")
    fig.tight_layout()
    fig.savefig(os.path.join(OUT, "beam-quality.png"), dpi=90)
    plt.close(fig)

    fig, ax = plt.subplots(figsize=(6, 4))
    ax.plot(kvs, [r["output_uGy"] for r in plain], label="Tavolin (shipped output table)", **STYLE["Tavolin"])
    ax.plot(kvs, [r["SpekPy"]["output_uGy"] for r in plain], label="SpekPy (ideal target)", **STYLE["SpekPy"])
    ax.set(xlabel="tube voltage, kV", ylabel="air kerma at 1 m per mAs, µGy",
           title="Output behind 2.5 mm Al, constant potential")
    ax.grid(alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(OUT, "output.png"), dpi=90)
    plt.close(fig)

    print()
    print("| kV | Cu, mm | HVL1: Tavolin | SpekPy | xpecgen | HVL2: Tavolin | SpekPy | xpecgen | "
          "homogeneity: Tavolin | SpekPy | xpecgen | mean energy, keV: Tavolin | SpekPy | xpecgen |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        s, x = r["SpekPy"], r["xpecgen"]
        print(f"| {r['kv']:.0f} | {r['cu']:g} | {r['hvl1']:.3f} | {s['hvl1']:.3f} | {x['hvl1']:.3f} | "
              f"{r['hvl2']:.3f} | {s['hvl2']:.3f} | {x['hvl2']:.3f} | {r['homogeneity']:.3f} | "
              f"{s['homogeneity']:.3f} | {x['homogeneity']:.3f} | {r['mean']:.2f} | {s['mean']:.2f} | {x['mean']:.2f} |")
    print()
    print("| kV | Cu, mm | HVL1 vs SpekPy | vs xpecgen | mean energy vs SpekPy | vs xpecgen | "
          "fluence/µGy: Tavolin | SpekPy | ratio | µGy/mAs: Tavolin | SpekPy | ratio |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    pct = lambda a, b: f"{100 * (a / b - 1):+.1f} %"
    for r in rows:
        s, x = r["SpekPy"], r["xpecgen"]
        print(f"| {r['kv']:.0f} | {r['cu']:g} | {pct(r['hvl1'], s['hvl1'])} | {pct(r['hvl1'], x['hvl1'])} | "
              f"{pct(r['mean'], s['mean'])} | {pct(r['mean'], x['mean'])} | {r['fluence_per_uGy']:.4g} | "
              f"{s['fluence_per_uGy']:.4g} | {r['fluence_per_uGy'] / s['fluence_per_uGy']:.3f} | "
              f"{r['output_uGy']:.1f} | {s['output_uGy']:.1f} | {r['output_uGy'] / s['output_uGy']:.3f} |")
    return rows


def write_figures(rqr_rows, quality_rows):
    with open(os.path.join(OUT, "tavolin-figures.csv"), "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f)
        w.writerow(["figure", "quality", "kV", "added_al_mm", "added_cu_mm", "hvl1_mm_al", "hvl2_mm_al",
                    "homogeneity", "mean_energy_kev", "fluence_per_uGy_cm2", "air_kerma_uGy_per_mAs_1m"])
        for r in rqr_rows:
            w.writerow(["rqr", r["quality"], f"{r['kv']:g}", f"{r['tavolin_al']:.5f}", 0, f"{r['tavolin_hvl1']:.5f}",
                        "", f"{r['tavolin_h']:.5f}", "", "", ""])
        for r in quality_rows:
            w.writerow(["beam_quality", "", f"{r['kv']:g}", 0, f"{r['cu']:g}", f"{r['hvl1']:.5f}", f"{r['hvl2']:.5f}",
                        f"{r['homogeneity']:.5f}", f"{r['mean']:.4f}", f"{r['fluence_per_uGy']:.5g}",
                        f"{r['output_uGy']:.4g}"])


def main():
    calc = tavolin.Calculator(data_dir=os.path.join(ROOT, "data"))
    rqr_rows = rqr(calc)
    quality_rows = beam_quality(calc)
    write_figures(rqr_rows, quality_rows)
    assert all(math.isfinite(r["tavolin_h"]) for r in rqr_rows)


if __name__ == "__main__":
    main()
