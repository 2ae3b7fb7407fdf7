"""Python -> HAR -> Python: every type and storage, both framings, bit for bit."""
import numpy as np
import pytest

import tarnex

rng = np.random.default_rng(7)
REG = ["NSW", "VIC", "QLD"]
COM = ["AGRI", "MINING", "MANUF", "SERV"]


def sparse_values():
    values = np.zeros((10, 5), dtype=np.float32)
    values[2, 1] = 1.5
    values[9, 4] = -3.25
    return values


# name, values, sets, long name, coefficient, storage the writer chooses
CASES = [
    ("RE full with sets", rng.standard_normal((3, 4)).astype(np.float32), [("REG", REG), ("COM", COM)],
     "Output by region", "OUTP", "FULL"),
    ("RE sparse", sparse_values(), None, "Mostly zeros", "", "SPSE"),
    ("RE all zeros", np.zeros(50, dtype=np.float32), [("Z50", None)], "", "", "SPSE"),
    ("RE one value", np.array(2.5, dtype=np.float32), None, "a scalar", "", "FULL"),
    ("RE seven dimensions", rng.standard_normal((2, 1, 3, 1, 2, 2, 3)).astype(np.float32), None, "", "", "FULL"),
    ("RE repeated set", rng.standard_normal((3, 3)).astype(np.float32), [("REG", REG), ("REG", REG)], "", "", "FULL"),
    ("RE size 0", np.zeros((0, 4), dtype=np.float32), [None, ("COM", COM)], "", "", "FULL"),
    ("RE large", rng.standard_normal((120, 70, 3)).astype(np.float32), None, "several records", "", "FULL"),
    ("RE extremes", np.array([np.finfo(np.float32).max, np.finfo(np.float32).tiny, -0.0, 1e-45], np.float32), None,
     "", "", "FULL"),
    ("2I matrix", rng.integers(-2**31, 2**31 - 1, size=(3, 5000), dtype=np.int64).astype(np.int32), None,
     "several columns", "", "FULL"),
    ("2I vector", np.arange(12, dtype=np.int32), None, "Mapping REG to AREG", "", "FULL"),
    ("1C", np.array(["Highland", "Lakes", "Zürich", "x"]), None, "Old regions", "", "FULL"),
    ("1C empty", np.array([], dtype=str), None, "", "", "FULL"),
]


@pytest.mark.parametrize("framing", ["fujitsu", "lahey"])
def test_every_type_and_storage_reads_back_bit_for_bit(tmp_path, framing):
    headers = [tarnex.Header(f"H{i:03d}", values, sets=sets, long_name=long_name, coefficient=coefficient)
               for i, (_, values, sets, long_name, coefficient, _) in enumerate(CASES)]
    path = tmp_path / "all.har"
    tarnex.write(path, headers, framing=framing, history=["written by the round-trip test"])

    found = tarnex.read(path)
    assert found.framing == framing
    assert found.history == ["no previous history", "written by the round-trip test"]
    assert list(found) == [h.name for h in headers]
    for (label, values, sets, long_name, coefficient, storage), header in zip(CASES, found.values()):
        array = header.array
        assert array.shape == values.shape, label
        assert array.dtype == values.dtype or array.dtype.kind == "U", label
        if values.dtype.kind == "U":
            assert list(array) == list(values), label
        else:
            assert array.tobytes(order="F") == values.tobytes(order="F"), label
        assert header.long_name == long_name, label
        assert header.coefficient == coefficient, label
        assert header.storage == storage, label
        expected_sets = [None] if values.dtype.kind == "U" else (sets or [None] * values.ndim)
        assert header.sets == [s if s is None else (s[0], s[1]) for s in expected_sets], label


def test_types_as_made_and_as_read(tmp_path):
    made = [tarnex.Header("REAL", np.ones(3)), tarnex.Header("INTS", np.ones(3, dtype=np.int16)),
            tarnex.Header("TEXT", np.array(["a"]))]
    assert [h.type for h in made] == ["RE", "2I", "1C"]
    tarnex.write(tmp_path / "t.har", made)
    assert [h.type for h in tarnex.read(tmp_path / "t.har").values()] == ["RE", "2I", "1C"]


def test_float64_values_are_rounded_to_32_bits_as_the_file_holds_them(tmp_path):
    values = np.array([0.1, 1 / 3, 1e30, -2.5e-40], dtype=np.float64)
    header = tarnex.Header("DBLE", values)
    assert header.array.dtype == np.float32
    assert header.array.tobytes() == values.astype(np.float32).tobytes()
    tarnex.write(tmp_path / "d.har", [header])
    assert tarnex.read(tmp_path / "d.har")["DBLE"].array.tobytes() == values.astype(np.float32).tobytes()


def test_integer_array_with_a_dimension_of_one_reads_back_as_a_vector(tmp_path):
    column = np.arange(4, dtype=np.int32).reshape(4, 1)
    tarnex.write(tmp_path / "i.har", [tarnex.Header("COLM", column)])
    assert tarnex.read(tmp_path / "i.har")["COLM"].array.tolist() == [0, 1, 2, 3]


def test_strings_lose_trailing_blanks_as_the_reader_drops_them():
    assert tarnex.Header("TEXT", np.array(["ab  ", " c"])).array.tolist() == ["ab", " c"]


def test_infinities_read_back_as_the_bad_value_substitute_and_are_counted(tmp_path):
    tarnex.write(tmp_path / "b.har", [tarnex.Header("BAD", np.array([1.0, np.inf, np.nan], np.float32))])
    header = tarnex.read(tmp_path / "b.har")["BAD"]
    assert header.array.tolist() == [1.0, 424242.0, 424242.0]
    assert header.bad_count == 2


def test_headers_read_from_a_file_are_written_back_unchanged(tmp_path, data_dir):
    original = tarnex.read(data_dir / "combar-old.har")
    tarnex.write(tmp_path / "copy.har", original, framing=original.framing)
    copy = tarnex.read(tmp_path / "copy.har")
    assert list(copy) == list(original)
    for name in original:
        a, b = original[name], copy[name]
        assert (a.type, a.long_name, a.coefficient, a.sets) == (b.type, b.long_name, b.coefficient, b.sets), name
        assert np.array_equal(a.array, b.array), name


def test_writing_leaves_the_header_objects_as_they_were(tmp_path):
    header = tarnex.Header("SPRS", np.zeros((4, 4), dtype=np.float32), sets=[None, ("COM", COM)])
    before = (header.name, header.sets, header.storage)
    tarnex.write(tmp_path / "s.har", [header])
    assert (header.name, header.sets, header.storage) == before
    assert tarnex.read(tmp_path / "s.har")["SPRS"].storage == "SPSE"


def test_threads_reading_and_writing_at_once_each_get_their_own_values(tmp_path):
    from concurrent.futures import ThreadPoolExecutor

    # The strings make one record of 1.6 MB, more than a file's own read buffer hands out.
    def round_trip(index):
        values = np.full((300, 200), index, dtype=np.float32)
        text = np.array([f"{index:040d}"] * 40_000)
        path = tmp_path / f"thread{index}.har"
        for _ in range(3):
            tarnex.write(path, [tarnex.Header("VALS", values), tarnex.Header("TEXT", text)])
            found = tarnex.read(path)
            if not (np.array_equal(found["VALS"].array, values) and np.array_equal(found["TEXT"].array, text)):
                return False
        return True

    with ThreadPoolExecutor(max_workers=4) as pool:
        assert all(pool.map(round_trip, range(8)))


def test_lists_and_scalars_make_headers_as_numpy_makes_arrays_of_them():
    assert [(h.type, h.shape) for h in (tarnex.Header("INTS", [1, 2, 3]), tarnex.Header("REAL", 2.5),
                                         tarnex.Header("TEXT", ["a", "bc"]))] == [("2I", (3,)), ("RE", ()), ("1C", (2,))]
