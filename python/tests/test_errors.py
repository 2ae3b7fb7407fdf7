"""Headers that cannot be made or written: harlib's checks raise HarError with its message, arrays of
a kind or shape a HAR file cannot hold raise TypeError or ValueError."""
import numpy as np
import pytest

import tarnex

ONES = np.ones(3, dtype=np.float32)

# name, arguments, exception, message (matched in full)
CASES = [
    ("blank name", dict(name="  ", array=ONES), tarnex.HarError, "Header must not be blank or all spaces"),
    ("bad character", dict(name="A-B", array=ONES), tarnex.HarError, "Header must only contain letters A-Z or digits 0-9"),
    ("bad set name", dict(name="ABCD", array=ONES, sets=[("1REG", None)]), tarnex.HarError,
     "Set name must start with a letter A-Z"),
    ("bad coefficient", dict(name="ABCD", array=ONES, coefficient="a b"), tarnex.HarError,
     'Illegal character " " in Coefficient name'),
    ("set sizes differ", dict(name="ABCD", array=np.ones((2, 3)), sets=[("REG", None), ("REG", None)]),
     tarnex.HarError, "Header ABCD has two sets named REG with different sizes. [CheckSetSizes]"),
    ("element count", dict(name="ABCD", array=ONES, sets=[("REG", ["A", "B"])]), ValueError,
     "sets[0] names 2 elements for a dimension of size 3"),
    ("sets per dimension", dict(name="ABCD", array=ONES, sets=[None, None]), ValueError,
     "sets has 2 entries for an array of 1 dimensions"),
    ("long element", dict(name="ABCD", array=ONES, sets=[("REG", ["A", "B", "THIRTEEN_LONG"])]), ValueError,
     'sets[0] element name "THIRTEEN_LONG" must be 1 to 12 characters without trailing blanks'),
    ("eight dimensions", dict(name="ABCD", array=np.ones((1,) * 8)), ValueError, "a real array has at most 7 dimensions"),
    ("three integer dimensions", dict(name="ABCD", array=np.ones((2, 2, 2), dtype=np.int32)), ValueError,
     "an integer array has one or two dimensions"),
    ("integers beyond 32 bits", dict(name="ABCD", array=np.array([0, 2**31], dtype=np.int64)), ValueError,
     "integer values must fit 32 bits (0 to 2147483648 given)"),
    ("sets of integers", dict(name="ABCD", array=np.ones(3, dtype=np.int32), sets=[("REG", None)]), ValueError,
     "sets are kept for real arrays only"),
    ("booleans", dict(name="ABCD", array=np.ones(3, dtype=bool)), TypeError,
     "a header holds real numbers, integers or strings, not NumPy dtype bool"),
    ("string matrix", dict(name="ABCD", array=np.array([["a"]])), ValueError, "an array of strings has one dimension"),
    ("not Latin-1", dict(name="ABCD", array=np.array(["€"])), ValueError,
     "a string of the array holds characters outside Latin-1, which a HAR file cannot hold"),
    ("long name", dict(name="ABCD", array=ONES, long_name="x" * 71), ValueError, "a long name holds at most 70 characters"),
]


@pytest.mark.parametrize("label,arguments,exception,message", CASES, ids=[c[0] for c in CASES])
def test_headers_that_cannot_be_made(label, arguments, exception, message):
    with pytest.raises(exception) as error:
        tarnex.Header(**arguments)
    assert str(error.value) == message


def test_a_real_array_too_large_for_the_format_is_refused_before_allocating():
    huge = np.lib.stride_tricks.as_strided(np.zeros(1, np.float32), shape=(300_000_000,), strides=(0,))
    with pytest.raises(tarnex.HarError, match=r"^Dimension too large\(300000000\), max is 268435454"):
        tarnex.Header("HUGE", huge)


def test_names_repeated_in_one_file_are_refused_and_nothing_is_written(tmp_path):
    path = tmp_path / "twice.har"
    with pytest.raises(tarnex.HarError) as error:
        tarnex.write(path, [tarnex.Header("ab", ONES), tarnex.Header("AB", ONES)])
    assert str(error.value) == 'Header "AB  " appears twice, at positions 1 and 2 [WriteHarFile]'
    assert not path.exists()


def test_bookkeeping_headers_are_the_writers_own(tmp_path):
    with pytest.raises(ValueError, match="XXHS is written by the library itself"):
        tarnex.write(tmp_path / "x.har", [tarnex.Header("XXHS", np.array(["history"]))])


def test_a_failed_write_names_the_file_and_leaves_the_existing_one(tmp_path):
    target = tmp_path / "folder"
    target.mkdir()
    with pytest.raises(tarnex.HarError, match=r"\[WriteHarFile\]$"):
        tarnex.write(target, [tarnex.Header("ABCD", ONES)])
    assert target.is_dir()
    with pytest.raises(tarnex.HarError, match=r"^Can't create file: .*missing/x\.har .*\[WriteHarFile\]$"):
        tarnex.write(tmp_path / "missing" / "x.har", [tarnex.Header("ABCD", ONES)])


def test_only_headers_are_written(tmp_path):
    with pytest.raises(TypeError, match="tarnex.write takes Header objects, not ndarray"):
        tarnex.write(tmp_path / "x.har", [ONES])


def test_framing_must_be_one_of_the_two():
    with pytest.raises(ValueError, match="framing must be 'fujitsu' or 'lahey'"):
        tarnex.write("unused.har", [], framing="gfortran")
