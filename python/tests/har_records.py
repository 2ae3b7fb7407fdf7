"""A deliberately naive builder of HAR files for the tests, written byte by byte from the format
description and sharing nothing with harlib: headers the library's writer never makes (RL, DE, DL, 2R,
single-element dimensions, V3 headers) and damaged files. New Fujitsu framing: each record is its
32-bit little-endian length, the data, the length again."""
import struct


class Rec:
    """The data of one record, appended field by field (little-endian)."""

    def __init__(self, blanks=True):
        self.data = bytearray(b"    " if blanks else b"")

    def text(self, value, width):
        raw = value.encode("latin-1")[:width]
        self.data += raw + b" " * (width - len(raw))
        return self

    def i32(self, *values):
        for value in values:
            self.data += struct.pack("<i", value)
        return self

    def i64(self, *values):
        for value in values:
            self.data += struct.pack("<q", value)
        return self

    def raw(self, values):
        self.data += values
        return self


def framed(records):
    out = bytearray()
    for record in records:
        data = bytes(record.data if isinstance(record, Rec) else record)
        out += struct.pack("<i", len(data)) + data + struct.pack("<i", len(data))
    return bytes(out)


def name_record(name):
    return Rec(blanks=False).text(name, 4)


def description(kind, storage, long_name, ints):
    return Rec().text(kind, 2).text(storage, 4).text(long_name, 70).i32(*ints)


def v1_real(name, kind, values, long_name="", set_record=()):
    """A full "RL", "RE", "DL" or "DE" header of the NumPy array `values` (dimension 1 fastest) in
    one block; set_record: the set and element-name records of an "RE"/"DE" header."""
    sizes = list(values.shape) + [1] * (7 - values.ndim)
    fmt = "<f8" if kind[0] == "D" else "<f4"
    block = []
    for k in range(7):
        block += [1, sizes[k]]
    return [
        name_record(name),
        description(kind, "FULL", long_name, [7] + sizes),
        *set_record,
        Rec().i32(3, 7, *sizes),
        Rec().i32(2, *block),
        Rec().i32(1).raw(values.astype(fmt).tobytes(order="F")),
    ]


def set_records(coefficient, dims, elements_by_set):
    """dims: (set name, status letter, size or element position, element name for "e")."""
    named = [d for d in dims if d[1] == "e"]
    sets = []
    for d in dims:
        if d[1] == "k" and d[0] not in sets:
            sets.append(d[0])
    info = Rec().i32(len(sets), -1, len(dims)).text(coefficient, 12).i32(-1)
    for d in dims:
        info.text(d[0], 12)
    info.raw(bytes(ord(d[1]) for d in dims))
    info.i32(*[d[2] for d in dims]).i32(len(named))
    for d in named:
        info.text(d[3], 12)
    records = [info]
    for set_name in sets:
        names = elements_by_set[set_name]
        record = Rec().i32(1, len(names), len(names))
        for element in names:
            record.text(element, 12)
        records.append(record)
    return records


def v1_2r(name, values):
    """A "2R" header of a two-dimensional array in one block."""
    dim1, dim2 = values.shape
    return [
        name_record(name),
        description("2R", "FULL", "", [2, dim1, dim2]),
        Rec().i32(1, dim1, dim2, 1, dim1, 1, dim2).raw(values.astype("<f4").tobytes(order="F")),
    ]


def _v3_array_start(sizes):
    return [Rec().i32(0), Rec().i64(0).i32(len(sizes)).i64(*sizes)]


def v3_header(name, word, values, long_name="v3 array", coefficient="", dims=(), elements_by_set=None):
    """A V3 header of type word ("rl", "re", "dl", "de", "il", "ie", "cl") holding `values`;
    dims: (set name, status) per dimension for the "?e" words, elements from elements_by_set."""
    sizes = list(values.shape)
    records = [
        name_record(name),
        Rec().text("03", 2).text("FULL", 4).text(long_name, 70).i32(len(sizes), *sizes),
        Rec().i32(5, 12, 70, 12, 12, 12),
        Rec().i32(-1, 3, 0).i64(0),
        Rec().i32(1, 0),
        Rec().i32(7, 7, 7),
        Rec().text(name, 12),
        Rec().text(word, 2).text("FULL", 4).i32(len(sizes)).i64(*sizes),
        Rec().text(long_name, 70),
        Rec().i32(0),
    ]
    if word[1] == "e":
        sets = []
        for set_name, status in dims:
            if status == "k" and set_name not in sets:
                sets.append(set_name)
        info = Rec().i32(len(sets), -1, len(dims)).text(coefficient, 12).i32(-1)
        for set_name, _ in dims:
            info.text(set_name, 12)
        info.raw(bytes(ord(status) for _, status in dims)).i64(*sizes).i32(0)
        records.append(info)
        for set_name in sets:
            names = elements_by_set[set_name]
            records += _v3_array_start([len(names)])
            record = Rec().i64(1, 12 * len(names), 0)
            for element in names:
                record.text(element, 12)
            records.append(record)
    records += _v3_array_start(sizes)
    fmt = {"r": "<f4", "d": "<f8", "i": "<i4", "c": "<i4"}[word[0]]
    records.append(Rec().i64(1, values.size, 0).raw(values.astype(fmt).tobytes(order="F")))
    return records
