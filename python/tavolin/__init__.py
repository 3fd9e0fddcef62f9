"""Tavolin's X-ray spectrum calculation for scripts.

From the settings of an X-ray tube (tube voltage, target angle, inherent filtration, added
aluminium and copper, rectifier, mAs) the calculation models the photon spectrum of a tungsten
target, filters it, and gives at 1 m from the focus the exposure (C/kg), air kerma (Gy), water
absorbed dose (Gy), photon fluence (cm^-2) and energy fluence (J/cm^2), with the beam quality
(half-value layers, homogeneity, mean and effective energy). The numbers are those of the window
and of tavolin-calc, bit for bit: the same code computes them.

    >>> import tavolin
    >>> calc = tavolin.Calculator()
    >>> r = calc.compute(kv=80, al=1, rectifier="single-phase")
    >>> r.labels["air_kerma"], round(r.hvl1_mm_al, 3)
    ('1.99E-05', 2.853)
    >>> many = calc.compute_many(kv=range(60, 151, 10), cu=[[0], [0.1]])
    >>> many.hvl1_mm_al.shape
    (2, 10)
    >>> many[1, 2].used["kv"], many[1, 2].used["cu"]
    (80.0, 0.1)

Every value is read as the window reads the text typed into its box: a str as it is
("1 00" is 100), a number as the shortest text that reads back as the same double.
Corrections the window makes (30..150 kV, at least 1 mm Al inherent) come back as warnings.
"""

import inspect as _inspect
import warnings as _warnings

from . import _core
from . import messages as _messages
from .messages import TavolinWarning
from .results import Result, Results
from . import export as _export
from .export import formats, beam_quality

__all__ = ["Calculator", "Result", "Results", "Refused", "DataFileError", "TavolinWarning", "backscatter_factor",
           "formats", "beam_quality"]
__version__ = _core.version

DataFileError = _core.DataFileError
Refused = _core.Refused
backscatter_factor = _core.backscatter_factor


_COMPUTE_DOC = """One press of OK in a freshly started window; gives a Result.

{inputs}
rectifier "constant" (1), "12-pulse" (2) or "single-phase" (3); 1.0, 2.0, 3.0 and numpy
          integers as well (a column of codes as pandas reads it)
measured  measured value at 1 m in `unit`, used instead of the output table; None or NaN
          (pandas' missing value): the table
unit      "C/kg" or "R" (exposure), "Gy" (air kerma)

Raises ValueError for NaN (but in `measured`), infinities, bools, an unknown rectifier or unit,
and a measured value that is not a positive number; TypeError for a value that is neither a
number nor a str, and for an unknown keyword; each names the argument. tavolin.Refused when the
inputs give no usable spectrum or result.

The beam quality is computed the first time one of its attributes is read.

The voltage is held within 30..150 kV and the inherent filtration at 1 mm Al or more, each with a
warning. Given any of the entrance-dose inputs (fsd, or fdd with thickness; field_w and field_h;
field_at and hvl1 optional; None or NaN: not given), the result also has the entrance dose's
figures (incident_air_kerma_mgy, backscatter, esak_mgy, muen_ratio, esd_mgy, ...; None without
them); inputs that give no entrance dose raise tavolin.Refused.
"""

_COMPUTE_MANY_DOC = """Many computations at once; gives Results.

Every argument may be a single value or a sequence, numpy array or pandas Series (also of
texts, as read from a CSV), and they are broadcast against each other as numpy broadcasts,
e.g. kv=[60, 80, 100] with cu=[[0], [0.1]] gives shape (2, 3). Each element is one row, computed
from a fresh start, equal to compute() with the row's values (the beam quality included, once
per row).

The rows are computed in C++ with the GIL released, so other Python threads keep running, on
`threads` threads: None or 0 for every core this process may run on (its CPU affinity, as
os.sched_getaffinity gives it); more than that is held to that many. Where the system gives
fewer threads than asked for, the rows go to those it gives. Ctrl+C stops the computation
within about 0.1 s with KeyboardInterrupt.

spectra=False keeps no spectra (spectrum and fluence_per_kev are None): 2.4 kB less per row.

A row that is refused, or whose values compute() would reject, does not raise: its numbers are
NaN and `error` holds the message (an empty str for a computed row). A single value (not a
sequence) that is invalid raises, as in compute(); so does a shape mismatch. For rows without a
measured value inside a sequence of them, give None or NaN.
"""


def _default(text):
    # A box's default text as the number a caller would write; None for an optional input.
    if text == "":
        return None
    number = float(text)
    return int(number) if number.is_integer() else number


def _signature(**extra):
    # compute's keywords from the calculation's input table, then rectifier, measured and unit.
    parameters = [_inspect.Parameter("self", _inspect.Parameter.POSITIONAL_OR_KEYWORD)]
    defaults = [(key, _default(default)) for key, default, _, _, _, _ in _core.INPUT_FIELDS]
    defaults += [("rectifier", "constant"), ("measured", None), ("unit", "C/kg")] + list(extra.items())
    parameters += [_inspect.Parameter(key, _inspect.Parameter.KEYWORD_ONLY, default=value) for key, value in defaults]
    return _inspect.Signature(parameters)


def _inputs_doc():
    # One line per input of the table, as the docstring lists them.
    lines = []
    for key, default, unit, place, _, description in _core.INPUT_FIELDS:
        shown = "none" if default == "" else default
        lines.append(f"{key:<10}{description}, {unit} (default {shown})")
    return "\n".join(lines)


def _threads(threads):
    if threads is None:
        return _core.usable_cores()
    if isinstance(threads, bool) or not hasattr(threads, "__index__"):
        raise TypeError(f"threads: expected None or a whole number >= 0, got {threads!r}")
    count = threads.__index__()
    if count < 0:
        raise ValueError(f"threads: expected None or a whole number >= 0, got {threads!r}")
    cores = _core.usable_cores()
    return cores if count == 0 else min(count, cores)


class Calculator:
    """Calculator(data_dir=None)

    Loads the two data files once: Mus2018.dat (attenuation and energy-absorption coefficients) and
    default-output.op (tube output at 1 m per mAs). Each is looked for on its own in the working
    directory, then in the data installed with this module (share/tavolin of its installation, or
    the copy beside the module); with `data_dir` (a str or path-like), there only. `data_files`
    says which files were read and from where. A file that cannot be found, read or parsed raises
    tavolin.DataFileError.

    A Calculator is immutable once made; any number of threads may use it at once.
    """

    __slots__ = ("_core", "_data_files")

    def __init__(self, data_dir=None):
        self._core = _core.Calculator(data_dir)
        self._data_files = tuple(self._core.data_files)
        local = [(name, path) for name, path, _, place in self._data_files if place == "working directory"]
        if local:
            names = " and ".join(f"{name} ({path})" for name, path in local)
            names_ja = "、".join(f"{name} ({path})" for name, path in local)
            _warnings.warn(TavolinWarning(
                "data_file_from_working_directory",
                f"{names} read from the working directory, not from the data installed with tavolin; "
                "give data_dir= to choose the folder",
                f"作業ディレクトリの {names_ja} を読み込みました（tavolin に付属のデータではありません）"),
                stacklevel=2)

    @property
    def data_files(self):
        """The data files read, by file name, as tavolin-calc's JSON key data_files: {"path": the file
        read, "sha256": the SHA-256 of its bytes}."""
        return {name: {"path": path, "sha256": sha256} for name, path, sha256, _ in self._data_files}

    @property
    def data_places(self):
        """Where each data file was taken from, by file name: "working directory", "data_dir",
        "installed data" or "module directory"."""
        return {name: place for name, _, _, place in self._data_files}

    def compute(self, **inputs):
        try:
            values = self._core.compute(**inputs)
        except Refused as refusal:
            # The warnings before the refusal are given as warnings; the refusal is the exception.
            _messages.warn_each(refusal.messages[:-1], stacklevel=2)
            refusal.messages = [_messages.from_tuple(m) for m in refusal.messages]
            raise
        pending = values.pop("quality")
        values["error"] = None
        if values["messages"]:
            _messages.warn_each(values["messages"], stacklevel=2)
        return Result(values, pending, self)

    def compute_many(self, *, threads=None, spectra=True, **inputs):
        count = _threads(threads)
        out = self._core.compute_many(count, bool(spectra), **inputs)
        results = Results._from_core(out)
        if len(results._notes[0]):
            _messages.warn_grouped(results._notes, results.size, stacklevel=2)
        return results

    def _forward(name):
        method = getattr(_core.Calculator, name)

        def forwarded(self, *args, **kwargs):
            return getattr(self._core, name)(*args, **kwargs)

        forwarded.__name__ = name
        forwarded.__doc__ = method.__doc__
        return forwarded

    # The room calibration and the entrance dose, on the same data files.
    # The spectrum's exports and the beam quality of a spectrum.
    export = _export.export
    for _name in ("fit_filtration", "room_output_table", "qa_comparison", "patient_dose", "exam_table",
                  "beam_quality"):
        locals()[_name] = _forward(_name)
    del _forward, _name

    compute.__doc__ = _COMPUTE_DOC.replace("{inputs}", _inputs_doc())
    compute_many.__doc__ = _COMPUTE_MANY_DOC
    compute.__signature__ = _signature()
    compute_many.__signature__ = _signature(threads=None, spectra=True)

    def __repr__(self):
        files = ", ".join(f"{name} from {place if place == 'data_dir' else 'the ' + place} ({path})"
                          for name, path, _, place in self._data_files)
        return f"<tavolin.Calculator {files}>"
