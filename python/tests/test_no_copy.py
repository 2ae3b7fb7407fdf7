"""The arrays are harlib's own storage: no second buffer, kept alive by the arrays that view it."""
import gc
import tracemalloc

import numpy as np

import tarnex
from tarnex import _core

COUNT = 2_000_000


def big_file(tmp_path):
    path = tmp_path / "big.har"
    ints = np.arange(3000, dtype=np.int32).reshape(60, 50)
    tarnex.write(path, [tarnex.Header("BIG", np.arange(COUNT, dtype=np.float32)), tarnex.Header("INTS", ints)])
    return path


def test_numpy_allocations_are_traced_so_a_copy_would_show():
    tracemalloc.start()
    copy = np.arange(COUNT, dtype=np.float32).copy()
    peak = tracemalloc.get_traced_memory()[1]
    tracemalloc.stop()
    assert peak >= copy.nbytes


def test_the_array_is_the_storage_harlib_filled_and_no_second_buffer_exists(tmp_path):
    path = big_file(tmp_path)
    gc.collect()
    before = _core.bytes_in_use()
    tracemalloc.start()
    found = tarnex.read(path)
    header = found["BIG"]
    values = header.array
    peak = tracemalloc.get_traced_memory()[1]
    tracemalloc.stop()
    assert values.base is header
    assert not values.flags.owndata
    # harlib holds exactly the array (and the small integer matrix) ...
    ints_bytes = 61 * 51 * 4
    assert _core.bytes_in_use() - before == values.nbytes + ints_bytes
    # ... and Python allocated nothing of that size.
    assert peak < values.nbytes // 10
    assert np.shares_memory(values, header.array)


def test_the_storage_lives_as_long_as_an_array_refers_to_it(tmp_path):
    path = big_file(tmp_path)
    gc.collect()
    before = _core.bytes_in_use()
    values = tarnex.read(path, headers=["BIG"])["BIG"].array  # file and header only reachable through it
    gc.collect()
    assert _core.bytes_in_use() - before == 4 * COUNT
    assert values[COUNT - 1] == COUNT - 1
    del values
    gc.collect()
    assert _core.bytes_in_use() == before


def test_changes_through_the_arrays_are_what_is_written(tmp_path):
    found = tarnex.read(big_file(tmp_path))
    found["BIG"].array[:3] = [7, 8, 9]
    ints = found["INTS"].array
    assert ints.base is found["INTS"]
    ints[59, 49] = -1
    tarnex.write(tmp_path / "changed.har", found)
    again = tarnex.read(tmp_path / "changed.har")
    assert again["BIG"].array[:4].tolist() == [7, 8, 9, 3]
    assert again["INTS"].array[59, 49] == -1
    assert again["INTS"].array[0, 1] == 1


def test_string_arrays_are_copies_that_cannot_be_changed_unnoticed(tmp_path):
    header = tarnex.Header("TEXT", np.array(["North", "South"]))
    assert not header.array.flags.writeable
