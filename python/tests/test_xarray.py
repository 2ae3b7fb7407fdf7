"""Headers as xarray DataArrays with their set labels, and back."""
import numpy as np
import pytest

import tarnex

xarray = pytest.importorskip("xarray")

REG = ["NSW", "VIC", "QLD"]
COM = ["AGRI", "SERV"]


def test_dimensions_are_named_by_sets_with_elements_as_coordinates(tmp_path):
    values = np.arange(6, dtype=np.float32).reshape(3, 2)
    header = tarnex.Header("OUTP", values, sets=[("REG", REG), ("COM", COM)], long_name="Output", coefficient="OUT")
    tarnex.write(tmp_path / "o.har", [header])
    read = tarnex.read(tmp_path / "o.har")["OUTP"]
    data = read.to_xarray()
    assert data.dims == ("REG", "COM")
    assert list(data.coords["REG"].values) == REG
    assert list(data.coords["COM"].values) == COM
    assert float(data.sel(REG="QLD", COM="SERV")) == 5.0
    assert data.attrs == {"name": "OUTP", "long_name": "Output", "coefficient": "OUT", "type": "RE"}
    assert np.shares_memory(data.values, read.array)


def test_repeated_and_unknown_sets_get_distinct_dimension_names():
    header = tarnex.Header("FLOW", np.zeros((3, 3, 2), np.float32), sets=[("REG", REG), ("REG", REG), None])
    data = header.to_xarray()
    assert data.dims == ("REG", "REG#2", "dim_2")
    assert "dim_2" not in data.coords


def test_from_xarray_makes_the_same_header_again(tmp_path):
    original = tarnex.Header("FLOW", np.arange(18, dtype=np.float32).reshape(3, 3, 2),
                             sets=[("REG", REG), ("REG", REG), None])
    again = tarnex.from_xarray(original.to_xarray(), "FLOW", long_name="Flows")
    assert again.sets == original.sets
    assert again.long_name == "Flows"
    assert again.array.tobytes() == original.array.tobytes()


def test_from_xarray_of_a_new_data_array():
    data = xarray.DataArray(np.ones((2, 3)), dims=("COM", "YEAR"), coords={"COM": COM})
    header = tarnex.from_xarray(data, "NEW")
    assert header.sets == [("COM", COM), ("YEAR", None)]
    assert header.array.dtype == np.float32
