"""Every wrong argument gives an error that names it, in compute, compute_many and Calculator."""

import os

import numpy as np
import pytest

import tavolin
from conftest import DATA_DIR

SURROGATE = "8\ud800"


@pytest.mark.parametrize("call, arguments, error, words", [
    ("compute", dict(kv=SURROGATE), ValueError, "kv: '8\\ud800' is not valid text"),
    ("compute", dict(mas=SURROGATE), ValueError, "mas:"),
    ("compute", dict(rectifier=SURROGATE), ValueError, "rectifier:"),
    ("compute", dict(unit=SURROGATE), ValueError, "unit:"),
    ("compute", dict(measured=SURROGATE), ValueError, "measured:"),
    ("compute", dict(kvv=80), TypeError, "'kvv'"),
    ("compute", dict(threads=2), TypeError, "'threads'"),
    ("compute_many", dict(kv=SURROGATE), ValueError, "kv:"),
    ("compute_many", dict(Kv=[80]), TypeError, "'Kv'"),
    ("compute_many", dict(kv=[60, 80, 100], al=[0, 1]), ValueError, "kv (shape (3,)) and al (shape (2,)) cannot"),
    ("compute_many", dict(kv=[[60], [80]], cu=[0, 1, 2], measured=[1, 2]), ValueError,
     "cu (shape (3,)) and measured (shape (2,))"),
    ("compute_many", dict(threads=-1), ValueError, "threads:"),
    ("compute_many", dict(threads=1.5), TypeError, "threads:"),
    ("compute_many", dict(threads="2"), TypeError, "threads:"),
    ("compute_many", dict(threads=True), TypeError, "threads:"),
])
def test_errors_name_the_argument(calc, call, arguments, error, words):
    with pytest.raises(error) as raised:
        getattr(calc, call)(**arguments)
    assert words in str(raised.value)
    assert "Unable to cast" not in str(raised.value) and "incompatible" not in str(raised.value)


def test_a_row_with_a_lone_surrogate_names_it_in_its_error(calc):
    many = calc.compute_many(kv=[80, SURROGATE], rectifier=[1, SURROGATE])
    assert many.error[0] == "" and many.error[1].startswith("kv: '8\\ud800' is not valid text")
    ragged = calc.compute_many(kv=[[1, 2], [3]])
    assert ragged.error.tolist() == ["kv: expected a number or a str, got list"] * 2


@pytest.mark.parametrize("threads", [0, 1, 2, 2**63, np.int64(3), None])
def test_any_whole_number_of_threads_computes_the_same(calc, threads):
    one = calc.compute_many(kv=[60, 90, 120, 150], rectifier=3, threads=1)
    many = calc.compute_many(kv=[60, 90, 120, 150], rectifier=3, threads=threads)
    assert np.array_equal(many.spectrum, one.spectrum) and np.array_equal(many.hvl1_mm_al, one.hvl1_mm_al)


@pytest.mark.parametrize("data_dir, error, words", [
    (DATA_DIR + "\0/elsewhere", ValueError, "NUL"),
    (os.fsencode(DATA_DIR) + b"\0x", ValueError, "NUL"),
    ("", ValueError, "data_dir"),
    (3, TypeError, ""),
    (DATA_DIR + "\ud800", ValueError, "data_dir"),
])
def test_a_data_dir_the_system_cannot_open_is_refused(data_dir, error, words):
    with pytest.raises(error) as raised:
        tavolin.Calculator(data_dir=data_dir)
    assert words in str(raised.value)
    assert "data_dir" in str(raised.value) or error is TypeError


def test_a_data_dir_may_be_bytes_or_a_path(tmp_path):
    import pathlib
    for given in [pathlib.Path(DATA_DIR), os.fsencode(DATA_DIR)]:
        files = tavolin.Calculator(data_dir=given).data_files
        assert files["Mus2018.dat"]["path"] == os.path.join(DATA_DIR, "Mus2018.dat")


def test_the_calculator_says_where_its_data_came_from(tmp_path, monkeypatch):
    import shutil
    import warnings

    named = tavolin.Calculator(data_dir=DATA_DIR)
    assert repr(named) == (f"<tavolin.Calculator Mus2018.dat from data_dir ({DATA_DIR}/Mus2018.dat), "
                           f"default-output.op from data_dir ({DATA_DIR}/default-output.op)>")
    assert named.data_places == {"Mus2018.dat": "data_dir", "default-output.op": "data_dir"}
    monkeypatch.chdir(tmp_path)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        usual = tavolin.Calculator()
    assert caught == [] and "working directory" not in repr(usual)
    shutil.copy(os.path.join(DATA_DIR, "default-output.op"), tmp_path)
    with pytest.warns(tavolin.TavolinWarning) as caught:
        local = tavolin.Calculator()
    assert len(caught) == 1
    warning = caught[0].message
    assert warning.code == "data_file_from_working_directory"
    assert str(tmp_path / "default-output.op") in warning.message and "作業ディレクトリ" in warning.message_ja
    assert caught[0].filename == __file__
    assert local.data_places["default-output.op"] == "working directory"
    assert f"default-output.op from the working directory ({tmp_path / 'default-output.op'})" in repr(local)
    assert "Mus2018.dat from the " in repr(local) and "working directory" not in repr(local).split(",")[0]
