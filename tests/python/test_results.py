"""Results and Result as numpy and pandas users handle them: shape, indexing, iteration, pickling,
read-only arrays, the numbers used, the spectrum in absolute units and the tables."""

import io
import os
import math
import pickle
import struct

import numpy as np
import pandas as pd
import pytest

import tavolin
from conftest import DATA_DIR

NUMBERS = ["exposure", "air_kerma", "water_dose", "fluence", "energy_fluence", "exposure_at_1m",
           "filter_correction", "spectrum_peak", "hvl1_mm_al", "hvl2_mm_al", "homogeneity", "mean_energy_kev",
           "effective_energy_kev"]
SCALARS = NUMBERS + ["exposure_source", "warnings", "warning_codes", "labels", "inputs", "corrected_texts", "used",
                     "error", "error_code"]


def bits(value):
    """A value as something equal only for the same bits: floats by their IEEE bytes."""
    if isinstance(value, float):
        return struct.pack("<d", value)
    if isinstance(value, np.ndarray):
        return (value.dtype.str, value.shape, value.tobytes() if value.dtype != object else value.tolist())
    if isinstance(value, dict):
        return {k: bits(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [bits(v) for v in value]
    return value


def assert_same_result(a, b, context=""):
    for name in SCALARS + ["spectrum", "fluence_per_kev"]:
        assert bits(getattr(a, name)) == bits(getattr(b, name)), (context, name, getattr(a, name), getattr(b, name))


ROWS = dict(kv=[60, 200, 80, "1 00", 90], angle=[12, 12, 0, 10, 12], cu=[0, 0.1, 0, 0.2, 0],
            measured=[None, None, None, 2.5, None], unit="R", rectifier=[1, 2, 3, 1, "single-phase"])


def row(k):
    return {key: (value[k] if isinstance(value, list) else value) for key, value in ROWS.items()}


@pytest.fixture(scope="module")
def many(calc):
    return calc.compute_many(**ROWS)


@pytest.mark.parametrize("arguments, shape", [
    (dict(), ()),
    (dict(kv=[60, 80, 100]), (3,)),
    (dict(kv=[60, 80, 100], cu=[[0], [0.1]]), (2, 3)),
    (dict(kv=[]), (0,)),
    (dict(kv=np.full((2, 1, 4), 80)), (2, 1, 4)),
])
def test_shape_len_and_size_are_numpys(calc, arguments, shape):
    r = calc.compute_many(**arguments)
    like = np.empty(shape)
    assert (r.shape, r.ndim, r.size) == (like.shape, like.ndim, like.size)
    assert r.exposure.shape == shape and r.spectrum.shape == shape + (300,)
    if shape:
        assert len(r) == len(like) and len(list(r)) == len(like)
    else:
        with pytest.raises(TypeError):
            len(r)
        with pytest.raises(TypeError):
            iter(r)


def test_a_row_is_the_result_of_compute_bit_for_bit(calc, many):
    for k in [0, 1, 3, 4]:
        assert_same_result(many[k], calc.compute(**row(k)), k)
        assert_same_result(many[k - 5], many[k], k)
    for k, r in enumerate(many):
        assert isinstance(r, tavolin.Result) and r.inputs == many[k].inputs
    refused = many[2]
    assert refused.error_code == "angle_out_of_range" and refused.error == many.error[2]
    assert refused.error.startswith("No spectrum") and math.isnan(refused.exposure)
    assert refused.hvl1_mm_al is None and refused.labels["exposure"] == "" and np.isnan(refused.spectrum).all()
    with pytest.raises(IndexError):
        many[5]


@pytest.mark.parametrize("key", [slice(1, 4), slice(None, None, -2), [4, 0], np.array([True, False, True, False, True]),
                                 Ellipsis])
def test_slices_and_masks_give_results_as_numpy_indexes_the_arrays(many, key):
    part = many[key]
    assert isinstance(part, tavolin.Results) and part.shape == many.exposure[key].shape
    for name in NUMBERS + ["exposure_source", "spectrum", "warnings", "error"]:
        assert bits(getattr(part, name)) == bits(getattr(many, name)[key]), name
    for name in ["labels", "inputs", "corrected_texts", "used"]:
        whole = getattr(many, name)
        for column, values in getattr(part, name).items():
            assert bits(values) == bits(np.broadcast_to(whole[column], many.shape)[key]), (name, column)
    assert [r.inputs for r in part] == [r.inputs for r in np.array(list(many), dtype=object)[key]]


def test_two_dimensional_results_index_row_then_column(calc):
    grid = calc.compute_many(kv=[60, 80, 100], cu=[[0], [0.1]])
    assert grid[1].shape == (3,) and grid[:, 0].shape == (2,)
    assert_same_result(grid[1, 2], calc.compute(kv=100, cu=0.1))
    assert_same_result(grid[1][2], grid[1, 2])
    assert grid[grid.hvl1_mm_al > 3].shape == (int((grid.hvl1_mm_al > 3).sum()),)


def test_results_and_results_pickle_bit_for_bit(calc, many):
    for protocol in [2, pickle.HIGHEST_PROTOCOL]:
        again = pickle.loads(pickle.dumps(many, protocol=protocol))
        for k in range(len(many)):
            assert_same_result(again[k], many[k], (protocol, k))
        assert bits(again.records(spectrum=True)) == bits(many.records(spectrum=True))
        assert again.shape == many.shape and not again.exposure.flags.writeable
        assert not again.spectrum.flags.writeable
    # A Result whose beam quality was not yet asked for computes it on the way.
    fresh = calc.compute(kv=70, al=2, rectifier=3)
    again = pickle.loads(pickle.dumps(fresh))
    assert_same_result(again, calc.compute(kv=70, al=2, rectifier=3))
    assert not again.spectrum.flags.writeable
    lean = calc.compute_many(kv=[70, 90], spectra=False)
    assert pickle.loads(pickle.dumps(lean)).spectrum is None


def test_arrays_handed_out_are_read_only(calc, many):
    r = calc.compute()
    arrays = [r.spectrum, r.energies_kev, r.fluence_per_kev, many.exposure, many.spectrum, many.energies_kev,
              many.exposure_source, many.warnings, many.error, many.labels["exposure"], many.inputs["kv"],
              many.inputs["angle"], many.used["kv"], many.corrected_texts["kv"], many[1:3].exposure,
              many[[0, 1]].spectrum, many[0].spectrum, many.fluence_per_kev]
    for array in arrays:
        with pytest.raises(ValueError):
            array[..., 0] = 0
    # The dicts are copies: changing one changes nothing stored.
    r.labels["exposure"] = "changed"
    many.inputs["kv"] = None
    assert r.labels["exposure"] != "changed" and many.inputs["kv"] is not None


@pytest.mark.parametrize("arguments, used", [
    (dict(), dict(kv=100.0, angle=12.0, inherent=2.5, al=0.0, cu=0.0, mas=1.0, measured_exposure=None)),
    (dict(kv=200, inherent=0.5), dict(kv=150.0, inherent=1.0)),
    (dict(kv=12), dict(kv=30.0)),
    (dict(al="1 5", cu="0.1mm", mas=" 2.5"), dict(al=15.0, cu=0.1, mas=2.5)),
    (dict(measured=2.5, unit="R"), dict(measured_exposure=2.5 * 2.58e-4)),
    (dict(measured=0.01, unit="Gy"), dict(measured_exposure=0.01 / 33.97)),
])
def test_the_numbers_used_are_numbers_after_the_limits(calc, arguments, used):
    got = calc.compute(**arguments).used
    for key, expected in used.items():
        if expected is None or key != "measured_exposure":
            assert got[key] == expected, (key, got[key], expected)
        else:
            assert math.isclose(got[key], expected, rel_tol=1e-14), (key, got[key], expected)
    many = calc.compute_many(**{k: [v] for k, v in arguments.items()})
    for key, value in got.items():
        assert bits(np.ravel(many.used[key])[0].item()) == bits(float("nan") if value is None else value), key


def test_records_and_pandas_sort_by_number(calc):
    many = calc.compute_many(kv=["100", "120", "150", "60", "80"], al=[1, 0, "2", 0, 0.5])
    frame = many.to_pandas()
    assert frame.sort_values("kv_kV")["kv_kV"].tolist() == [60, 80, 100, 120, 150]
    assert frame.sort_values("kv")["kv"].tolist() == ["100", "120", "150", "60", "80"]
    for column in ["kv_kV", "angle_deg", "inherent_mm_Al", "al_mm", "cu_mm", "mas_mAs", "measured_exposure_C_per_kg",
                   "exposure", "hvl1_mm_al"]:
        assert frame[column].dtype == np.float64, column
    assert frame["rectifier"].dtype == np.int64 and frame["exposure_source"].dtype == np.int64
    records = many.records()
    assert [r["al_mm"] for r in records] == [1.0, 0.0, 2.0, 0.0, 0.5]
    assert list(frame.columns) == list(records[0])
    assert frame.to_dict("records")[2]["exposure"] == records[2]["exposure"] == many.exposure[2]
    assert pd.DataFrame(records).equals(frame.astype({c: object for c in frame.columns if frame[c].dtype == object}))


def test_records_without_spectra_say_so(calc):
    lean = calc.compute_many(kv=[60, 80], spectra=False)
    full = calc.compute_many(kv=[60, 80])
    assert lean.spectrum is None and lean.fluence_per_kev is None and lean[0].spectrum is None
    for name in NUMBERS:
        assert bits(getattr(lean, name)) == bits(getattr(full, name)), name
    with pytest.raises(ValueError, match="spectra=False"):
        lean.records(spectrum=True)


def test_the_spectrum_in_absolute_units(calc):
    r = calc.compute(kv=80, al=2, mas=10)
    per_kev = r.fluence_per_kev
    assert per_kev.shape == (300,) and "cm^-2 keV^-1" in tavolin.Result.fluence_per_kev.__doc__
    assert bits(per_kev) == bits(r.fluence * r.spectrum / 0.5)
    # Integrated over the 0.5 keV bins, the photons per keV give the photon fluence back.
    assert math.isclose((per_kev * 0.5).sum(), r.fluence, rel_tol=1e-12), ((per_kev * 0.5).sum(), r.fluence)
    many = calc.compute_many(kv=[80, 120], al=2, mas=10)
    assert many.fluence_per_kev.shape == (2, 300)
    assert bits(many.fluence_per_kev[0]) == bits(per_kev) == bits(many[0].fluence_per_kev)


MISSING = [None, float("nan"), np.nan, np.float32("nan"), pd.NA]


@pytest.mark.parametrize("missing", MISSING, ids=repr)
def test_a_missing_measured_value_means_the_output_table(calc, missing):
    table = calc.compute(kv=90, unit="R")
    r = calc.compute(kv=90, measured=missing, unit="R")
    assert r.exposure_source == 2 and r.inputs["measured"] is None
    assert_same_result(r, table)
    many = calc.compute_many(kv=[90, 90], measured=[2.5, missing], unit="R")
    assert many.exposure_source.tolist() == [1, 2] and many.error.tolist() == ["", ""]
    assert_same_result(many[1], table)


def test_measured_nan_in_a_pandas_column_uses_the_table_for_that_row(calc):
    frame = pd.read_csv(io.StringIO("kv,measured\n80,2.5\n90,\n100,0.5\n"))
    assert frame["measured"].isna().tolist() == [False, True, False]
    many = calc.compute_many(kv=frame["kv"], measured=frame["measured"], unit="R")
    table = calc.compute_many(kv=frame["kv"], unit="R")
    assert many.exposure_source.tolist() == [1, 2, 1]
    assert_same_result(many[1], table[1])
    assert many.exposure[0] == calc.compute(kv=80, measured=2.5, unit="R").exposure


@pytest.mark.parametrize("code, name", [(1.0, "constant"), (np.float64(2.0), "12-pulse"), (np.int64(3), "single-phase"),
                                        (np.int8(1), "constant"), (np.uint16(2), "12-pulse"), ("3", "single-phase")],
                         ids=repr)
def test_rectifier_codes_as_pandas_reads_them(calc, code, name):
    assert_same_result(calc.compute(kv=120, rectifier=code), calc.compute(kv=120, rectifier=name))
    many = calc.compute_many(kv=[120], rectifier=np.array([code]))
    assert many.error[0] == "" and many.inputs["rectifier"][0] == calc.compute(rectifier=name).inputs["rectifier"]


def test_a_table_read_from_csv_computes_as_typed(calc):
    text = "kv,al,rectifier,measured\n80,1.5,1,\n1 00,0,3,2.5\n150,,2,\n"
    frame = pd.read_csv(io.StringIO(text), dtype={"kv": str})
    assert frame["rectifier"].dtype == np.int64 and frame["al"].dtype == np.float64
    many = calc.compute_many(kv=frame["kv"], al=frame["al"].fillna(0), rectifier=frame["rectifier"].astype(float),
                             measured=frame["measured"], unit="R")
    strings = calc.compute_many(kv=frame["kv"].astype("string"), al=frame["al"].fillna(0).astype(str).astype("string"),
                                rectifier=frame["rectifier"].astype(str).astype("string"), unit="R",
                                measured=frame["measured"].astype("string"))
    for k, (kv, al, rectifier, measured) in enumerate([("80", 1.5, 1, None), ("1 00", 0, 3, 2.5), ("150", 0, 2, None)]):
        expected = calc.compute(kv=kv, al=al, rectifier=rectifier, measured=measured, unit="R")
        assert_same_result(many[k], expected, k)
        for name in NUMBERS:
            assert bits(getattr(strings[k], name)) == bits(getattr(expected, name)), (k, name)


def test_the_readmes_plot_of_the_absolute_spectrum_runs(calc):
    import re
    import textwrap

    import matplotlib

    matplotlib.use("Agg")
    readme = open(os.path.join(os.path.dirname(__file__), "..", "..", "README.md"), encoding="utf-8").read()
    code = textwrap.dedent(re.search(r"```python\n( *import matplotlib[^`]*?) *```", readme).group(1))
    assert len(code.strip().splitlines()) == 3, code
    scope = {}
    exec(code.replace("tavolin.Calculator()", "tavolin.Calculator(data_dir=DATA_DIR)"), dict(DATA_DIR=DATA_DIR), scope)
    line = scope["plt"].gca().lines[0]
    assert bits(np.asarray(line.get_ydata(), dtype=float)) == bits(scope["r"].fluence_per_kev.astype(float))
    assert np.array_equal(line.get_xdata(), calc.compute().energies_kev)
