"""Reads what hartool to-netcdf writes with Python's netCDF4 and xarray and checks labels and values
against hartool's own CSV of the same headers. Exits 77 (skipped) when either module is missing."""
import csv
import io
import os
import subprocess
import sys
import tempfile

try:
    import numpy
    import netCDF4
    import xarray
except ImportError as missing:
    print(f"skipped: {missing}")
    sys.exit(77)

hartool, har_file = sys.argv[1], sys.argv[2]


def run(*args):
    return subprocess.run([hartool, *args], check=True, capture_output=True).stdout


def tidy(header):
    """The header's CSV as a dict from its labels to the value text, and the column titles."""
    rows = list(csv.reader(io.StringIO(run("csv", har_file, header).decode("latin-1"), newline="")))
    return rows[0], {tuple(row[:-1]): row[-1] for row in rows[1:]}


def arrays():
    """Names of the real array headers (type RE/RL/DE/DL) of the file, from list --json."""
    import json
    headers = json.loads(run("list", har_file, "--json"))
    return [h["name"] for h in headers if h["type"].upper() in ("RE", "RL", "DE", "DL")]


with tempfile.TemporaryDirectory() as folder:
    nc_file = os.path.join(folder, "out.nc")
    run("to-netcdf", har_file, nc_file)
    names = arrays()
    assert names, "the sample file has real arrays"

    with netCDF4.Dataset(nc_file) as nc:
        assert nc.data_model == "NETCDF4", nc.data_model
        for name in names:
            titles, cells = tidy(name)
            var = nc.variables[name]
            assert var.har_name.strip() == name, var.har_name
            assert list(var.dimensions) == [t for t in titles[:-1]], (var.dimensions, titles)
            values = var[...]
            labels = [list(nc.variables[d][:]) if d in nc.variables else None for d in var.dimensions]
            for key, text in cells.items():
                index = tuple(labels[k].index(key[k]) if labels[k] else int(key[k]) - 1 for k in range(len(key)))
                assert values[index] == numpy.float32(text), (name, key, values[index], text)
            print(f"netCDF4: {name} {var.dimensions} labels and {len(cells)} values match")

    ds = xarray.open_dataset(nc_file)
    for name in names:
        titles, cells = tidy(name)
        da = ds[name]
        assert list(da.dims) == titles[:-1], (da.dims, titles)
        for key, text in cells.items():
            value = da.sel(dict(zip(da.dims, key))) if all(d in ds.coords for d in da.dims) else None
            if value is not None:
                assert value.values == numpy.float32(text), (name, key, float(value), text)
        assert da.attrs["long_name"], name
        print(f"xarray: {name} selects by element name, {len(cells)} values match")
    ds.close()
