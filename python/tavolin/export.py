"""The spectrum as the photon source of a Monte Carlo code, and the beam quality of a measured or
external spectrum: the calculation library's exporter and importer, as tavolin-calc --export and
--beam-quality-of use them."""

import os as _os

from . import _core

# Every format a spectrum can be written in: key (for export), name, file extension.
formats = tuple({"key": key, "name": name, "extension": extension} for key, name, extension in _core.formats)

EXPORT_DOC = """Writes the spectrum as the photon source of a Monte Carlo code.

format  a key of tavolin.formats: "egsnrc", "mcnp", "mcnp-lines", "geant4-user", "geant4-arb",
        "gate", "gate-spectrum", "gate10", "penelope", "peneasy", "topas", "spekpy"
path    the file to write (str or path-like); None gives the text instead

Each 0.5 keV slot is a bin centred on its energy, the top edge clipped at the kVp; energies are
in the code's unit (MeV; eV for PENELOPE and penEasy; keV for SpekPy). The header, in the code's
comment syntax, names the program and version, the data files with their SHA-256, every input,
the exposure source, every figure of the OK, fluence_per_mas and air_kerma_per_mas at 1 m, and
air_kerma_per_fluence. Gy per mAs = (Gy per source photon) x fluence_per_mas x (the simulated
field's area at 1 m from the focus, cm^2). The OK is computed again from the result's inputs, on
the calculator's data files.
"""


def export(calculator, result, format, path=None):
    """Calculator.export(result, format, path=None): as Result.export, for any Result (a row of
    compute_many, or one sent from another process) with this calculator's data files."""
    return calculator._core.export_spectrum(result.inputs, format, None if path is None else _os.fspath(path))


def beam_quality(energies, fluence, *, fluence_per="per-bin", energy_unit="keV", data_dir=None):
    from . import Calculator
    return Calculator(data_dir).beam_quality(energies, fluence, fluence_per=fluence_per, energy_unit=energy_unit)


beam_quality.__doc__ = _core.Calculator.beam_quality.__doc__.split("\n", 1)[-1].lstrip() + \
    "\nThe data files are looked up as Calculator(data_dir) looks them up.\n"


def _document():
    from .results import Result
    Result.export.__doc__ = EXPORT_DOC


_document()
