"""HAR (Header Array) files as NumPy arrays, read and written by harlib.

    import tarnex
    f = tarnex.read("model.har")             # every header; read(path, headers=["XPOR"]) for some
    xpor = f["XPOR"].array                    # float32 view of the values harlib read (no copy)
    tarnex.write("out.har", [tarnex.Header("XPOR", xpor * 2, sets=f["XPOR"].sets)])
"""
from ._core import Header, HarError
from ._harfile import HarFile, read, write
from ._xarray import from_xarray, to_xarray

Header.to_xarray = to_xarray

__all__ = ["HarError", "HarFile", "Header", "from_xarray", "read", "write"]
