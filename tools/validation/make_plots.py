#!/usr/bin/python3
"""Figures and plots of docs/validation.md: Tavolin's beam quality beside the IEC 61267 RQR
qualities and beside two public spectrum programs, and its tube output beside the peer's.

    cmake --build build && PYTHONPATH=build/python tools/validation/make_plots.py

Reads the reference figures in docs/validation/data/, computes Tavolin's own with the module
(the shipped data files, 12 degree target, 2.5 mm Al inherent filtration, constant potential),
writes docs/validation/*.png, docs/validation/tavolin-figures.csv and the page itself,
docs/validation.md, whose every figure in the text is computed here from the same tables (so the
text's rounded statements are those of its tables), and prints the page.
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


def signed(value, decimals=1):
    """A signed number as the page writes it, with a true minus sign."""
    text = f"{value:+.{decimals}f}"
    return text.replace("-", "\u2212")


def pct(a, b):
    return signed(100 * (a / b - 1)) + " %"


def span(values, decimals=1, unit=" %"):
    """The range of some magnitudes as the page's prose states it, at the tables' precision."""
    low, high = min(values), max(values)
    lo, hi = f"{low:.{decimals}f}", f"{high:.{decimals}f}"
    return (lo if lo == hi else f"{lo}–{hi}") + unit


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

    table = ["| quality | kV | HVL1 (IEC), mm Al | added Al, mm: Tavolin | SpekPy | xpecgen | "
             "homogeneity: IEC | Tavolin | SpekPy | xpecgen |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        table.append(f"| {r['quality']} | {r['kv']:.0f} | {r['hvl1']:.2f} | {r['tavolin_al']:.3f} | "
                     f"{r['spekpy_al']:.3f} | {r['xpecgen_al']:.3f} | {r['homogeneity']:.2f} | {r['tavolin_h']:.3f} | "
                     f"{r['spekpy_h']:.3f} | {r['xpecgen_h']:.3f} |")
    return rows, "\n".join(table)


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

    first = ["| kV | Cu, mm | HVL1, mm Al: Tavolin | SpekPy | xpecgen | HVL2, mm Al: Tavolin | SpekPy | xpecgen | "
             "homogeneity: Tavolin | SpekPy | xpecgen | mean energy, keV: Tavolin | SpekPy | xpecgen |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        s, x = r["SpekPy"], r["xpecgen"]
        first.append(f"| {r['kv']:.0f} | {r['cu']:g} | {r['hvl1']:.3f} | {s['hvl1']:.3f} | {x['hvl1']:.3f} | "
                     f"{r['hvl2']:.3f} | {s['hvl2']:.3f} | {x['hvl2']:.3f} | {r['homogeneity']:.3f} | "
                     f"{s['homogeneity']:.3f} | {x['homogeneity']:.3f} | {r['mean']:.2f} | {s['mean']:.2f} | "
                     f"{x['mean']:.2f} |")
    second = ["| kV | Cu, mm | HVL1 vs SpekPy | vs xpecgen | mean energy vs SpekPy | vs xpecgen | "
              "fluence per air kerma, cm⁻²/µGy: Tavolin | SpekPy | ratio | air kerma at 1 m, µGy/mAs: Tavolin | "
              "SpekPy | ratio |",
              "|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        s, x = r["SpekPy"], r["xpecgen"]
        second.append(f"| {r['kv']:.0f} | {r['cu']:g} | {pct(r['hvl1'], s['hvl1'])} | {pct(r['hvl1'], x['hvl1'])} | "
                      f"{pct(r['mean'], s['mean'])} | {pct(r['mean'], x['mean'])} | {r['fluence_per_uGy']:.4g} | "
                      f"{s['fluence_per_uGy']:.4g} | {r['fluence_per_uGy'] / s['fluence_per_uGy']:.3f} | "
                      f"{r['output_uGy']:.1f} | {s['output_uGy']:.1f} | {r['output_uGy'] / s['output_uGy']:.3f} |")
    return rows, "\n".join(first), "\n".join(second)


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


# Bins of the four K lines the model adds above the K edge (core/spectrummodel.cpp), 0.5 keV each.
K_LINE_BINS = {"Kα2": 116, "Kα1": 119, "Kβ1": 134, "Kβ2": 138}


def k_lines(calc):
    """The K lines' share of the photons and of the energy fluence behind 2.5 mm Al: each line
    bin's excess over the mean of its two neighbours, which carry only the continuum."""
    rows = []
    for kv in [80, 100, 120, 150]:
        r = calc.compute(kv=kv, **SETTINGS)
        phi, e = list(r.spectrum), list(r.energies_kev)
        lines = {name: phi[i - 1] - 0.5 * (phi[i - 2] + phi[i]) for name, i in K_LINE_BINS.items()}
        photons = sum(lines.values()) / sum(phi)
        energy = sum(v * e[K_LINE_BINS[n] - 1] for n, v in lines.items()) / sum(p * x for p, x in zip(phi, e))
        rows.append(dict(kv=kv, photons=photons, energy=energy))
    table = ["| kV | K lines, share of the photons | share of the energy fluence |", "|---|---|---|"]
    for r in rows:
        table.append(f"| {r['kv']} | {100 * r['photons']:.1f} % | {100 * r['energy']:.1f} % |")
    return rows, "\n".join(table)


def rectifiers(calc):
    table = ["| kV | HVL1, mm Al: constant potential | three-phase 12-pulse | single-phase full-wave |",
             "|---|---|---|---|"]
    for kv in [60, 80, 100, 120]:
        h = [calc.compute(kv=kv, angle=12, inherent=2.5, rectifier=k).hvl1_mm_al for k in (1, 2, 3)]
        table.append(f"| {kv} | {h[0]:.3f} | {h[1]:.3f} | {h[2]:.3f} |")
    return "\n".join(table)


def calibration(calc, rqr_rows, quality_rows):
    """A room whose beam is the peer's: the peer's filtration for each RQR quality, and the
    table's HVL1 as the measured one. The model at that nominal filtration, then with the total
    filtration fitted to the measurement."""
    rows = []
    for q in rqr_rows:
        nominal = 2.5 + q["spekpy_al"]
        before = calc.compute(kv=q["kv"], inherent=nominal, rectifier="constant")
        fit = calc.fit_filtration(hvl={q["kv"]: q["hvl1"]}, rectifier="constant", angle=12)
        after = calc.compute(kv=q["kv"], inherent=fit["total_al_mm"], rectifier="constant")
        b_before = tavolin.backscatter_factor(q["kv"], before.hvl1_mm_al, 20)["value"]
        b_after = tavolin.backscatter_factor(q["kv"], after.hvl1_mm_al, 20)["value"]
        rows.append(dict(quality=q["quality"], kv=q["kv"], measured=q["hvl1"], nominal=nominal,
                         hvl_before=before.hvl1_mm_al, fitted=fit["total_al_mm"], hvl_after=after.hvl1_mm_al,
                         h_before=before.homogeneity, h_after=after.homogeneity, h_iec=q["homogeneity"],
                         b_before=b_before, b_after=b_after))
    table = ["| quality | kV | measured HVL1, mm Al | nominal total Al, mm | model HVL1 | Δ | fitted total Al, mm | "
             "model HVL1 | homogeneity: nominal | fitted | IEC | B (20 cm): nominal | fitted |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        table.append(f"| {r['quality']} | {r['kv']:.0f} | {r['measured']:.2f} | {r['nominal']:.3f} | "
                     f"{r['hvl_before']:.3f} | {pct(r['hvl_before'], r['measured'])} | {r['fitted']:.3f} | "
                     f"{r['hvl_after']:.3f} | {r['h_before']:.3f} | {r['h_after']:.3f} | {r['h_iec']:.2f} | "
                     f"{r['b_before']:.3f} | {r['b_after']:.3f} |")
    # One tube at several voltages: the peer's HVL1 behind 2.5 mm Al as the measurements.
    plain = [r for r in quality_rows if r["cu"] == 0]
    fit = calc.fit_filtration(hvl={r["kv"]: r["SpekPy"]["hvl1"] for r in plain}, rectifier="constant", angle=12)
    several = ["| kV | measured (SpekPy) HVL1, mm Al | model HVL1 at the fitted filtration | residual, mm Al |",
               "|---|---|---|---|"]
    for r in fit["residuals"]:
        several.append(f"| {r['kv']:.0f} | {r['measured_mm_al']:.3f} | {r['model_mm_al']:.3f} | "
                       f"{signed(r['residual_mm_al'], 3)} |")
    return rows, "\n".join(table), fit, "\n".join(several)


SURVEY_UGY = {60: 29, 80: 51, 100: 80, 120: 115}


def page(rqr_rows, rqr_table, quality_rows, quality_table, ratio_table, k_rows, k_table, rectifier_table,
         cal_rows, cal_table, fit, several_table):
    plain = [r for r in quality_rows if r["cu"] == 0]
    by = {(r["kv"], r["cu"]): r for r in quality_rows}
    below = lambda r, who, key: 100 * (1 - r[key] / r[who][key])
    low_kv = [r for r in plain if r["kv"] <= 80]
    h_diff = [abs(r["tavolin_h"] - r["homogeneity"]) for r in rqr_rows]
    h_over = [r for r in rqr_rows if abs(r["tavolin_h"] - r["homogeneity"]) > 0.01 + 1e-12]
    peer_h = {who: max(abs(r[who.lower() + "_h"] - r["homogeneity"]) for r in rqr_rows) for who in ["SpekPy", "xpecgen"]}
    hvl_low = [below(r, w, "hvl1") for r in low_kv for w in ["SpekPy", "xpecgen"]]
    mean_low = [below(r, w, "mean") for r in low_kv for w in ["SpekPy", "xpecgen"]]
    flu_low = [100 * (1 - r["fluence_per_uGy"] / r["SpekPy"]["fluence_per_uGy"]) for r in low_kv]
    cu80 = by[(80, 0.1)]
    at = lambda kv, key: [below(by[(kv, 0)], w, key) for w in ["SpekPy", "xpecgen"]]
    cu120 = [below(by[(120, 0.1)], w, "hvl1") for w in ["SpekPy", "xpecgen"]]
    hvl2_high = [below(r, w, "hvl2") for r in plain if r["kv"] >= 100 for w in ["SpekPy", "xpecgen"]]
    extra = lambda qs: [r["tavolin_al"] - r[w + "_al"] for r in rqr_rows if r["quality"] in qs
                        for w in ["spekpy", "xpecgen"]]
    up_to_80 = extra({"RQR2", "RQR3", "RQR4", "RQR5", "RQR6"})
    rqr7_9 = extra({"RQR7", "RQR8", "RQR9"})
    rqr10 = [r for r in rqr_rows if r["quality"] == "RQR10"][0]
    flu_all = [100 * (1 - r["fluence_per_uGy"] / r["SpekPy"]["fluence_per_uGy"]) for r in quality_rows]
    larger = [100 * (r[w]["hvl1"] / r["hvl1"] - 1) for r in quality_rows if r["kv"] >= 100 for w in ["SpekPy", "xpecgen"]]
    out_ratio = [r["output_uGy"] / r["SpekPy"]["output_uGy"] for r in plain]
    survey = [100 * (by[(kv, 0)]["output_uGy"] / u - 1) for kv, u in SURVEY_UGY.items()]
    deltas = [100 * (r["hvl_before"] / r["measured"] - 1) for r in cal_rows]
    h_after = [abs(r["h_after"] - r["h_iec"]) for r in cal_rows]
    residuals = [r["residual_mm_al"] for r in fit["residuals"]]
    k = {r["kv"]: r for r in k_rows}
    r150 = by[(150, 0)]

    return f"""# How Tavolin's beam compares

<!-- Made by tools/validation/make_plots.py: edit the script, not this page. -->

Tavolin models the spectrum of a tungsten target from first principles of its own (the emission
model, the target's self-absorption, the filters) and reports its beam quality: the half-value
layers, the homogeneity coefficient, the mean and effective energy. This page sets those figures
beside a standard's radiation qualities and beside two public spectrum programs, so that users
know where the model agrees and where it does not. Nothing here is tuned: the figures are those
the program computes with its shipped data files.

Every Tavolin figure below is for a 12° target, 2.5 mm Al inherent filtration and constant
potential, computed with the Python module. The reference figures are copied, with their
sources, into [validation/data/](validation/data/README.md):

- IEC 61267, the RQR radiation qualities (diagnostic radiology, tungsten anode): tube voltage,
  first half-value layer (HVL1) and homogeneity coefficient (HVL1/HVL2);
- two public spectrum programs ("the peers"), SpekPy 2.5.3 (default physics) and xpecgen 1.3.0,
  for the same target, filtration and generator.

The plots, the tables, the figures in the text and `validation/tavolin-figures.csv` are made by

    cmake --build build && PYTHONPATH=build/python tools/validation/make_plots.py

(a few seconds; it uses Debian's python3-matplotlib and is not part of the test suite), which
writes this page.

## The IEC 61267 RQR qualities

A standard quality is set up by adding aluminium until the beam's HVL1 is the table's; a model
reproduces the shape of the spectrum well when the homogeneity coefficient it then gives is also
the table's. For each quality, the added aluminium (on top of the 2.5 mm) that gives the table's
HVL1, and the homogeneity coefficient at that filtration:

![Added aluminium and homogeneity coefficient at the RQR qualities](validation/rqr.png)

{rqr_table}

## Beam quality at 60–150 kV

The same beam with no added filter, and at 80 and 120 kV with 0.1 mm Cu:

![HVL1, mean energy and fluence per air kerma against the peers](validation/beam-quality.png)

{quality_table}

Tavolin's figures relative to the peers', the photon fluence per air kerma (SpekPy gives it, xpecgen
does not), and the output per mAs (next section):

{ratio_table}

## The K lines

Above 69.5 kV the model adds the four K lines of tungsten (Kα2 58.0, Kα1 59.5, Kβ1 67.0, Kβ2
69.0 keV, each in its 0.5 keV bin). Their share of the beam behind 2.5 mm Al, as each line bin's
excess over the mean of its two neighbours:

{k_table}

The reference data of this page hold the peers' beam-quality figures only, not their spectra bin
by bin, so the line intensities could not be compared with either peer here. What the figures
above do say: the mean energy, to which the lines contribute, is {span(at(150, "mean"))} below the
peers' at 150 kV. A comparison of the spectra themselves needs the peers' spectra on the
same grid and is still to be made; a comparison made outside this page put the model's K lines
20–30 % weaker than one of the peers', which these data can neither confirm nor refute.

## The rectifier waveforms

The peers' figures and the IEC qualities are all for a constant potential. The three-phase
12-pulse and single-phase full-wave waveforms of the model are compared with nothing published:
their beam quality is the model's alone. For the record, HVL1 behind 2.5 mm Al:

{rectifier_table}

## Output per mAs

Tavolin does not compute the tube's output from the spectrum: it takes the exposure at 1 m per
mAs from the output table `default-output.op` (or from a measured value) and corrects it for the
user's filtration with the modelled spectrum. Behind the table's own reference filtration
(2.5 mm Al) the correction is 1, so the Tavolin column above is the shipped table, converted to
air kerma (33.97 J/C). SpekPy's figure is for an ideal target; real tubes give less.

![Air kerma at 1 m per mAs: the shipped table and the peer's ideal target](validation/output.png)

The shipped table is {min(out_ratio) * 100:.0f}–{max(out_ratio) * 100:.0f} % of the ideal-target figure, the gap
narrowing with voltage. For comparison, a survey of about 40 clinical radiographic units gives
29, 51, 80 and 115 µGy/mAs at 60, 80, 100 and 120 kV ([data/README.md](../data/README.md) gives the
table's sources): the shipped table is {span(survey, 0)} above that survey and well below the ideal
target, as a table of typical tubes should be. For dose figures that matter, measure the tube and
give the measured value, or make the room's own table from its measurements
(`tavolin-calc --room-output`).

## Calibrating to a measured HVL1: an RQR example

Suppose a room's beam is the peer's: for each RQR quality the tube has the peer's filtration
(2.5 mm Al plus the added aluminium SpekPy needs for that quality), and the HVL1 measured at the
quality's voltage is the table's. At that nominal filtration the model's HVL1 misses the
measurement; `tavolin-calc --fit-hvl` (Python: `Calculator.fit_filtration`) finds the total
aluminium filtration at which the model gives the measured HVL1, and with it the model's beam
moves to the measurement: HVL1 by construction, the homogeneity coefficient with it, and the
backscatter factor of the entrance dose (20 cm field) with the HVL1.

{cal_table}

At the nominal filtration the model's HVL1 is {span([-d for d in deltas])} below the measurement; with the fitted
filtration it equals it, and the homogeneity coefficient is within {max(h_after):.3f} of the
standard's. The fitted filtration is not the tube's physical filtration: it is the filtration at
which this model's beam has the measured HVL1, which is what the entrance dose and the filter
correction need.

One tube measured at several voltages takes one filtration. With SpekPy's HVL1 behind 2.5 mm Al
at 60–150 kV as the measurements, the least-squares fit gives {fit['total_al_mm']:.3f} mm Al, with
these residuals:

{several_table}

The residuals ({signed(min(residuals), 3)} to {signed(max(residuals), 3)} mm Al) are the model's
softness growing with voltage, which no single filtration removes; fit the voltages a room's exams
use, or one voltage at a time for the exams near it.

## What this shows

Where the model agrees:

- The shape of the spectrum at a given HVL1 is right. With the aluminium that gives each RQR
  quality's HVL1, the homogeneity coefficient is within {max(h_diff):.3f} of the standard's at
  every quality, and within 0.010 at every quality but {", ".join(f"{r['quality']} ({r['tavolin_h']:.3f} against {r['homogeneity']:.2f})" for r in h_over)};
  the peers come within {peer_h['SpekPy']:.3f} (SpekPy) and {peer_h['xpecgen']:.3f} (xpecgen).
- At 60–80 kV (behind 2.5 mm Al) HVL1 is {span(hvl_low)} below the peers', the mean energy
  {span(mean_low)} below, the photon fluence per air kerma {span(flu_low)} below SpekPy's. With
  0.1 mm Cu at 80 kV the HVL1 is {span([below(cu80, w, "hvl1") for w in ["SpekPy", "xpecgen"]])} below.

Where it is softer:

- The model's beam is softer than both peers', the more so the higher the voltage: its HVL1
  behind 2.5 mm Al is {span(at(100, "hvl1"))} lower at 100 kV, {span(at(120, "hvl1"))} lower at
  120 kV and {span(at(150, "hvl1"))} lower at 150 kV ({r150['hvl1']:.3f} mm Al against
  {r150['SpekPy']['hvl1']:.3f} and {r150['xpecgen']['hvl1']:.3f}); HVL2 is {span(hvl2_high)} lower at
  100–150 kV, the mean energy {span(at(150, "mean"))} lower at 150 kV. 0.1 mm Cu does not remove
  the difference at 120 kV ({span(cu120)} lower).
- So the model needs more added aluminium to reach a standard quality: {span(up_to_80, 2, " mm")}
  more than the peers up to 80 kV, {span(rqr7_9, 2, " mm")} more at RQR7–RQR9, and
  {span([rqr10["tavolin_al"] - rqr10["spekpy_al"], rqr10["tavolin_al"] - rqr10["xpecgen_al"]], 2, " mm")}
  more at RQR10 ({rqr10['tavolin_al']:.2f} mm against {min(rqr10['spekpy_al'], rqr10['xpecgen_al']):.2f}–{max(rqr10['spekpy_al'], rqr10['xpecgen_al']):.2f} mm).
- Where the spectrum enters the results, it enters with this softness: the filter correction of
  the output table for filtrations other than the reference, the photon fluence per air kerma
  ({span(flu_all)} below SpekPy's), and the beam-quality figures themselves. If a real tube's beam
  is like the peers', its measured HVL1 at 100 kV and above is {span(larger)} larger than the one
  Tavolin reports for the same nominal filtration; calibrating the filtration to the measured
  HVL1 (above) takes that difference out of the entrance dose.

This is the model the program implements, in the window, in tavolin-calc and in the Python
module alike; it is not adjusted to the peers. Use its beam quality at high voltages with this
difference in mind.
"""


def main():
    calc = tavolin.Calculator(data_dir=os.path.join(ROOT, "data"))
    rqr_rows, rqr_table = rqr(calc)
    quality_rows, quality_table, ratio_table = beam_quality(calc)
    write_figures(rqr_rows, quality_rows)
    assert all(math.isfinite(r["tavolin_h"]) for r in rqr_rows)
    k_rows, k_table = k_lines(calc)
    cal_rows, cal_table, fit, several_table = calibration(calc, rqr_rows, quality_rows)
    text = page(rqr_rows, rqr_table, quality_rows, quality_table, ratio_table, k_rows, k_table, rectifiers(calc),
                cal_rows, cal_table, fit, several_table)
    with open(os.path.join(ROOT, "docs", "validation.md"), "w", encoding="utf-8") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main()
