"""Reading what harlib's writer never makes: RL, DE, DL and 2R headers, single-element dimensions, V3
headers; reading only some headers; the messages for bad files."""
import numpy as np
import pytest

import har_records as hr
import tarnex

REG = ["NSW", "VIC", "QLD"]


def write(path, *headers):
    path.write_bytes(hr.framed([record for header in headers for record in header]))
    return path


def test_v1_real_types_read_as_float32_with_the_type_the_file_held(tmp_path):
    values = np.arange(6, dtype=np.float64).reshape(3, 2) / 3
    sets = hr.set_records("PRICE", [("REG", "k", 3, ""), ("UNK2", "u", 2, "")], {"REG": REG})
    path = write(tmp_path / "v1.har",
                 hr.v1_real("RLHD", "RL", values, "plain"),
                 hr.v1_real("DLHD", "DL", values),
                 hr.v1_real("DEHD", "DE", values, "with sets", sets),
                 hr.v1_2r("TWOR", values))
    found = tarnex.read(path)
    assert {name: h.type for name, h in found.items()} == {"RLHD": "RL", "DLHD": "DL", "DEHD": "DE", "TWOR": "2R"}
    for header in found.values():
        assert header.array.dtype == np.float32
        assert header.array.tobytes(order="F") == values.astype(np.float32).tobytes(order="F"), header.name
    assert found["DEHD"].sets == [("REG", REG), None]
    assert found["DEHD"].coefficient == "PRICE"
    assert found["RLHD"].sets == [None, None]


def test_a_single_element_dimension_shows_its_set_and_element(tmp_path):
    values = np.ones((3, 1), dtype=np.float32)
    sets = hr.set_records("", [("REG", "k", 3, ""), ("COM", "e", 2, "MINING")], {"REG": REG})
    found = tarnex.read(write(tmp_path / "e.har", hr.v1_real("ELEM", "RE", values, "", sets)))
    assert found["ELEM"].sets == [("REG", REG), ("COM", ["MINING"])]
    # Written back as it was read: the element stays an element of COM.
    tarnex.write(tmp_path / "again.har", found)
    assert tarnex.read(tmp_path / "again.har")["ELEM"].sets == [("REG", REG), ("COM", ["MINING"])]


def test_v3_headers_read_as_their_v1_types(tmp_path):
    reals = np.arange(24, dtype=np.float64).reshape(2, 3, 4) / 7
    ints = np.arange(6, dtype=np.int32).reshape(3, 2)
    path = write(tmp_path / "v3.har",
                 hr.v3_header("V3RL", "rl", reals),
                 hr.v3_header("V3DE", "de", reals[:, :, 0], coefficient="COEF",
                              dims=[("PAIR", "k"), ("REG", "k")], elements_by_set={"PAIR": ["A", "B"], "REG": REG}),
                 hr.v3_header("V3IL", "il", ints))
    found = tarnex.read(path)
    assert [(h.name, h.type, h.is_v3) for h in found.values()] == [
        ("V3RL", "RL", True), ("V3DE", "DE", True), ("V3IL", "2I", True)]
    assert found["V3RL"].array.tobytes(order="F") == reals.astype(np.float32).tobytes(order="F")
    assert found["V3DE"].array.tobytes(order="F") == reals[:, :, 0].astype(np.float32).tobytes(order="F")
    assert found["V3DE"].sets == [("PAIR", ["A", "B"]), ("REG", REG)]
    assert found["V3IL"].array.tolist() == ints.tolist()


def test_v3_string_headers_are_refused_with_the_header_named(tmp_path):
    path = write(tmp_path / "v3c.har", hr.v3_header("V3CL", "cl", np.zeros(2, np.int32)))
    with pytest.raises(tarnex.HarError, match="v3 string type not yet supported") as error:
        tarnex.read(path)
    assert 'Cannnot yet process this V3 Data Type "cl" at header V3CL' in str(error.value)


def test_reading_named_headers_skips_the_data_of_the_others(tmp_path):
    good = np.arange(4, dtype=np.float32)
    damaged = hr.v1_real("BAD", "RL", good)
    damaged[-1] = hr.Rec().i32(1).raw(b"\0" * 12)  # one value short: unreadable when read
    path = write(tmp_path / "some.har", hr.v1_real("AAAA", "RL", good), damaged, hr.v1_real("ZZZZ", "RL", 2 * good))
    with pytest.raises(tarnex.HarError, match=r"RL record wrong length \[GetRLData\] \[ReadHeaderData:BAD \]"):
        tarnex.read(path)
    found = tarnex.read(path, headers=["zzzz", "AAAA"])
    assert list(found) == ["AAAA", "ZZZZ"]  # file order
    assert found["zzzz"].array.tolist() == [0, 2, 4, 6]
    assert list(tarnex.read(path, headers="ZZZZ")) == ["ZZZZ"]


def test_a_named_header_missing_from_the_file_is_an_error(tmp_path, data_dir):
    with pytest.raises(tarnex.HarError, match=r"^No header XPOR in .*regions\.har$"):
        tarnex.read(data_dir / "regions.har", headers=["REGM", "XPOR"])


def truncated():
    small = np.ones(3, np.float32)
    headers = hr.v1_real("AAAA", "RL", small) + hr.v1_real("BBBB", "RL", small)
    return hr.framed(headers + hr.v1_real("TRNC", "RL", np.ones(400, np.float32)))[:-200]


# name, content, message (the whole file read; reading only TRNC ends at the routine before [ReadMoreIntoHarFile])
BAD_FILES = [
    ("empty", b"", "Empty file:{path} [IsWhichLaheyFile] [OpenLaheyFile]"),
    ("text", b"this is not a HAR file at all, just text\n", "File record too long [IsWhichLaheyFile] [OpenLaheyFile]"),
    ("truncated", truncated(),
     "Data of 1600 bytes announced but only 1488 bytes left in the file [GetRLData] [ReadHeaderData:TRNC]"),
]


@pytest.mark.parametrize("label,content,message", BAD_FILES, ids=[b[0] for b in BAD_FILES])
def test_bad_files_raise_har_error_with_harlibs_message(tmp_path, label, content, message):
    path = tmp_path / f"{label}.har"
    path.write_bytes(content)
    expected = message.format(path=path)
    with pytest.raises(tarnex.HarError) as error:
        tarnex.read(path)
    assert str(error.value) == expected + " [ReadMoreIntoHarFile] [ReadHarFile]"
    with pytest.raises(tarnex.HarError) as error:
        tarnex.read(path, headers=["TRNC"])
    assert str(error.value) == expected


def test_a_missing_file_is_named_in_the_message(tmp_path):
    with pytest.raises(tarnex.HarError) as error:
        tarnex.read(tmp_path / "missing.har")
    assert str(error.value) == f"File {tmp_path / 'missing.har'} does not exist.  [ReadMoreIntoHarFile] [ReadHarFile]"
