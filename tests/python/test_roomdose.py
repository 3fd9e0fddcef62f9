"""The room calibration and the entrance dose in the Python module, against literal values of
the backscatter fit and against the module's own 1 m figures carried by hand."""

import os
import shutil

import pytest

import tavolin
from conftest import DATA_DIR


def test_backscatter_factor_check_values():
    # From the check values of the fit (6 decimals).
    for kv, hvl, side, b in [(80, 3.01, 20, 1.381683), (150, 12.48, 35, 1.592920), (100, 3.97, 15, 1.393943)]:
        got = tavolin.backscatter_factor(kv, hvl, side)
        assert got["value"] == pytest.approx(b, abs=5e-7), (kv, hvl, side)
        assert got["warnings"] == []
    held = tavolin.backscatter_factor(80, 3.01, 40)
    assert held["side_used_cm"] == 35 and len(held["warnings"]) == 1


def test_patient_dose_by_hand(calc):
    r = calc.compute(kv=80, mas=20, al=1)
    d = calc.patient_dose(kv=80, mas=20, al=1, fdd=100, thickness=20, field_w=16, field_h=25, hvl1=3.01)
    incident = r.air_kerma * 1000 * (100 / 80) ** 2
    assert d["fsd_used"] == 80
    assert d["field_side_cm"] == pytest.approx(20, abs=1e-12)
    assert d["incident_air_kerma_mgy"] == pytest.approx(incident, rel=1e-12)
    assert d["esak_mgy"] == pytest.approx(incident * 1.381683, rel=1e-6)
    assert d["esd_mgy"] == pytest.approx(d["esak_mgy"] * d["muen_ratio"], rel=1e-12)
    assert d["hvl1_source"] == "measured"
    model = calc.patient_dose(kv=80, fsd=100, field_w=20, field_h=20)
    assert model["hvl1_source"] == "model"
    assert model["hvl1_used_mm_al"] == calc.compute(kv=80).hvl1_mm_al
    with pytest.raises(ValueError):
        calc.patient_dose(kv=80, field_w=20, field_h=20)


def test_entrance_inputs_are_keywords_of_compute(calc):
    # The entrance dose's inputs are keyword arguments like the boxes, from the input table, and
    # its figures attributes of the result; B(80 kV, 3.01 mm Al, 20 cm) = 1.381683.
    import inspect

    parameters = inspect.signature(calc.compute).parameters
    for key in ("fsd", "fdd", "thickness", "field_w", "field_h", "field_at", "hvl1"):
        assert parameters[key].default is None, key
    assert parameters["kv"].default == 100
    plain = calc.compute(kv=80, mas=20, al=1)
    assert plain.esak_mgy is None and "fsd" not in plain.inputs
    r = calc.compute(kv=80, mas=20, al=1, fdd=100, thickness=20, field_w=16, field_h=25, hvl1=3.01)
    incident = plain.air_kerma * 1000 * (100 / 80) ** 2
    assert r.air_kerma == plain.air_kerma
    assert r.fsd_used == 80
    assert r.incident_air_kerma_mgy == pytest.approx(incident, rel=1e-12)
    assert r.backscatter == pytest.approx(1.381683, abs=5e-7)
    assert r.esak_mgy == pytest.approx(incident * 1.381683, rel=1e-6)
    assert r.esd_mgy == pytest.approx(r.esak_mgy * r.muen_ratio, rel=1e-12)
    assert r.inputs["fdd"] == "100" and "fsd" not in r.inputs
    with pytest.raises(tavolin.Refused) as refused:
        calc.compute(kv=80, fsd=0, field_w=20, field_h=20)
    assert refused.value.code == "patient_fsd_not_positive"
    with pytest.raises(TypeError, match="unexpected keyword argument 'fds'"):
        calc.compute(fds=100)

    many = calc.compute_many(kv=80, mas=20, al=1, fsd=[80, 100], field_w=20, field_h=20, hvl1=3.01)
    for k, fsd in enumerate((80, 100)):
        expected = plain.air_kerma * 1000 * (100 / fsd) ** 2 * 1.381683
        assert many.esak_mgy[k] == pytest.approx(expected, rel=1e-6), fsd
        assert many[k].esak_mgy == pytest.approx(expected, rel=1e-6)
    record = many.records()[1]
    assert record["fsd"] == "100" and record["esak_mgy"] == pytest.approx(many.esak_mgy[1], rel=0)
    # Without the entrance inputs the records are as before: no entrance columns.
    assert "esak_mgy" not in calc.compute_many(kv=[80]).records()[0]
    assert "fsd" not in calc.compute_many(kv=[80]).records()[0]


def test_fit_filtration_round_trip_and_refusal(calc):
    fit = calc.fit_filtration(hvl={80: 3.2, 100: 3.9}, rectifier="12-pulse")
    assert len(fit["residuals"]) == 2
    one = calc.fit_filtration(hvl={80: 3.2}, rectifier=2)
    back = calc.compute(kv=80, inherent=one["total_al_mm"], rectifier=2)
    assert back.hvl1_mm_al == pytest.approx(3.2, abs=1e-4)
    with pytest.raises(ValueError, match="どの濾過でも"):
        calc.fit_filtration(hvl={80: 0.4})


def test_room_output_table_loads_and_reproduces(calc, tmp_path):
    text = calc.room_output_table(measurements={70: 60.5, 90: 101.0}, distance=90, al=2.9, rectifier="constant",
                                  room="R1", date="2026-12-24")
    assert text.splitlines()[0].startswith("Room output table of R1, measured 2026-12-24")
    (tmp_path / "default-output.op").write_text(text, encoding="utf-8")
    shutil.copy(os.path.join(DATA_DIR, "Mus2018.dat"), tmp_path / "Mus2018.dat")
    room = tavolin.Calculator(data_dir=tmp_path)
    for kv, ugy in [(70, 60.5), (90, 101.0)]:
        r = room.compute(kv=kv, inherent=2.9)
        assert r.air_kerma * (100 / 90) ** 2 == pytest.approx(ugy * 1e-6, rel=1e-9)
    qa = calc.qa_comparison(hvl={70: 2.5}, output={70: 60.5}, distance=90, al=2.9)
    assert qa["hvl"][0]["delta_percent"] == pytest.approx(
        (calc.compute(kv=70, inherent=2.9).hvl1_mm_al - 2.5) / 2.5 * 100, rel=1e-9)


def test_exam_table_with_drl_and_report(calc, tmp_path):
    exams = [{"name": "abdomen", "kv": "80", "mas": 20, "al": 1, "fsd": 80, "field_w": 20, "field_h": 20, "hvl1": 3.01},
             {"name": "broken", "kv": 80, "field_w": 20, "field_h": 20}]
    rows = calc.exam_table(exams, drl={"abdomen": 1.0}, report=tmp_path / "r.html", date="2026-12-25")
    assert rows[0]["error"] == "" and rows[1]["error"] != ""
    one = calc.patient_dose(kv=80, mas=20, al=1, fsd=80, field_w=20, field_h=20, hvl1=3.01)
    assert rows[0]["esak_mgy"] == one["esak_mgy"]
    assert rows[0]["drl_ratio"] == pytest.approx(one["esak_mgy"] / 1.0)
    assert rows[0]["above_drl"] == (one["esak_mgy"] > 1.0)
    html = (tmp_path / "r.html").read_text(encoding="utf-8")
    assert "abdomen" in html and "2026-12-25" in html and "Mus2018.dat" in html
