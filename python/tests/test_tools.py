"""Files written from Python are read by Gapfinder and Combar, and their output is read in Python."""
import subprocess

import numpy as np
import pytest

import tarnex
from conftest import tool

REG = ["NSW", "VIC", "QLD", "SA"]
COM = ["AGRI", "SERV"]
AGG = ["EAST", "WEST"]


def run(program, *arguments):
    result = subprocess.run([program, *map(str, arguments)], capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stdout + result.stderr


@pytest.mark.parametrize("framing", ["fujitsu", "lahey"])
def test_gapfinder_compares_two_files_written_from_python(tmp_path, framing):
    gapfinder = tool("TARNEX_GAPFINDER")
    first = np.array([[1, 2], [3, 4], [5, 6], [7, 8]], dtype=np.float32)
    second = np.array([[1, 1], [2, 2], [4, 4], [8, 8]], dtype=np.float32)
    sets = [("REG", REG), ("COM", COM)]
    for name, values in (("first", first), ("second", second)):
        tarnex.write(tmp_path / f"{name}.har",
                     [tarnex.Header("OUTP", values, sets=sets, long_name="Output"),
                      tarnex.Header("REGS", np.array(REG), long_name="Set REG regions")],
                     framing=framing)
    run(gapfinder, tmp_path / "first.har", tmp_path / "second.har", tmp_path / "diffs.har", "D")
    diffs = tarnex.read(tmp_path / "diffs.har")
    assert diffs.framing == "lahey"
    assert list(diffs) == ["OUTP"]
    assert diffs["OUTP"].array.tobytes(order="F") == (first - second).tobytes(order="F")
    assert diffs["OUTP"].sets == sets


def test_combar_aggregates_a_file_written_from_python(tmp_path):
    combar = tool("TARNEX_COMBAR")
    values = np.arange(8, dtype=np.float32).reshape(4, 2)
    tarnex.write(tmp_path / "old.har", [tarnex.Header("OUTP", values, sets=[("REG", REG), ("COM", COM)])])
    tarnex.write(tmp_path / "sup.har", [
        tarnex.Header("AGGS", np.array(AGG), long_name="Set AGG aggregated regions"),
        tarnex.Header("RMAP", np.array([1, 1, 2, 2], dtype=np.int32), long_name="Mapping RMAP from REG(4) to AGG(2)"),
    ])
    run(combar, tmp_path / "old.har", tmp_path / "new.har", tmp_path / "sup.har")
    new = tarnex.read(tmp_path / "new.har")["OUTP"]
    assert new.sets == [("AGG", AGG), ("COM", COM)]
    assert new.array.tolist() == [[0 + 2, 1 + 3], [4 + 6, 5 + 7]]


def test_gapfinder_output_on_the_sample_runs_reads_in_python(tmp_path, data_dir):
    gapfinder = tool("TARNEX_GAPFINDER")
    run(gapfinder, data_dir / "run1.har", data_dir / "run2.har", tmp_path / "pct.har", "P")
    first, second = tarnex.read(data_dir / "run1.har"), tarnex.read(data_dir / "run2.har")
    changes = tarnex.read(tmp_path / "pct.har")
    assert list(changes) == ["PROD", "EMPL", "PRIC"]
    for name, header in changes.items():
        a, b = first[name].array.astype(np.float64), second[name].array.astype(np.float64)
        expected = np.where(b == 0, 0, (a - b) * 100 / np.where(b == 0, 1, b))
        assert header.array.shape == a.shape
        assert np.allclose(header.array, expected, rtol=1e-6), name
        assert header.sets == first[name].sets
