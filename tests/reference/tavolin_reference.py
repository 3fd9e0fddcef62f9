#!/usr/bin/python3
"""A second, independent implementation of the OK calculation, for checking tavolin-calc.

It reads the same two data files with its own parser, turns box texts into numbers, corrects
them, builds the waveform-averaged tungsten emission, filters and normalises it and converts
the exposure at 1 m into the five quantities and their "0.00E+00" labels. Standard library
only, so that it runs wherever /usr/bin/python3 does.

The emission depends only on the tube voltage, the target angle and the rectifier, so it is
kept per (kVp, cotangent, rectifier) and reused by every case that differs only in filters,
mAs or the measured value.

As a command: tavolin_reference.py --data-dir DIR [--kv TEXT] [--angle TEXT] ... prints the
result as one JSON object with every number at full precision.
"""

import argparse
import decimal
import json
import math
import os
import re

PI = 3.14159  # the program's value of pi, used for every degree-to-radian conversion

BIN_COUNT = 300  # slots 1..300 of the 0.5 keV grid; slot 0 is never used

NOMINAL_FLUENCE = 100000000.0  # photons/cm^2; cancels in every result
KEV_TO_J = 1.602e-16
KEV_CM2_PER_G_TO_GY = 1.602e-13
W_OVER_E_AIR = 33.97  # J/C
ROENTGEN_TO_C_PER_KG = 0.000258

WARN_MAX_KV = "最大管電圧は 150 kV です"
WARN_MIN_KV = "最小管電圧は 30 kV です"
WARN_MIN_INHERENT = "最小固有濾過は Al 1.0 mm です"

# A box text read only in part, or holding no number; {box} is the box's caption.
WARN_PARTLY_READ = "{box}の入力 {text} は {number} と読みました（数値の後の文字は読みません）"
WARN_NOT_A_NUMBER = "{box}の入力 {text} は数値ではありません。{number} として計算します"
CAPTIONS = {"kv": "Ｘ線管電圧", "angle": "ターゲット角度", "inherent": "固有ろ過（Al当量）",
            "al": "アルミ付加フィルタ", "cu": "銅付加フィルタ", "mas": "管電流・時間 積", "measured": "実測線量"}

# Refusals of tavolin-calc where the calculation itself has no answer (exit status 3); the
# texts are the program's own.
REFUSE_ANGLE = ("ターゲット角度からスペクトルを計算できません（角度の tan が 0 になるか、数値ではありません）。"
                "ターゲット角度に 0 以外の数値（例: 12）を入力してください。")
REFUSE_ANGLE_RANGE = ("ターゲット角度 {angle}° では計算できません。"
                      "ターゲット角度は 0° より大きく 90° 以下（例: 12）にしてください。")
REFUSE_NEGATIVE_FILTER = ("{box}の厚さ {thickness} mm は負の値のため計算できません。"
                          "付加フィルタの厚さは 0 以上にしてください。")
REFUSE_SPECTRUM_RANGE = ("Mus2018.dat の係数からスペクトルが数値の範囲を超えます（負の係数か、極端に大きい係数があります）。"
                         "Mus2018.dat を見直してください。")
REFUSE_RATIOS_RANGE = ("Mus2018.dat の係数から計算結果が数値の範囲を超えるため表示できません。"
                       "Mus2018.dat の空気と水の質量エネルギー吸収係数を見直してください。")
REFUSE_OUTPUT_RANGE = ("default-output.op の出力値から計算結果が数値の範囲を超えるため表示できません。"
                       "default-output.op の出力値を見直してください。")
REFUSE_TARGET_ABSORBS = ("ターゲット角度が小さすぎるため、ターゲットの自己吸収で光子がまったく出てきません。"
                         "ターゲット角度を大きく（例: 12）してください。")
REFUSE_NO_PHOTONS = "フィルタが厚すぎるため、透過する光子がありません。付加フィルタか固有ろ過を薄くしてください。"
REFUSE_RESULT_RANGE = ("計算結果が数値の範囲を超えるため表示できません。"
                       "管電流・時間積（mAs）または実測線量の値を見直してください。")

# Full-width forms typed by a Japanese input method, read as their ASCII counterparts.
_FULL_WIDTH = {chr(0xFF10 + k): str(k) for k in range(10)}
_FULL_WIDTH.update({"＋": "+", "－": "-", "．": ".", "Ｅ": "E", "ｅ": "e"})
_BLANKS = (" ", "\t", "\u3000")
_NUMBER_PREFIX = re.compile(r"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")


def text_to_number(text):
    """The number a box text holds: blanks anywhere are skipped, then the longest decimal
    prefix is taken; no prefix gives 0."""
    cleaned = "".join(_FULL_WIDTH.get(c, c) for c in text if c not in _BLANKS)
    match = _NUMBER_PREFIX.match(cleaned)
    if not match:
        return 0.0
    return float(match.group(0))


def read_text(text):
    """The number of a box text and how much of it that took: "whole", "partly" (characters
    after the number), "none" (characters but no number) or "blank"."""
    cleaned = "".join(_FULL_WIDTH.get(c, c) for c in text if c not in _BLANKS)
    match = _NUMBER_PREFIX.match(cleaned)
    if not match:
        return 0.0, "none" if cleaned else "blank"
    return float(match.group(0)), "whole" if match.end() == len(cleaned) else "partly"


def format_shortest(value):
    """The shortest text that reads back as `value`, fixed or scientific, whichever is shorter
    (fixed on a tie), as C++'s to_chars writes it."""
    if math.isinf(value):
        return "-inf" if value < 0 else "inf"
    if value == 0:
        return "-0" if math.copysign(1, value) < 0 else "0"
    digits, exponent = repr(abs(value)), 0
    mantissa = digits
    if "e" in digits:
        mantissa, e = digits.split("e")
        exponent = int(e)
    whole, _, fraction = mantissa.partition(".")
    fraction = fraction.rstrip("0")
    significant = (whole + fraction).lstrip("0")
    point = len(whole) + exponent  # digits before the decimal point
    if whole == "0":
        point = exponent - (len(fraction) - len(fraction.lstrip("0")))
    significant = significant.rstrip("0") or "0"
    sign = "-" if value < 0 else ""
    if point >= len(significant):
        fixed = significant + "0" * (point - len(significant))
    elif point > 0:
        fixed = significant[:point] + "." + significant[point:]
    else:
        fixed = "0." + "0" * (-point) + significant
    sci_exponent = point - 1
    sci = significant[0] + ("." + significant[1:] if len(significant) > 1 else "") + \
        "e%s%02d" % ("-" if sci_exponent < 0 else "+", abs(sci_exponent))
    return sign + (fixed if len(fixed) <= len(sci) else sci)


def quoted(text):
    """A text as a message quotes it: in double quotes, control characters as \\xNN, at most
    40 characters."""
    out = []
    for c in text[:40]:
        if ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0:
            out.append("".join("\\x%02X" % b for b in c.encode("utf-8")))
        else:
            out.append(c)
    return '"' + "".join(out) + ("…" if len(text) > 40 else "") + '"'


def format_result(value):
    """"0.00E+00": three significant digits of the exact binary value, ties away from zero."""
    if value == 0:
        return "0.00E+00"
    with decimal.localcontext() as ctx:
        ctx.prec = 2000
        exact = decimal.Decimal(value)
        magnitude = abs(exact)
        exponent = magnitude.adjusted()
        mantissa = magnitude.scaleb(-exponent).quantize(decimal.Decimal("0.01"), rounding=decimal.ROUND_HALF_UP)
        if mantissa >= 10:
            exponent += 1
            mantissa = magnitude.scaleb(-exponent).quantize(decimal.Decimal("0.01"),
                                                            rounding=decimal.ROUND_HALF_UP)
    sign = "-" if value < 0 else ""
    return "%s%sE%s%02d" % (sign, mantissa, "-" if exponent < 0 else "+", abs(exponent))


def _fields(text, count, what):
    """The first `count` fields of a text of comma- or line-separated numbers; an empty field
    reads as 0."""
    fields = re.split(r",|\r\n|\n|\r", text)
    if len(fields) < count:
        raise ValueError("%s: %d fields, %d needed" % (what, len(fields), count))
    return [float(f.strip()) if f.strip() else 0.0 for f in fields[:count]]


class Tables:
    """The coefficient tables of Mus2018.dat and the tube output table of default-output.op."""

    def __init__(self, data_dir):
        with open(os.path.join(data_dir, "Mus2018.dat"), encoding="ascii") as f:
            values = _fields(f.read(), 7 * BIN_COUNT, "Mus2018.dat")
        columns = [[0.0] * (BIN_COUNT + 1) for _ in range(6)]
        for i in range(1, BIN_COUNT + 1):
            record = values[7 * (i - 1):7 * i]
            for c in range(6):
                columns[c][i] = record[c + 1]  # the first field (the energy) is not used
        self.mu_w, self.mu_al, self.mu_cu, self.mu_spare, self.mu_en_air, self.mu_en_water = columns

        with open(os.path.join(data_dir, "default-output.op"), encoding="utf-8", newline="") as f:
            text = f.read()
        line_end = re.search(r"\r\n|\n|\r", text)
        body = text[line_end.end():] if line_end else ""
        v = _fields(body, 54, "default-output.op")
        self.voltages = [0.0] + v[0:12]  # kV, rows 1..12
        # output[t][row]: exposure at 1 m per mAs (C/kg per mAs) of rectifier type t = 1..3
        self.output = [None, [0.0] + v[12:24], [0.0] + v[26:38], [0.0] + v[40:52]]
        # reference filtration of each column, held in cm like the user's filters
        self.ref_al = [0.0, v[24] * 0.1, v[38] * 0.1, v[52] * 0.1]
        self.ref_cu = [0.0, v[25] * 0.1, v[39] * 0.1, v[53] * 0.1]


def _exp(x):
    try:
        return math.exp(x)
    except OverflowError:
        return math.inf


def _div(a, b):
    """a / b with IEEE results for a zero divisor."""
    if b != 0:
        return a / b
    if a == 0 or math.isnan(a):
        return math.nan
    return math.copysign(math.inf, a) * math.copysign(1.0, b)


def _cross_section_shape(r):
    """The bremsstrahlung cross-section's dependence on r = E/T (photon over electron energy)."""
    return 1 - 5.049 * r + 10.847 * r * r - 10.516 * r ** 3 + 3.842 * r ** 4


# _SHAPE[i][j - i]: the shape at photon energy 0.5 i keV and electron energy 0.5 j keV, j = i..300.
# It does not depend on the tube voltage, so it is worked out once.
_SHAPE = [None, None] + [[_cross_section_shape((0.5 * i) / (0.5 * j)) for j in range(i, BIN_COUNT + 1)]
                         for i in range(2, BIN_COUNT + 1)]


def phase_emission(v, cot_a, mu_w):
    """Thick-target emission at the instantaneous voltage v (kV): {bin: relative intensity}
    for bins 2..2v, K lines included."""
    c = 141766 + 12157 * v - 111.046 * v * v + 0.552536 * v ** 3 - 0.000970158 * v ** 4
    a = 0.03658 + 0.000029 * v
    last = int(math.floor(2 * v))  # bins and electron-energy steps: 0.5 j <= v
    if last < 2:
        return {}
    path = [0.0] * (last + 1)  # exit path through the target for electron energy 0.5 j, cm
    weight = [0.0] * (last + 1)  # a (1 + 511/T) / S(T)
    for j in range(2, last + 1):
        t = 0.5 * j
        path[j] = cot_a * (v * v - t * t) / (c * 19.3)
        weight[j] = a * (1 + 511 / t) / (1036.1 * math.exp(-0.04695 * t) + 202.41)
    exp = math.exp
    grows = cot_a < 0  # the target then amplifies instead of absorbing and exp may overflow
    out = {}
    for i in range(2, last + 1):
        m = mu_w[i]
        shape = _SHAPE[i]
        if grows:
            out[i] = sum([_exp(-m * d) * s * w for d, s, w in zip(path[i:], shape, weight[i:])])
        else:
            out[i] = sum([exp(-m * d) * s * w for d, s, w in zip(path[i:], shape, weight[i:])])
    if v > 70:
        kf = (math.sqrt(8.79856 * v - 595.149) - 4.55528) / 4.39928
        p = 0.01 * kf * sum(out[i] for i in range(2, last + 1))
        for i, share in ((116, 0.2908), (119, 0.5048), (134, 0.162), (138, 0.0424)):
            out[i] += share * p
    return out


def phase_angles(rectifier):
    if rectifier == 1:
        return [90]
    if rectifier == 2:
        return list(range(75, 91))
    return list(range(2, 91, 2))


class Reference:
    def __init__(self, data_dir):
        self.tables = Tables(data_dir)
        self._emission = {}

    def averaged_emission(self, kvp, cot_a, rectifier):
        """Tube emission averaged over the rectifier waveform, bins 0..300."""
        key = (kvp, cot_a, rectifier)
        if key in self._emission:
            return self._emission[key]
        spectrum = [0.0] * (BIN_COUNT + 1)
        angles = phase_angles(rectifier)
        v = 0.0
        for phi in angles:
            s = math.sin(phi * PI / 180)
            v = s * kvp
            w = 1.0
            if rectifier not in (1, 2):
                w = s / 0.75
                if w > 1:
                    w = 1.0
                w = w ** 1.5
            for i, value in phase_emission(v, cot_a, self.tables.mu_w).items():
                spectrum[i] = spectrum[i] + w * value
        for i in range(2, int(math.floor(2 * v)) + 1):
            spectrum[i] = spectrum[i] / len(angles)
        self._emission[key] = spectrum
        return spectrum

    def compute(self, kv="100", angle="12", inherent="2.5", al="0", cu="0", mas="1", rectifier=1,
                measured=None, unit="C/kg"):
        """One OK press on a freshly started program, as tavolin-calc reports it."""
        tb = self.tables
        warnings = []
        result = {"warnings": warnings, "error": None}

        def read_box(name, text, blank_matters=False):
            value, reading = read_text(text)
            if reading in ("partly", "none") or (reading == "blank" and blank_matters):
                template = WARN_PARTLY_READ if reading == "partly" else WARN_NOT_A_NUMBER
                warnings.append(template.format(box=CAPTIONS[name], text=quoted(text), number=format_shortest(value)))
                return value, format_shortest(value)
            return value, text

        kvp, kv_text = read_box("kv", kv)
        if kvp > 150:
            warnings.append(WARN_MAX_KV)
            kv_text, kvp = "150", 150.0
        elif kvp <= 30:
            warnings.append(WARN_MIN_KV)
            kv_text, kvp = "30", 30.0
        angle_deg, _ = read_box("angle", angle)
        inh, inherent_text = read_box("inherent", inherent)
        inh = inh * 0.1
        if inh < 0.1:
            warnings.append(WARN_MIN_INHERENT)
            inherent_text, inh = "1", 0.1
        al_mm, _ = read_box("al", al)
        cu_mm, _ = read_box("cu", cu)
        mas_value, _ = read_box("mas", mas, blank_matters=True)
        add_al = al_mm * 0.1
        add_cu = cu_mm * 0.1
        result["corrected_texts"] = {"kv": kv_text, "inherent": inherent_text}
        if measured is not None and read_text(measured)[1] == "partly":
            warnings.insert(0, WARN_PARTLY_READ.format(box=CAPTIONS["measured"], text=quoted(measured),
                                                       number=format_shortest(text_to_number(measured))))

        def refuse(message):
            warnings.append(message)
            result["error"] = message
            return result

        if not 0 < angle_deg <= 90:
            return refuse(REFUSE_ANGLE_RANGE.format(angle=format_shortest(angle_deg)))
        for name, cm in (("al", add_al), ("cu", add_cu)):
            if cm < 0:
                mm = cm / 0.1
                shown = format_shortest(float("%.12g" % mm)) if math.isfinite(mm) else format_shortest(mm)
                return refuse(REFUSE_NEGATIVE_FILTER.format(box=CAPTIONS[name], thickness=shown))
        cot_a = _div(1.0, math.tan(angle_deg * PI / 180))
        if not math.isfinite(cot_a):
            return refuse(REFUSE_ANGLE)

        t = rectifier if rectifier in (1, 2, 3) else 3
        emission = self.averaged_emission(kvp, cot_a, rectifier)
        spectrum = list(emission)
        top = int(math.floor(2 * kvp))
        weight_ref = [0.0] * (BIN_COUNT + 1)
        weight_user = [0.0] * (BIN_COUNT + 1)
        for i in range(2, top + 1):
            weight_ref[i] = tb.mu_en_air[i] * _exp(-tb.ref_al[t] * tb.mu_al[i] - tb.ref_cu[t] * tb.mu_cu[i]) * spectrum[i]
            weight_user[i] = (tb.mu_en_air[i] * _exp(-(inh + add_al) * tb.mu_al[i] - add_cu * tb.mu_cu[i])
                              * spectrum[i])
            spectrum[i] = (_exp(-add_cu * tb.mu_cu[i]) * _exp(-(add_al + inh) * tb.mu_al[i]) * spectrum[i]
                           / (0.5 * i))
        total = sum(spectrum[1:])
        sum_user = sum(weight_user[2:top + 1])
        sum_ref = sum(weight_ref[2:top + 1])
        if not all(math.isfinite(x) for x in spectrum + weight_ref + weight_user + [total, sum_user, sum_ref]):
            return refuse(REFUSE_SPECTRUM_RANGE)
        if total == 0 and not any(emission[2:]):
            # Nothing left the target: the angle, not a filter, is to blame.
            return refuse(REFUSE_TARGET_ABSORBS)
        if total == 0:
            return refuse(REFUSE_NO_PHOTONS)
        spectrum = [x / total for x in spectrum]
        filter_correction = _div(sum_user, sum_ref)
        if not math.isfinite(filter_correction):
            return refuse(REFUSE_SPECTRUM_RANGE)
        peak = 0.0
        for i in range(2, top + 1):
            if spectrum[i] > peak:
                peak = spectrum[i]

        source = 2
        exposure_at_1m = 0.0
        if measured is not None:
            value = text_to_number(measured)
            if value > 0 and measured != "":
                source = 1
                if unit == "R":
                    exposure_at_1m = value * ROENTGEN_TO_C_PER_KG
                elif unit == "Gy":
                    exposure_at_1m = value / W_OVER_E_AIR
                else:
                    exposure_at_1m = value
        if source == 2:
            kv_now = text_to_number(kv_text)
            k = 2
            while k < 12 and kv_now > tb.voltages[k]:
                k += 1
            ratio = (kv_now - tb.voltages[k - 1]) / (tb.voltages[k] - tb.voltages[k - 1])
            column = tb.output[t]
            out = column[k - 1] + (column[k] - column[k - 1]) * ratio
            exposure_at_1m = mas_value * (filter_correction * out)

        psi = 0.0
        x = 0.0
        d = 0.0
        for i in range(1, BIN_COUNT + 1):
            e = 0.5 * i
            n = spectrum[i] * NOMINAL_FLUENCE
            psi += e * n
            x += tb.mu_en_air[i] * e * n * KEV_CM2_PER_G_TO_GY / W_OVER_E_AIR
            d += tb.mu_en_water[i] * e * n * KEV_CM2_PER_G_TO_GY
        psi = KEV_TO_J * psi
        per_fluence = _div(NOMINAL_FLUENCE, x)
        per_energy_fluence = _div(psi, x)
        per_water_dose = _div(d, x)

        exposure = exposure_at_1m
        quantities = {
            "exposure": exposure,
            "air_kerma": W_OVER_E_AIR * exposure,
            "water_dose": per_water_dose * exposure,
            "fluence": per_fluence * exposure,
            "energy_fluence": per_energy_fluence * exposure,
        }
        if not all(math.isfinite(r) for r in (per_fluence, per_energy_fluence, per_water_dose)):
            return refuse(REFUSE_RATIOS_RANGE)
        if not all(math.isfinite(q) for q in list(quantities.values()) + [exposure_at_1m]):
            if source == 2:
                per_mas = filter_correction * out
                if not all(math.isfinite(r * per_mas) for r in (per_mas, W_OVER_E_AIR * per_mas, per_fluence,
                                                               per_energy_fluence, per_water_dose)):
                    return refuse(REFUSE_OUTPUT_RANGE)
            return refuse(REFUSE_RESULT_RANGE)
        result.update(quantities)
        result["exposure_at_1m"] = exposure_at_1m
        result["exposure_source"] = source
        result["filter_correction"] = filter_correction
        result["spectrum_peak"] = peak
        result["labels"] = {name: format_result(q) for name, q in quantities.items()}
        result["spectrum"] = spectrum
        return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data-dir", required=True)
    for name, default in (("kv", "100"), ("angle", "12"), ("inherent", "2.5"), ("al", "0"), ("cu", "0"),
                          ("mas", "1")):
        parser.add_argument("--" + name, default=default)
    parser.add_argument("--rectifier", type=int, choices=(1, 2, 3), default=1)
    parser.add_argument("--measured")
    parser.add_argument("--unit", choices=("C/kg", "R", "Gy"), default="C/kg")
    parser.add_argument("--no-spectrum", action="store_true", help="leave the spectrum out")
    a = parser.parse_args()
    r = Reference(a.data_dir).compute(a.kv, a.angle, a.inherent, a.al, a.cu, a.mas, a.rectifier, a.measured,
                                      a.unit)
    if a.no_spectrum:
        r.pop("spectrum", None)
    print(json.dumps(r, ensure_ascii=False))


if __name__ == "__main__":
    main()
