#!/usr/bin/python3
"""The NumPy comparison of the Combar benchmark: loads the four arrays of OLD.RAW (raw 32-bit reals,
REG fastest, then COM, then YR) and sums REG(1000) onto AGG(100) in groups of ten by reshape-and-sum.
Usage: combar_numpy.py OLD.RAW YEARS   prints the seconds taken (load and sum): wall, then CPU."""
import sys
import time

import numpy as np

REGIONS, GROUPS, COMMODITIES = 1000, 100, 1000


def main():
    path, years = sys.argv[1], int(sys.argv[2])
    cells = REGIONS * COMMODITIES * years
    start = time.perf_counter()
    cpu_start = time.process_time()
    results = []
    with open(path, "rb") as raw:
        for _ in range(4):
            values = np.fromfile(raw, dtype="<f4", count=cells)
            grid = values.reshape(years, COMMODITIES, GROUPS, REGIONS // GROUPS)
            results.append(grid.sum(axis=3, dtype=np.float64).astype(np.float32))
    elapsed = time.perf_counter() - start
    cpu = time.process_time() - cpu_start
    print(f"{elapsed:.2f} {cpu:.2f}")


if __name__ == "__main__":
    main()
