"""Warnings and refusals through Python's own machinery: tavolin.TavolinWarning with a stable code
and the English and Japanese texts, once per row in compute and grouped by code in compute_many;
tavolin.Refused and tavolin.DataFileError with code, message and message_ja."""

import os
import warnings

import numpy as np
import pytest

import tavolin
from conftest import DATA_DIR


def caught(call):
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        result = call()
    return result, [w for w in seen if issubclass(w.category, tavolin.TavolinWarning)]


@pytest.mark.parametrize("arguments, codes, words", [
    (dict(kv=200), ["kv_above_maximum"], "150 kV"),
    (dict(kv=150.5), ["kv_above_maximum"], "150 kV"),
    (dict(kv=20), ["kv_below_minimum"], "30 kV"),
    (dict(inherent=0.5), ["inherent_below_minimum"], "1.0 mm"),
    (dict(kv="80kV"), ["text_partly_read"], '"80kV" was read as 80'),
    (dict(mas="1,000"), ["text_partly_read"], '"1,000" was read as 1'),
    (dict(kv="200x", inherent=0.2), ["text_partly_read", "kv_above_maximum", "inherent_below_minimum"], "200"),
    (dict(), [], ""),
    (dict(kv=150, inherent=1), [], ""),
])
def test_each_limit_and_slip_gives_its_code_once(calc, arguments, codes, words):
    r, seen = caught(lambda: calc.compute(**arguments))
    assert [w.message.code for w in seen] == codes == r.warning_codes
    assert all(w.category is tavolin.TavolinWarning and issubclass(w.category, UserWarning) for w in seen)
    assert [w.message.message_ja for w in seen] == r.warnings
    if codes:
        assert words in " ".join(w.message.message for w in seen)
        assert str(seen[0].message) == f"{seen[0].message.message} [{codes[0]}]"
        # Said where the call was made, not inside the package.
        assert seen[0].filename == __file__
        assert seen[0].message.rows is None


def test_simplefilter_error_turns_a_clamped_kv_into_an_exception(calc):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(tavolin.TavolinWarning) as raised:
            calc.compute(kv=200)
        assert raised.value.code == "kv_above_maximum" and raised.value.message_ja == "最大管電圧は 150 kV です"
        with pytest.raises(UserWarning):
            calc.compute_many(kv=[100, 160])
        calc.compute(kv=150)
        calc.compute_many(kv=[100, 150])


def test_pytest_sees_the_warnings(calc):
    with pytest.warns(tavolin.TavolinWarning, match=r"150 kV \[kv_above_maximum\]"):
        calc.compute(kv=170)


def test_compute_many_groups_the_warnings_by_code_with_their_rows(calc):
    kv = [200, 100, 300, "80x", 20, 160, 90, 90]
    angle = [12, 12, 12, 12, 12, 0, 0, 12]
    rectifier = [1, 1, 1, 1, 1, 1, 1, "dc"]
    many, seen = caught(lambda: calc.compute_many(kv=kv, angle=angle, rectifier=rectifier))
    groups = {w.message.code: w.message for w in seen}
    assert list(groups) == ["kv_above_maximum", "text_partly_read", "kv_below_minimum", "angle_out_of_range",
                            "invalid_argument"]
    assert len(seen) == len(groups)
    rows = {code: w.rows.tolist() for code, w in groups.items()}
    assert rows == {"kv_above_maximum": [0, 2, 5], "text_partly_read": [3], "kv_below_minimum": [4],
                    "angle_out_of_range": [5, 6], "invalid_argument": [7]}
    assert "3 of 8 rows: 0, 2, 5" in groups["kv_above_maximum"].message
    assert groups["angle_out_of_range"].message.startswith("No spectrum for a target angle of 0°")
    assert many.warning_codes.tolist() == [["kv_above_maximum"], [], ["kv_above_maximum"], ["text_partly_read"],
                                           ["kv_below_minimum"], ["kv_above_maximum", "angle_out_of_range"],
                                           ["angle_out_of_range"], []]
    assert many.error_code.tolist() == [""] * 5 + ["angle_out_of_range"] * 2 + ["invalid_argument"]
    assert all(w.filename == __file__ for w in seen)
    # The same rows, one by one, give the same codes.
    for k in range(5):
        r, one = caught(lambda: calc.compute(kv=kv[k], angle=angle[k]))
        assert [w.message.code for w in one] == many.warning_codes[k]


def test_a_million_warnings_are_one_python_warning(calc):
    many, seen = caught(lambda: calc.compute_many(kv=np.full(2000, 180), spectra=False))
    assert len(seen) == 1 and seen[0].message.rows.tolist() == list(range(2000))
    assert "2000 of 2000 rows: 0, 1, 2, 3, 4 and 1995 more" in seen[0].message.message


def test_refusals_and_data_file_errors_carry_code_and_both_texts(calc, tmp_path):
    refusals = [(dict(angle=0), "angle_out_of_range"), (dict(angle=100), "angle_out_of_range"),
                (dict(al=-3), "negative_filter"), (dict(cu=10000), "nothing_transmitted")]
    for arguments, code in refusals:
        with pytest.raises(tavolin.Refused) as raised:
            calc.compute(**arguments)
        refusal = raised.value
        assert refusal.code == code, arguments
        assert str(refusal) == refusal.message
        assert refusal.message_ja and refusal.message_ja != refusal.message
        assert refusal.messages[-1].code == code and refusal.warnings[-1] == refusal.message_ja
    (tmp_path / "default-output.op").write_text("header\n40,50\n", encoding="utf-8")
    for name in ["Mus2018.dat"]:
        os.symlink(os.path.join(DATA_DIR, name), tmp_path / name)
    with pytest.raises(tavolin.DataFileError) as raised:
        tavolin.Calculator(data_dir=tmp_path)
    error = raised.value
    assert error.code and error.message == str(error) and "default-output.op" in error.message
    assert "default-output.op" in error.message_ja and error.message_ja != error.message


def test_warnings_pickle(calc):
    import pickle

    _, seen = caught(lambda: calc.compute_many(kv=[200, 100]))
    again = pickle.loads(pickle.dumps(seen[0].message))
    assert (again.code, again.message, again.message_ja, again.rows.tolist()) == \
        (seen[0].message.code, seen[0].message.message, seen[0].message.message_ja, [0])
