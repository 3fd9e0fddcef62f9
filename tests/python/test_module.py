"""The Python module against tavolin-calc, and its handling of values, warnings, refusals,
data files and batches."""

import doctest
import hashlib
import itertools
import math
import os
import shutil

import numpy as np
import pytest

import tavolin
from conftest import DATA_DIR

QUANTITIES = ["exposure", "air_kerma", "water_dose", "fluence", "energy_fluence"]
NUMBERS = QUANTITIES + ["exposure_at_1m", "filter_correction", "spectrum_peak", "hvl1_mm_al", "hvl2_mm_al",
                        "homogeneity", "mean_energy_kev", "effective_energy_kev"]
BOXES = ["kv", "angle", "inherent", "al", "cu", "mas"]
ANGLE_REFUSED = "ターゲット角度 0° では計算できません"

# Rows that reach every branch the front ends share: the voltage and filtration limits, the three
# rectifiers, both exposure sources and their units, texts typed as in the window, refusals.
GRID = [dict(kv=kv, angle=angle, al=al, cu=cu, rectifier=rectifier)
        for kv, angle, al, cu, rectifier in itertools.product(
            [30, 45.5, 80, 150, 151, "1 00"], [12, 7.25], [0, 1.5], [0, 0.1], [1, 2, 3])]
GRID += [
    dict(kv=80, measured=2.5, unit="R"),
    dict(kv=120, measured="0.0001", unit="C/kg", rectifier=3),
    dict(kv=70, measured=0.01, unit="Gy", cu=0.2),
    dict(kv=200, inherent=0.5, mas=12.5),
    dict(kv="", inherent="abc"),
    dict(kv=60, angle=0),
    dict(kv=200, angle=0),
    dict(kv=100, al=-1000),
    dict(kv=100, cu=10000),
    dict(kv=100, mas=1e308, measured=1e308),
]


def same(a, b):
    """Equal as doubles, bit for bit (NaN equal to NaN, None to None)."""
    if a is None or b is None:
        return a is None and b is None
    return a == b or (math.isnan(a) and math.isnan(b))


def test_compute_equals_tavolin_calc_json_bit_for_bit(calc, run_batch):
    results = []
    for row in GRID:
        try:
            results.append(calc.compute(**row))
        except tavolin.Refused as refusal:
            results.append(refusal)
    # The CLI gets the very texts the module put into the boxes.
    columns = BOXES + ["rectifier", "measured", "unit"]
    texts = []
    for row in GRID:
        inputs = calc.compute_many(**row).inputs
        texts.append([str(inputs[c].item() if inputs[c].item() is not None else "") for c in columns])
    lines = run_batch(columns, texts)
    assert len(lines) == len(GRID)
    refused = 0
    for row, result, line in zip(GRID, results, lines):
        if isinstance(result, tavolin.Refused):
            refused += 1
            assert (line["error"]["code"], line["error"]["en"], line["error"]["ja"]) == \
                (result.code, result.message, result.message_ja), row
            assert [w["ja"] for w in line["warnings"]] == result.warnings, row
            assert [(w["code"], w["en"], w["ja"]) for w in line["warnings"]] == \
                [(m.code, m.message, m.message_ja) for m in result.messages], row
            continue
        assert line["error"] is None, (row, line["error"])
        for key in NUMBERS + ["exposure_source"]:
            assert same(getattr(result, key), line[key]), (row, key, getattr(result, key), line[key])
        assert result.labels == line["labels"], row
        assert result.warnings == [w["ja"] for w in line["warnings"]], row
        assert [(w["code"], w["en"], w["ja"], w["args"]) for w in line["warnings"]] == \
            [(m.code, m.message, m.message_ja, m.args_by_name) for m in result.messages], row
        assert result.corrected_texts == line["corrected_texts"], row
        assert len(line["spectrum"]) == 301
        assert np.array_equal(result.spectrum, np.array(line["spectrum"][1:])), row
        assert np.array_equal(result.energies_kev, 0.5 * np.arange(1, 301)), row
        assert line["version"] == tavolin.__version__
        assert line["data_files"] == calc.data_files
    assert refused == 5


def test_numbers_become_the_shortest_text_that_reads_back_the_same(calc):
    cases = [(100, "100"), (100.0, "100"), (45.5, "45.5"), (0.1 + 0.2, "0.30000000000000004"),
             (np.float64(80.25), "80.25"), (np.int64(90), "90"), (np.float32(0.1), "0.10000000149011612"),
             (1e-300, "1e-300"), (-0.0, "-0"), ("1 00", "1 00"), (" 80kV", " 80kV")]
    for value, text in cases:
        assert calc.compute(al=value).inputs["al"] == text, value
    assert calc.compute(kv="1 00").exposure == calc.compute(kv=100).exposure
    assert calc.compute(kv="1 00").corrected_texts == {"kv": "1 00", "inherent": "2.5"}
    for name, number in [("constant", 1), ("12-pulse", 2), ("single-phase", 3)]:
        assert calc.compute(rectifier=name).exposure == calc.compute(rectifier=number).exposure
        assert calc.compute(rectifier=str(number)).inputs["rectifier"] == number


@pytest.mark.parametrize("arguments, error, words", [
    (dict(kv=float("nan")), ValueError, "kv: nan"),
    (dict(angle=float("inf")), ValueError, "angle: inf"),
    (dict(mas=-math.inf), ValueError, "mas: -inf"),
    (dict(cu=np.float64("nan")), ValueError, "cu"),
    (dict(al=True), ValueError, "al: a bool"),
    (dict(inherent=np.bool_(False)), ValueError, "inherent: a bool"),
    (dict(kv=10**400), ValueError, "kv"),
    (dict(kv=[80]), TypeError, "kv"),
    (dict(kv=None), TypeError, "kv"),
    (dict(rectifier="dc"), ValueError, "rectifier"),
    (dict(rectifier=4), ValueError, "rectifier"),
    (dict(rectifier=True), ValueError, "rectifier"),
    (dict(rectifier=1.5), ValueError, "rectifier"),
    (dict(rectifier=np.float64(0.0)), ValueError, "rectifier"),
    (dict(rectifier=float("nan")), ValueError, "rectifier"),
    (dict(measured=1, unit="mGy"), ValueError, "unit"),
    (dict(unit="r"), ValueError, "unit"),
    (dict(measured=0), ValueError, "measured"),
    (dict(measured=-2.5, unit="R"), ValueError, "measured"),
    (dict(measured="abc"), ValueError, "measured"),
    (dict(measured=""), ValueError, "measured"),
    (dict(measured=float("inf")), ValueError, "measured"),
])
def test_values_the_window_cannot_be_given_raise(calc, arguments, error, words):
    with pytest.raises(error) as raised:
        calc.compute(**arguments)
    assert words in str(raised.value)


def test_arguments_are_keywords_only(calc):
    with pytest.raises(TypeError):
        calc.compute(80)


def test_warnings_and_corrected_texts_in_the_windows_order(calc):
    cases = [
        (dict(kv=150), [], {"kv": "150", "inherent": "2.5"}),
        (dict(kv=150.5), ["最大管電圧は 150 kV です"], {"kv": "150", "inherent": "2.5"}),
        (dict(kv=30), ["最小管電圧は 30 kV です"], {"kv": "30", "inherent": "2.5"}),
        (dict(inherent=1), [], {"kv": "100", "inherent": "1"}),
        (dict(kv=200, inherent=0.99), ["最大管電圧は 150 kV です", "最小固有濾過は Al 1.0 mm です"],
         {"kv": "150", "inherent": "1"}),
    ]
    for arguments, warnings, corrected in cases:
        r = calc.compute(**arguments)
        assert r.warnings == warnings, arguments
        assert r.corrected_texts == corrected, arguments
    assert calc.compute(kv=200).exposure == calc.compute(kv=150).exposure


def test_refusals_raise_with_the_windows_message(calc):
    with pytest.raises(tavolin.Refused) as raised:
        calc.compute(kv=200, angle=0)
    refusal = raised.value
    assert refusal.reason == refusal.code == "angle_out_of_range"
    assert refusal.message_ja.startswith(ANGLE_REFUSED)
    assert refusal.message.startswith("No spectrum for a target angle of 0°")
    assert str(refusal) == refusal.message
    assert refusal.warnings == ["最大管電圧は 150 kV です", refusal.message_ja]
    with pytest.raises(tavolin.Refused) as raised:
        calc.compute(cu=10000)
    assert raised.value.reason == "nothing_transmitted"
    assert "フィルタが厚すぎる" in raised.value.message_ja


def test_measured_values_are_converted_from_their_unit(calc):
    # 1 R = 2.58e-4 C/kg; air kerma = 33.97 J/C × exposure.
    cases = [(dict(measured=2.5, unit="R"), 2.5 * 2.58e-4), (dict(measured="1.5e-4"), 1.5e-4),
             (dict(measured=0.01, unit="Gy"), 0.01 / 33.97)]
    for arguments, exposure in cases:
        r = calc.compute(kv=90, **arguments)
        assert r.exposure_source == 1
        assert math.isclose(r.exposure, exposure, rel_tol=1e-14), (arguments, r.exposure, exposure)
        assert math.isclose(r.air_kerma, 33.97 * exposure, rel_tol=1e-14), (arguments, r.air_kerma)
    table = calc.compute(kv=90)
    assert table.exposure_source == 2
    # The output table's 90 kV constant-potential entry, C/kg per mAs, behind its own filtration.
    assert math.isclose(table.exposure, 2.2002e-06, rel_tol=1e-12), table.exposure
    assert calc.compute(kv=90, mas=2.5).exposure == pytest.approx(2.5 * 2.2002e-06, rel=1e-12)


def mixed_rows(count):
    kinds = [dict(kv=80, al=1, rectifier=1), dict(kv=150, rectifier=3), dict(kv=60, angle=0, rectifier=2),
             dict(kv="1 00", cu=0.1, rectifier="12-pulse"), dict(kv=float("nan")), dict(kv=90, measured=2, unit="R"),
             dict(kv=120, rectifier="dc"), dict(kv=70, measured=-1, unit="Gy"), dict(kv=200, inherent=0.1)]
    rows = [kinds[k % len(kinds)] for k in range(count)]
    defaults = dict(kv=100, angle=12, inherent=2.5, al=0, cu=0, mas=1, rectifier="constant", measured=None, unit="C/kg")
    return {key: [row.get(key, default) for row in rows] for key, default in defaults.items()}, rows


def assert_results_equal(a, b):
    for name in NUMBERS + ["exposure_source", "spectrum", "energies_kev"]:
        assert np.array_equal(getattr(a, name), getattr(b, name), equal_nan=name != "exposure_source"), name
    for name in ["warnings", "error"]:
        assert getattr(a, name).tolist() == getattr(b, name).tolist(), name
    for name in ["labels", "corrected_texts", "inputs"]:
        assert getattr(a, name).keys() == getattr(b, name).keys()
        for key in getattr(a, name):
            assert getattr(a, name)[key].tolist() == getattr(b, name)[key].tolist(), (name, key)


def test_compute_many_on_many_threads_equals_one_thread(calc):
    columns, _ = mixed_rows(600)
    one = calc.compute_many(**columns, threads=1)
    assert_results_equal(calc.compute_many(**columns, threads=8), one)
    assert_results_equal(calc.compute_many(**columns), one)
    assert len(one) == 600 and one.shape == (600,)


def test_compute_many_rows_equal_compute_row_by_row(calc):
    columns, rows = mixed_rows(18)
    many = calc.compute_many(**columns, threads=4)
    for k, row in enumerate(rows):
        try:
            r = calc.compute(**row)
        except tavolin.Refused as refusal:
            assert many.error[k] == refusal.message, row
            assert many.warnings[k] == refusal.warnings, row
            assert all(math.isnan(getattr(many, name)[k]) for name in NUMBERS), row
            assert np.isnan(many.spectrum[k]).all() and many.exposure_source[k] == 0
            continue
        except (ValueError, TypeError) as error:
            assert many.error[k] == str(error), row
            assert many.warnings[k] == [] and math.isnan(many.exposure[k]), row
            continue
        assert many.error[k] == "", row
        for name in NUMBERS:
            assert same(getattr(many, name)[k].item(), r.effective_energy_kev if name == "effective_energy_kev"
                        and r.effective_energy_kev is None else getattr(r, name)), (row, name)
        assert many.exposure_source[k] == r.exposure_source
        assert np.array_equal(many.spectrum[k], r.spectrum)
        assert many.warnings[k] == r.warnings
        assert {key: a[k] for key, a in many.labels.items()} == r.labels
        assert {key: a[k] for key, a in many.corrected_texts.items()} == r.corrected_texts
        assert {key: (a[k].item() if key == "rectifier" else a[k]) for key, a in many.inputs.items()} == r.inputs
    assert sorted(set(many.error.tolist()) - {""}) == sorted({
        "kv: nan is not a finite number",
        'rectifier: expected "constant", "12-pulse", "single-phase" or 1, 2, 3, got \'dc\'',
        "measured: -1 is not a positive number (give None to use the output table)",
        many.error[2]})
    assert many.error_ja[2].startswith(ANGLE_REFUSED) and many.error_code[2] == "angle_out_of_range"


def test_compute_many_broadcasts_like_numpy(calc):
    kv = np.array([60, 80, 100])
    many = calc.compute_many(kv=kv, cu=[[0], [0.1]], measured=[[None], ["2.5"]], unit="R")
    assert many.shape == (2, 3) and len(many) == 2 and many.size == 6
    assert many.spectrum.shape == (2, 3, 300) and many.energies_kev.shape == (300,)
    assert many.inputs["kv"].tolist() == [["60", "80", "100"]] * 2
    assert many.exposure_source.tolist() == [[2, 2, 2], [1, 1, 1]]
    for i, cu in enumerate([0, 0.1]):
        for j, v in enumerate(kv):
            r = calc.compute(kv=v, cu=cu, measured=[None, "2.5"][i], unit="R")
            assert many.hvl1_mm_al[i, j] == r.hvl1_mm_al and many.fluence[i, j] == r.fluence
    empty = calc.compute_many(kv=[])
    assert empty.shape == (0,) and empty.exposure.shape == (0,) and empty.records() == []
    with pytest.raises(ValueError):
        calc.compute_many(kv=[60, 80, 100], al=[0, 1])
    for single in [dict(rectifier="dc"), dict(angle=float("nan")), dict(measured=0), dict(threads=-1)]:
        with pytest.raises(ValueError):
            calc.compute_many(kv=[60, 80], **single)


def test_records_are_one_dict_per_row(calc):
    many = calc.compute_many(kv=[[60, 80], [200, 90]], angle=[12, 0])
    records = many.records()
    assert len(records) == 4
    first = records[0]
    assert list(first)[:9] == BOXES + ["rectifier", "measured", "unit"]
    assert first["kv"] == "60" and first["error"] == "" and first["exposure"] == many.exposure[0, 0]
    assert first["exposure_label"] == many.labels["exposure"][0, 0] and "spectrum" not in first
    assert records[1]["error_code"] == "angle_out_of_range" and math.isnan(records[1]["exposure"])
    assert records[1]["error"] == many.error[0, 1] and records[1]["warning_codes"] == ["angle_out_of_range"]
    assert records[2]["corrected_kv"] == "150" and records[2]["warnings"] == ["最大管電圧は 150 kV です"]
    with_spectrum = many.records(spectrum=True)
    assert np.array_equal(with_spectrum[2]["spectrum"], many.spectrum[1, 0])


def write_data(directory, attenuation=None, output=None):
    for name, text in [("Mus2018.dat", attenuation), ("default-output.op", output)]:
        if text is None:
            shutil.copy(os.path.join(DATA_DIR, name), directory / name)
        elif text is not False:
            (directory / name).write_text(text, encoding="utf-8")


def test_data_files_are_looked_for_one_by_one(tmp_path, monkeypatch):
    shipped = open(os.path.join(DATA_DIR, "Mus2018.dat"), encoding="utf-8").read().splitlines()
    broken = "\n".join(shipped[:4] + [shipped[4].replace(",", ",abc,", 1)] + shipped[5:]) + "\n"

    only = tmp_path / "only"
    only.mkdir()
    write_data(only, attenuation=broken)
    with pytest.raises(tavolin.DataFileError) as raised:
        tavolin.Calculator(data_dir=only)
    error = raised.value
    assert error.file.endswith("Mus2018.dat") and error.line == 5 and error.field > 0
    assert "Mus2018.dat" in error.message_ja and "5 行目" in error.message_ja
    assert str(error) == error.message and "line 5" in error.message and error.code == "field_not_a_number"

    missing = tmp_path / "missing"
    missing.mkdir()
    with pytest.raises(tavolin.DataFileError) as raised:
        tavolin.Calculator(data_dir=missing)
    assert raised.value.file == "Mus2018.dat" and str(missing) in str(raised.value)

    # In a working directory that holds one file, that one is read there and the other is the
    # module's own.
    work = tmp_path / "work"
    work.mkdir()
    write_data(work, attenuation=False)
    monkeypatch.chdir(work)
    found = tavolin.Calculator().data_files
    assert found["default-output.op"]["path"] == str(work / "default-output.op")
    assert found["Mus2018.dat"]["path"] == os.path.join(os.path.dirname(tavolin.__file__), "Mus2018.dat")
    # The digest of the shipped attenuation file, as sha256sum gives it.
    shipped = hashlib.sha256(open(os.path.join(DATA_DIR, "Mus2018.dat"), "rb").read()).hexdigest()
    assert found["Mus2018.dat"]["sha256"] == shipped
    (work / "default-output.op").write_text("header\n40,50\n", encoding="utf-8")
    with pytest.raises(tavolin.DataFileError) as raised:
        tavolin.Calculator()
    assert raised.value.file == str(work / "default-output.op")
    assert tavolin.Calculator(data_dir=DATA_DIR).data_files["default-output.op"]["path"] == \
        os.path.join(DATA_DIR, "default-output.op")


def test_help_reads_well():
    examples = doctest.DocTestParser().get_doctest(tavolin.__doc__, {}, "tavolin", None, 0)
    runner = doctest.DocTestRunner()
    runner.run(examples)
    assert runner.failures == 0 and runner.tries >= 5
    text = tavolin.__doc__ + tavolin.Calculator.compute.__doc__ + tavolin.Calculator.compute_many.__doc__
    for words in ["import tavolin", "single-phase", "broadcast", "GIL", "Refused", "ValueError"]:
        assert words in text, words
    assert "mm Al" in tavolin.Result.hvl1_mm_al.__doc__
