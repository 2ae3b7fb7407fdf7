"""tarnex.read and tarnex.write: the file as an ordered mapping of headers, and its writing."""
import os
from collections.abc import Mapping

from . import _core

FRAMINGS = {"fujitsu": True, "lahey": False}


def _key(name):
    return _core.norm_header_name(str(name)).rstrip(" ")


class HarFile(Mapping):
    """The headers of a HAR file in file order, by name (any case: f["xpor"] is f["XPOR"]).

    framing: "fujitsu" (New Fujitsu) or "lahey" (Old Lahey); history: the lines of the file's history.
    The bookkeeping headers (XXCD, XXCR, XXCP, XXHS) are not among the headers."""

    def __init__(self, headers, framing="fujitsu", history=()):
        self._headers = {}
        for header in headers:
            # A name the file holds twice is taken from its first occurrence, as harlib finds it.
            self._headers.setdefault(_key(header.name), header)
        self.framing = framing
        self.history = list(history)

    def __getitem__(self, name):
        return self._headers[_key(name)]

    def __iter__(self):
        return iter(self._headers)

    def __len__(self):
        return len(self._headers)

    def __repr__(self):
        names = ", ".join(self._headers)
        return f"<tarnex.HarFile {self.framing}: {names}>"


def read(path, headers=None):
    """Reads a HAR file (either framing, V1 and V3 headers) into a HarFile.

    headers: names of the headers to read (any case); the data of the others are skipped. A name the
    file does not hold raises HarError. Errors carry harlib's message with its routine tags."""
    if isinstance(headers, str):
        headers = [headers]
    names = None if headers is None else [str(name) for name in headers]
    found, fujitsu, history = _core.read(os.fspath(path), names)
    return HarFile(found, "fujitsu" if fujitsu else "lahey", history)


def write(path, headers, framing="fujitsu", history=()):
    """Writes headers (a list of Header, or a HarFile) to path through harlib's writer.

    The file gets the bookkeeping headers (creation time, creating program, compiler) and a new
    history ("no previous history") followed by the lines of history; real arrays are stored full or
    sparse as harlib chooses. The file appears only once complete: a failed write leaves what was
    there before. framing: "fujitsu" (New Fujitsu, the default) or "lahey" (Old Lahey)."""
    if framing not in FRAMINGS:
        raise ValueError(f"framing must be 'fujitsu' or 'lahey', not {framing!r}")
    if isinstance(headers, Mapping):
        headers = list(headers.values())
    headers = list(headers)
    for header in headers:
        if not isinstance(header, _core.Header):
            raise TypeError(f"tarnex.write takes Header objects, not {type(header).__name__}")
    if isinstance(history, str):
        history = [history]
    _core.write(os.fspath(path), headers, FRAMINGS[framing], [str(line) for line in history])
