"""Result and Results: what Calculator.compute and Calculator.compute_many give."""

import re as _re

import numpy as np

from . import _core
from .messages import from_tuple

# The figures of a result from the calculation's table: (key, kind, description, unit, whole).
FIGURES = tuple(_core.FIGURES)
QUANTITIES = tuple(key for key, kind, _, _, _ in FIGURES if kind == "result")
QUALITY = tuple(key for key, kind, _, _, _ in FIGURES if kind == "beam_quality")
WHOLE = tuple(key for key, _, _, _, whole in FIGURES if whole)
NUMBERS = tuple(key for key, _, _, _, whole in FIGURES if not whole)
LABEL_COLUMNS = tuple(column for _, column, _ in _core.RESULT_FIELDS)
# The inputs from the calculation's table: (key, default, unit, place, optional, description).
INPUT_FIELDS = tuple(_core.INPUT_FIELDS)
BOXES = tuple(key for key, _, _, place, _, _ in INPUT_FIELDS if place == "window")
ENTRANCE_INPUTS = tuple(key for key, _, _, place, _, _ in INPUT_FIELDS if place == "entrance_dose")
ENTRANCE_DOSE = tuple(key for key, kind, _, _, _ in FIGURES if kind == "entrance_dose")
USED = BOXES + ("measured_exposure",)

# The units of the numbers used, as the names of the records' columns end: the boxes' units as
# the window's unit labels give them, written as a column name can hold them (two shortened).
_UNIT_SUFFIX = {"degree": "deg", "mmAl eq.": "mm_Al"}


def _unit_suffix(unit):
    return _UNIT_SUFFIX.get(unit) or _re.sub(r"\W+", "_", unit).strip("_")


USED_COLUMNS = tuple(f"{key}_{_unit_suffix(unit)}" for key, _, unit, place, _, _ in INPUT_FIELDS
                     if place == "window") + \
    ("measured_exposure_C_per_kg",)

_ENERGIES = _core.energies()
_ENERGIES.flags.writeable = False


def _read_only(array):
    array = np.asanyarray(array)
    if array.flags.writeable:
        array = array.view()
        array.flags.writeable = False
    return array


class Result:
    """The result of Calculator.compute().

    Attributes are named as tavolin-calc's JSON keys: the five quantities at 1 m (exposure C/kg,
    air_kerma Gy, water_dose Gy, fluence cm^-2, energy_fluence J/cm^2), exposure_at_1m (C/kg),
    exposure_source (1 measured, 2 output table), filter_correction, spectrum_peak, energies_kev
    and spectrum (read-only numpy arrays over bins 1..300, 0.5..150 keV; relative photon fluence,
    unit sum), fluence_per_kev (the spectrum in absolute units: photons cm^-2 keV^-1 at 1 m), the
    beam quality (hvl1_mm_al, hvl2_mm_al, homogeneity, mean_energy_kev, effective_energy_kev:
    None when no energy has the attenuation of HVL1; computed the first time one is read),
    warnings (the window's texts, in order), corrected_texts ({"kv", "inherent"} after the
    limits), inputs (the box texts as read), used (the numbers the calculation used, after the
    limits: kv in kV, angle in degrees, inherent, al and cu in mm, mas in mAs, measured_exposure
    in C/kg or None for the output table) and labels (the five values as the window shows them,
    "0.00E+00").

    A Result pickles (the beam quality is computed first), so it can be sent to another process.
    """

    __slots__ = ("_values", "_pending", "_calculator")

    def __init__(self, values, pending=None, calculator=None):
        self._values = values
        self._pending = pending
        self._calculator = calculator

    def export(self, format, path=None):
        if self._calculator is None:
            raise ValueError("this Result does not know its Calculator (a row of compute_many, or unpickled): "
                             "use calculator.export(result, format, path)")
        return self._calculator.export(self, format, path)

    def _quality(self, name):
        if self._pending is not None:
            self._values.update(self._pending.compute())
            self._pending = None
        return self._values[name]

    @property
    def energies_kev(self):
        """Photon energies of the bins, keV: 0.5, 1.0, ... 150.0 (read-only)."""
        return _ENERGIES

    @property
    def fluence_per_kev(self):
        """The spectrum in absolute units: photon fluence per keV at 1 m, cm^-2 keV^-1, for each bin
        of energies_kev (fluence * spectrum / 0.5 keV, the bins' width); None without a spectrum."""
        spectrum = self._values["spectrum"]
        if spectrum is None:
            return None
        return _read_only(self._values["fluence"] * spectrum / _core.BIN_WIDTH_KEV)

    def __getstate__(self):
        if self._pending is not None:
            self._quality(QUALITY[0])
        return self._values

    def __setstate__(self, values):
        values = dict(values)
        if values.get("spectrum") is not None:
            values["spectrum"] = _read_only(values["spectrum"])
        self._values = values
        self._pending = None
        self._calculator = None

    def __repr__(self):
        labels = self._values["labels"]
        text = "<tavolin.Result" + "".join(f" {key}={labels[key]}" for key in QUANTITIES)
        hvl1 = self.hvl1_mm_al
        if hvl1 is not None:
            text += f" hvl1_mm_al={hvl1!r}"
        return text + ">"


def _value_property(name, doc):
    return property(lambda self: self._values[name], doc=doc)


def _dict_property(name, doc):
    return property(lambda self: dict(self._values[name]), doc=doc)


_DOCS = {key: description for key, _, description, _, _ in FIGURES}
_DOCS.update({
    "spectrum": "Relative photon fluence per 0.5 keV bin (unit sum), over energies_kev (read-only); "
                "fluence_per_kev is the same in photons cm^-2 keV^-1.",
})
_DICT_DOCS = {
    "corrected_texts": "The voltage and inherent-filtration boxes after the limits were applied.",
    "inputs": "The box texts, rectifier (1..3), measured text and unit as read.",
    "used": "The numbers the calculation used, after the limits: kv (kV), angle (degrees), inherent, al, "
            "cu (mm), mas (mAs), measured_exposure (C/kg; None when the output table was used).",
    "labels": "The five quantities as the window shows them (\"0.00E+00\"), by the same keys.",
}
for _name in tuple(key for key, _, _, _, _ in FIGURES if key not in QUALITY) + ("spectrum",):
    setattr(Result, _name, _value_property(_name, _DOCS[_name]))
# The messages are kept as (code, English, Japanese, parameters).
Result.warnings = property(lambda self: [m[2] for m in self._values["messages"]],
                           doc="The window's warnings (Japanese), in the order shown.")
Result.warning_codes = property(lambda self: [m[0] for m in self._values["messages"]],
                                doc="The stable codes of the warnings, in the same order.")
Result.messages = property(lambda self: [from_tuple(m) for m in self._values["messages"]],
                           doc="The warnings as TavolinWarning objects (code, message, message_ja), in order.")
Result.error = property(lambda self: "" if self._values["error"] is None else self._values["error"][1],
                        doc="Why there are no values: an empty str for a computed result (always, from compute(), "
                            "which raises instead); for a row of compute_many, the refusal's message (English) or "
                            "the message compute() would raise for its arguments.")
Result.error_code = property(lambda self: "" if self._values["error"] is None else self._values["error"][0],
                             doc="The stable code of error (\"angle_out_of_range\", \"invalid_argument\", ...); "
                                 "an empty str for a computed result.")
for _name in QUALITY:
    setattr(Result, _name, property(lambda self, name=_name: self._quality(name),
                                    doc=_DOCS[_name] + " None when the spectrum has none."))
for _name, _doc in _DICT_DOCS.items():
    setattr(Result, _name, _dict_property(_name, _doc))


class Results:
    """The results of Calculator.compute_many().

    The same attribute names as Result, each a read-only numpy array in the broadcast shape of the
    arguments: float64 for the numbers (NaN for a row without values), int64 for exposure_source
    (0 for a row without values), object arrays for warnings (a list per row); labels,
    corrected_texts, inputs and used are dicts of such arrays. spectrum and fluence_per_kev have
    one more axis of 300 bins (None when computed with spectra=False); energies_kev is that axis
    alone. error holds, per row, why the row has no values: an empty str for a computed row.

    Like a numpy array: len() is the length of the first axis (a 0-d Results has none), an index
    gives a Result for one row or a Results for several (results[2], results[1:5],
    results[results.hvl1_mm_al > 3]), iteration runs over the first axis, and shape, ndim and size
    are numpy's. records() gives one dict per row and to_pandas() a pandas.DataFrame, with the
    numbers used as numbers (columns kv_kV, al_mm, ...). A Results pickles bit for bit.
    """

    __slots__ = ("_shape", "_arrays", "_notes", "_cache")

    def __init__(self, shape, arrays, notes):
        # arrays: name -> array (flat rows first) or dict of them; notes: (rows, warnings, errors)
        # of the rows that have any, rows in C order.
        self._shape = tuple(shape)
        self._arrays = arrays
        self._notes = notes
        self._cache = {}

    @classmethod
    def _from_core(cls, out):
        shape = tuple(out.pop("shape"))
        rows, warnings, errors = out.pop("notes")
        return cls(shape, _freeze(out), (_read_only(rows), tuple(warnings), tuple(errors)))

    # numpy-like shape

    @property
    def shape(self):
        """The broadcast shape of the arguments."""
        return self._shape

    @property
    def ndim(self):
        return len(self._shape)

    @property
    def size(self):
        """The number of rows."""
        return int(np.prod(self._shape, dtype=np.int64))

    def __len__(self):
        if not self._shape:
            raise TypeError("len() of a 0-d Results")
        return self._shape[0]

    def __iter__(self):
        if not self._shape:
            raise TypeError("iteration over a 0-d Results")
        return (self[k] for k in range(self._shape[0]))

    def __getitem__(self, key):
        try:
            rows = np.arange(self.size).reshape(self._shape)[key]
        except IndexError as error:
            raise IndexError(f"Results index {key!r}: {error}") from None
        if np.ndim(rows) == 0:
            return self._row(int(rows))
        flat = rows.reshape(-1)
        arrays = _map_arrays(self._arrays, lambda a: a.reshape((self.size,) + a.shape[self.ndim:])[flat]
                             .reshape(rows.shape + a.shape[self.ndim:]))
        noted, warnings, errors = self._notes
        position = np.full(self.size, -1, dtype=np.int64)
        position[noted] = np.arange(noted.size)
        picked = position[flat]
        kept = np.flatnonzero(picked >= 0)
        notes = (_read_only(kept), tuple(warnings[i] for i in picked[kept]), tuple(errors[i] for i in picked[kept]))
        return Results(rows.shape, _freeze(arrays), notes)

    def _row(self, k):
        index = np.unravel_index(k, self._shape) if self._shape else ()
        item = lambda a: a[index].item()
        values = {name: item(self._arrays[name]) for name, _, _, _, _ in FIGURES}
        for name in QUALITY + ENTRANCE_DOSE:
            if values[name] != values[name]:
                values[name] = None
        spectrum = self._arrays["spectrum"]
        values["spectrum"] = None if spectrum is None else spectrum[index]
        noted = self._noted(k)
        values["messages"] = list(self._notes[1][noted]) if noted is not None else []
        values["error"] = self._notes[2][noted] if noted is not None else None
        values["corrected_texts"] = {key: _text(a[index]) for key, a in self._arrays["corrected_texts"].items()}
        inputs = {}
        for key, a in self._arrays["inputs"].items():
            inputs[key] = a[index].item() if key == "rectifier" else _text(a[index])
        values["inputs"] = inputs
        used = {key: a[index].item() for key, a in self._arrays["used"].items()}
        if used["measured_exposure"] != used["measured_exposure"]:
            used["measured_exposure"] = None
        values["used"] = used
        values["labels"] = {key: str(a[index]) for key, a in self.labels.items()}
        return Result(values)

    def _noted(self, k):
        # The position of row k among the rows with warnings or errors, or None.
        rows = self._notes[0]
        i = int(np.searchsorted(rows, k))
        return i if i < rows.size and rows[i] == k else None

    # attributes made on first use: they are large and rarely all wanted

    def _per_row_lists(self, name, item):
        if name not in self._cache:
            array = np.empty(self._shape, dtype=object)
            flat = array.reshape(-1)
            for k in range(flat.size):
                flat[k] = []
            rows, messages, _ = self._notes
            for row, noted in zip(rows.tolist(), messages):
                flat[row] = [item(m) for m in noted]
            self._cache[name] = _read_only(array)
        return self._cache[name]

    def _per_row_error(self, name, index):
        if name not in self._cache:
            array = np.full(self._shape, "", dtype=object)
            flat = array.reshape(-1)
            rows, _, errors = self._notes
            for row, error in zip(rows.tolist(), errors):
                if error is not None:
                    flat[row] = error[index]
            self._cache[name] = _read_only(array)
        return self._cache[name]

    @property
    def warnings(self):
        """As Result.warnings, one list per row (an object array)."""
        return self._per_row_lists("warnings", lambda m: m[2])

    @property
    def warning_codes(self):
        """As Result.warning_codes, one list per row (an object array)."""
        return self._per_row_lists("warning_codes", lambda m: m[0])

    @property
    def messages(self):
        """As Result.messages, one list of TavolinWarning per row (an object array)."""
        return self._per_row_lists("messages", from_tuple)

    @property
    def error(self):
        """Why each row has no values: the refusal's message (English), or the message compute() would
        raise for the row's arguments; an empty str for a computed row (an object array)."""
        return self._per_row_error("error", 1)

    @property
    def error_ja(self):
        """The refusal's message in Japanese, as the window shows it; for a rejected argument the
        English message; an empty str for a computed row."""
        return self._per_row_error("error_ja", 2)

    @property
    def error_code(self):
        """The stable code of each row's error ("angle_out_of_range", "invalid_argument", ...); an
        empty str for a computed row."""
        return self._per_row_error("error_code", 0)

    @property
    def labels(self):
        """As Result.labels: the five quantities as the window shows them, "" for a row without values."""
        if "labels" not in self._cache:
            self._cache["labels"] = {key: _read_only(_core.format_results(self._arrays[key])) for key in QUANTITIES}
        return dict(self._cache["labels"])

    @property
    def energies_kev(self):
        """Photon energies of the bins, keV: 0.5, 1.0, ... 150.0; the last axis of spectrum."""
        return _ENERGIES

    @property
    def fluence_per_kev(self):
        """As Result.fluence_per_kev (photons cm^-2 keV^-1 at 1 m), one spectrum per row; None when
        computed with spectra=False."""
        spectrum = self._arrays["spectrum"]
        if spectrum is None:
            return None
        return _read_only(self._arrays["fluence"][..., np.newaxis] * spectrum / _core.BIN_WIDTH_KEV)

    # tables

    def records(self, *, spectrum=False):
        """One dict per row (C order): the inputs as read (texts), the numbers used (kv_kV,
        angle_deg, inherent_mm_Al, al_mm, cu_mm, mAs... as float), corrected_kv, corrected_inherent,
        warnings, exposure_source, the quantities, their labels (<key>_label), the beam quality and
        error; with spectrum=True also the spectrum. pandas.DataFrame(results.records()) makes a
        table, as to_pandas() does."""
        if spectrum and self._arrays["spectrum"] is None:
            raise ValueError("spectrum: these results were computed with spectra=False")
        columns = self._columns()
        names = list(columns)
        lists = [columns[n].reshape(-1).tolist() for n in names]
        records = [dict(zip(names, values)) for values in zip(*lists)] if lists else []
        if spectrum:
            spectra = self._arrays["spectrum"].reshape(self.size, -1)
            for k, record in enumerate(records):
                record["spectrum"] = spectra[k].copy()
        return records

    def to_pandas(self):
        """The records as a pandas.DataFrame, one row per row in C order: numeric columns as float64
        (int64 for rectifier and exposure_source), texts as objects. Needs pandas."""
        import pandas

        columns = self._columns()
        return pandas.DataFrame({name: (a.reshape(-1) if a.dtype.kind in "fiu" else a.reshape(-1).astype(object))
                                 for name, a in columns.items()})

    def _columns(self):
        inputs = self._arrays["inputs"]
        # The entrance dose's inputs and figures only where one of its inputs was given.
        entrance = tuple(key for key in ENTRANCE_INPUTS if key in inputs)
        keys = BOXES + entrance + ("rectifier", "measured", "unit")
        columns = {key: np.broadcast_to(inputs[key], self._shape) for key in keys}
        for key, column in zip(USED, USED_COLUMNS):
            columns[column] = self._arrays["used"][key]
        for key, array in self._arrays["corrected_texts"].items():
            columns["corrected_" + key] = array
        columns["warnings"] = self.warnings
        for key in WHOLE:
            columns[key] = self._arrays[key]
        for key in QUANTITIES:
            columns[key] = self._arrays[key]
        labels = self.labels
        for key, column in zip(QUANTITIES, LABEL_COLUMNS):
            columns[column] = labels[key]
        for name in NUMBERS:
            if name not in QUANTITIES and (entrance or name not in ENTRANCE_DOSE):
                columns[name] = self._arrays[name]
        columns["error"] = self.error
        columns["warning_codes"] = self.warning_codes
        columns["error_code"] = self.error_code
        return columns

    # pickling keeps the arrays as they are, bit for bit

    def __getstate__(self):
        return self._shape, self._arrays, self._notes

    def __setstate__(self, state):
        shape, arrays, notes = state
        self._shape = shape
        self._arrays = _freeze(arrays)
        self._notes = (_read_only(notes[0]), notes[1], notes[2])
        self._cache = {}

    def __repr__(self):
        return f"<tavolin.Results shape={self._shape!r}{'' if self._arrays['spectrum'] is not None else ' spectra=False'}>"


def _text(value):
    return None if value is None else str(value)


def _map_arrays(arrays, f):
    return {name: (None if a is None else {k: f(v) for k, v in a.items()} if isinstance(a, dict) else f(a))
            for name, a in arrays.items()}


def _freeze(arrays):
    return _map_arrays(arrays, _read_only)


def _plain_property(name, doc):
    def get(self):
        value = self._arrays[name]
        return dict(value) if isinstance(value, dict) else value
    return property(get, doc=doc)


for _name in NUMBERS + WHOLE + ("spectrum",):
    setattr(Results, _name, _plain_property(_name, f"As Result.{_name}, one per row."))
for _name in ("corrected_texts", "inputs", "used"):
    setattr(Results, _name, _plain_property(_name, f"As Result.{_name}: a dict of arrays, one element per row."))
