"""TavolinWarning, and the warnings compute and compute_many give through Python's warnings."""

import warnings

import numpy as np


class TavolinWarning(UserWarning):
    """A warning of the calculation: a limit the window applies (kV held at 150), a text read only in
    part, a data file taken from the working directory; from compute_many also a row that has no
    result (refused, or an argument compute() would reject).

    code        a stable name of the warning ("kv_above_maximum"), for a script to act on
    message     the English text; str() of the warning is "message [code]"
    message_ja  the Japanese text, as the window shows it
    args        the parameters of the message by name (e.g. {"box": "kv", "text": "200x"})
    rows        from compute_many, the rows it concerns (flat indices in C order, an int64 array);
                None otherwise

    warnings.simplefilter("error", tavolin.TavolinWarning) turns them into exceptions.
    """

    def __init__(self, code, message, message_ja="", rows=None, args=None):
        super().__init__(f"{message} [{code}]")
        self.code = code
        self.message = message
        self.message_ja = message_ja
        self.rows = rows
        self.args_by_name = dict(args or {})

    def __reduce__(self):
        return type(self), (self.code, self.message, self.message_ja, self.rows, self.args_by_name)

    def __repr__(self):
        return f"TavolinWarning({self.code!r}, {self.message!r})"


def from_tuple(message, rows=None):
    code, english, japanese, args = message
    return TavolinWarning(code, english, japanese, rows, args)


def warn_each(messages, stacklevel):
    """One Python warning per message, in order."""
    for message in messages:
        warnings.warn(from_tuple(message), stacklevel=stacklevel + 1)


def _rows_text(rows, total):
    shown = ", ".join(str(r) for r in rows[:5])
    if len(rows) == 1:
        return f"row {shown}"
    more = f" and {len(rows) - 5} more" if len(rows) > 5 else ""
    return f"{len(rows)} of {total} rows: {shown}{more}"


def warn_grouped(notes, total, stacklevel):
    """One Python warning per code over the rows of compute_many: the first row's text, and the
    rows it concerns. Refusals and rejected arguments are grouped by their code too."""
    rows, warnings_by_row, errors = notes
    groups = {}
    for row, messages, error in zip(rows.tolist(), warnings_by_row, errors):
        # A refused row's warnings end with the refusal, which its error gives.
        shown = messages[:-1] if error is not None and messages and messages[-1][0] == error[0] else messages
        for message in list(shown) + ([error] if error is not None else []):
            code = message[0]
            if code not in groups:
                groups[code] = (message, [])
            groups[code][1].append(row)
    for code, (message, where) in groups.items():
        _, english, japanese, args = message
        where = np.array(where, dtype=np.int64)
        where.flags.writeable = False
        text = f"{english} ({_rows_text(where, total)})"
        text_ja = f"{japanese}（{len(where)} 行）"
        warnings.warn(TavolinWarning(code, text, text_ja, where, args), stacklevel=stacklevel + 1)
