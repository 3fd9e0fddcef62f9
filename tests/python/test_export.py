"""The spectrum's exports and the beam quality of a spectrum in the Python module: the same files
as tavolin-calc writes, and the OK's beam quality back from its own spectrum."""

import subprocess

import numpy as np
import pytest

import tavolin
from conftest import DATA_DIR, TAVOLIN_CALC


def test_formats_are_the_command_lines():
    keys = [f["key"] for f in tavolin.formats]
    assert len(keys) == len(set(keys)) and "egsnrc" in keys and "spekpy" in keys
    assert all(f["extension"] and not f["extension"].startswith(".") for f in tavolin.formats)
    done = subprocess.run([TAVOLIN_CALC, "--data-dir", DATA_DIR, "--export", "nosuch", "x"],
                          capture_output=True, text=True, check=False)
    assert done.returncode == 2
    assert ", ".join(keys) in done.stderr


def test_export_writes_what_tavolin_calc_writes(calc, tmp_path):
    r = calc.compute(kv=95, al=1.5, rectifier=2)
    for f in tavolin.formats:
        mine = tmp_path / ("py." + f["extension"])
        theirs = tmp_path / ("cli." + f["extension"])
        assert r.export(f["key"], mine) is None
        subprocess.run([TAVOLIN_CALC, "--data-dir", DATA_DIR, "--kv", "95", "--al", "1.5", "--rectifier", "2",
                        "--export", f["key"], str(theirs)], check=True, capture_output=True)
        assert mine.read_bytes() == theirs.read_bytes(), f["key"]
        assert r.export(f["key"]) == mine.read_text(encoding="ascii"), f["key"]


def test_any_result_exports_through_its_calculator(calc, tmp_path):
    row = calc.compute_many(kv=[80, 95], al=1.5, rectifier=2)[1]
    with pytest.raises(ValueError, match="calculator.export"):
        row.export("egsnrc")
    assert calc.export(row, "egsnrc") == calc.compute(kv=95, al=1.5, rectifier=2).export("egsnrc")


def test_export_refuses_an_unknown_format(calc, tmp_path):
    with pytest.raises(ValueError, match="egsnrc"):
        calc.compute().export("csv", tmp_path / "x")
    with pytest.raises(OSError):
        calc.compute().export("egsnrc", tmp_path / "no" / "such" / "dir")


def test_beam_quality_of_the_oks_own_spectrum(calc):
    r = calc.compute(kv=120, cu=0.2)
    for got in (tavolin.beam_quality(r.energies_kev, r.spectrum, data_dir=DATA_DIR),
                calc.beam_quality(list(r.energies_kev / 1000), list(r.spectrum), energy_unit="MeV"),
                calc.beam_quality(r.energies_kev, r.spectrum / 0.5 * 7, fluence_per="per-keV")):
        for key in ("hvl1_mm_al", "hvl2_mm_al", "homogeneity", "mean_energy_kev", "effective_energy_kev"):
            assert got[key] == pytest.approx(getattr(r, key), rel=1e-12), key


def test_beam_quality_of_one_energy(calc):
    got = calc.beam_quality([60.0], [1.0])
    assert got["hvl1_mm_al"] == pytest.approx(got["hvl2_mm_al"], rel=1e-9)
    assert got["mean_energy_kev"] == 60


@pytest.mark.parametrize("energies, fluence, kwargs, says", [
    ([10, 20], [1], {}, "same length"),
    ([[10, 20]], [[1, 1]], {}, "1-d"),
    ([20, 10], [1, 1], {}, "増加"),
    ([10, 200], [1, 1], {}, "150 keV"),
    ([10, 20], [1, 1], {"energy_unit": "J"}, "energy_unit"),
    ([10, 20], [1, 1], {"fluence_per": "total"}, "fluence"),
])
def test_beam_quality_refuses(calc, energies, fluence, kwargs, says):
    with pytest.raises(ValueError, match=says):
        calc.beam_quality(energies, fluence, **kwargs)
