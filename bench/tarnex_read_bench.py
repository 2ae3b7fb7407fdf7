#!/usr/bin/python3
"""Reading a large HAR file into NumPy with tarnex.read, against numpy.fromfile of the same values from
a raw file of 32-bit reals.

    PYTHONPATH=build/release/python python3 bench/tarnex_read_bench.py [MB] [REPEATS]

Writes one real array of MB megabytes (default 1024, values all non-zero so it is stored full) with
tarnex.write into TARNEX_BENCH_DIR (default: the system's temporary folder), and the same values as a
raw file; reads both once to warm the page cache, then times each reading REPEATS times (default 3)
and prints the best wall and processor (user + system) times and their ratio. Removes the files."""
import os
import sys
import tempfile
import time

import numpy as np

import tarnex


def timed(read):
    start_wall, start_cpu = time.perf_counter(), time.process_time()
    values = read()
    wall, cpu = time.perf_counter() - start_wall, time.process_time() - start_cpu
    return wall, cpu, values


def best(read, repeats):
    runs = []
    for _ in range(repeats):
        wall, cpu, values = timed(read)
        runs.append((wall, cpu))
        del values
    return min(r[0] for r in runs), min(r[1] for r in runs)


def main():
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 1024
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    count = megabytes * 1024 * 1024 // 4
    folder = tempfile.mkdtemp(prefix="tarnex-bench-", dir=os.environ.get("TARNEX_BENCH_DIR"))
    har_path, raw_path = os.path.join(folder, "big.har"), os.path.join(folder, "big.raw")
    try:
        # Positive, varied and exactly representable values: 1 .. 2**24 repeated.
        values = (np.arange(count, dtype=np.int64) % (1 << 24) + 1).astype(np.float32)
        values.tofile(raw_path)
        # A matrix of 1024 rows (dimension 1 fastest), written in records of at most 7000 values as usual.
        header = tarnex.Header("BIG", values.reshape(1024, -1, order="F"), long_name="benchmark array")
        del values
        tarnex.write(har_path, [header])
        del header

        read_har = lambda: tarnex.read(har_path)["BIG"].array
        read_raw = lambda: np.fromfile(raw_path, dtype="<f4")
        same = np.array_equal(read_har().ravel(order="F"), read_raw())
        har_wall, har_cpu = best(read_har, repeats)
        raw_wall, raw_cpu = best(read_raw, repeats)
        print(f"values: {count} float32 ({megabytes} MB), HAR file {os.path.getsize(har_path) / 2**20:.0f} MB, "
              f"same values: {same}")
        print(f"numpy.fromfile : {raw_wall * 1000:7.0f} ms wall {raw_cpu * 1000:7.0f} ms CPU")
        print(f"tarnex.read    : {har_wall * 1000:7.0f} ms wall {har_cpu * 1000:7.0f} ms CPU")
        print(f"ratio          : {har_wall / raw_wall:7.2f} wall    {har_cpu / raw_cpu:7.2f} CPU")
        print(f"load average   : {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    finally:
        for path in (har_path, raw_path):
            if os.path.exists(path):
                os.remove(path)
        os.rmdir(folder)


if __name__ == "__main__":
    main()
