import os
import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).parent))


def tool(variable):
    """The program CTest names in `variable`, or a skip where it was not built."""
    path = os.environ.get(variable)
    if not path or not os.path.exists(path):
        pytest.skip(f"{variable} not set: the program was not built")
    return path


@pytest.fixture
def data_dir():
    path = os.environ.get("TARNEX_DATA") or str(pathlib.Path(__file__).parents[2] / "data")
    return pathlib.Path(path)
