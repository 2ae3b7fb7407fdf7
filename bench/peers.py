#!/usr/bin/python3
"""Helpers of peers_bench.sh (the distribution's python3-numpy and python3-netcdf4):
  peers.py make FOLDER COLUMNS   a.raw, b.raw: REG(1000) x X(COLUMNS) 32-bit reals, REG fastest;
                                 a.nc, b.nc: the same values as netCDF-4, variable VAL(time=REG, x=X)
  peers.py numpy-sub FOLDER      NumPy: a.raw - b.raw into np_sub.raw
  peers.py numpy-sum FOLDER      NumPy: a.raw summed over REG in groups of ten (double, rounded once)
  peers.py check FOLDER          compares every output with its reference, value by value
"""
import sys

import numpy as np

REGIONS, GROUPS = 1000, 100


def load(path, columns=None):
    values = np.fromfile(path, dtype="<f4")
    return values.reshape(-1, REGIONS) if columns is None else values.reshape(columns, REGIONS)


def make(folder, columns):
    import netCDF4

    rng = np.random.default_rng(12)
    for name in ("a", "b"):
        values = (rng.random((columns, REGIONS), dtype=np.float32) * 100).astype("<f4")
        values.tofile(f"{folder}/{name}.raw")
        with netCDF4.Dataset(f"{folder}/{name}.nc", "w", format="NETCDF4") as nc:
            nc.createDimension("time", None)
            nc.createDimension("x", columns)
            time = nc.createVariable("time", "f8", ("time",))
            time.units = "days since 2000-01-01"
            time.calendar = "standard"
            time[:] = np.arange(REGIONS, dtype=np.float64)
            var = nc.createVariable("VAL", "f4", ("time", "x"))
            var[:] = values.T


def numpy_sub(folder):
    a = np.fromfile(f"{folder}/a.raw", dtype="<f4")
    b = np.fromfile(f"{folder}/b.raw", dtype="<f4")
    (a - b).tofile(f"{folder}/np_sub.raw")


def numpy_sum(folder):
    a = load(f"{folder}/a.raw")
    sums = a.reshape(a.shape[0], GROUPS, REGIONS // GROUPS).sum(axis=2, dtype=np.float64).astype(np.float32)
    sums.tofile(f"{folder}/np_sum.raw")


def compare(label, got, want, rtol):
    got = np.asarray(got, dtype=np.float64).ravel()
    want = np.asarray(want, dtype=np.float64).ravel()
    if got.shape != want.shape:
        print(f"{label}: DIFFERENT SIZES {got.size} and {want.size}")
        return False
    worst = float(np.max(np.abs(got - want) / np.maximum(np.abs(want), 1e-30))) if got.size else 0.0
    ok = worst <= rtol
    print(f"{label}: {'agree' if ok else 'DIFFER'} (largest relative difference {worst:.2e})")
    return ok


def check(folder):
    import os

    import netCDF4

    a = load(f"{folder}/a.raw")
    b = load(f"{folder}/b.raw")
    difference = (a - b).ravel()
    sums = np.fromfile(f"{folder}/np_sum.raw", dtype="<f4").reshape(a.shape[0], GROUPS)
    ok = compare("gapfinder D  vs NumPy a - b", np.fromfile(f"{folder}/gap.raw", "<f4"), difference, 0)
    ok &= compare("NumPy a - b  vs a - b", np.fromfile(f"{folder}/np_sub.raw", "<f4"), difference, 0)
    with netCDF4.Dataset(f"{folder}/cdo_sub.nc") as nc:
        ok &= compare("cdo sub      vs a - b", nc["VAL"][:].T, difference, 0)
    ok &= compare("combar       vs NumPy sum", np.fromfile(f"{folder}/mem.raw", "<f4"), sums, 0)
    ok &= compare("combar -M    vs NumPy sum", np.fromfile(f"{folder}/m.raw", "<f4"), sums, 0)
    ok &= compare("combar -S    vs NumPy sum", np.fromfile(f"{folder}/s.raw", "<f4"), sums, 1e-5)
    with netCDF4.Dataset(f"{folder}/cdo_sum.nc") as nc:
        ok &= compare("cdo timselsum vs NumPy sum", nc["VAL"][:].T, sums, 1e-5)
    for name, label, want, rtol in (("ncbo_sub.nc", "ncbo         vs a - b", difference, 0),
                                    ("ncra_sum.nc", "ncra         vs NumPy sum", sums, 1e-5)):
        if os.path.exists(f"{folder}/{name}"):
            with netCDF4.Dataset(f"{folder}/{name}") as nc:
                ok &= compare(label, nc["VAL"][:].T, want, rtol)
    sys.exit(0 if ok else 1)


def main():
    mode, folder = sys.argv[1], sys.argv[2]
    if mode == "make":
        make(folder, int(sys.argv[3]))
    elif mode == "numpy-sub":
        numpy_sub(folder)
    elif mode == "numpy-sum":
        numpy_sum(folder)
    elif mode == "check":
        check(folder)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
