"""Headers as xarray DataArrays: dimensions named by set names, element names as coordinates."""
import re

_DEFAULT_DIM = re.compile(r"dim_\d+")


def _dim_names(sets):
    # Set names hold only letters, digits, "@" and "_", so "#" marks a repeated set unambiguously.
    names = []
    for position, entry in enumerate(sets):
        name = f"dim_{position}" if entry is None else entry[0]
        if name in names:
            name = f"{name}#{position + 1}"
        names.append(name)
    return names


def to_xarray(header):
    """The header as an xarray.DataArray sharing its values: one dimension per array dimension, named
    by its set (a set met again gets "#" and its position, "REG#2"; no set: "dim_0", "dim_1", ...),
    with the element names as coordinates where known. attrs hold name, long_name, coefficient, type."""
    import xarray

    sets = header.sets
    dims = _dim_names(sets)
    coords = {dim: list(entry[1]) for dim, entry in zip(dims, sets) if entry is not None and entry[1] is not None}
    attrs = {"name": header.name, "long_name": header.long_name, "coefficient": header.coefficient,
             "type": header.type}
    return xarray.DataArray(header.array, dims=dims, coords=coords, name=header.name, attrs=attrs)


def from_xarray(data_array, name, long_name="", coefficient=""):
    """A new Header from an xarray.DataArray: its dimension names become set names (a "#" suffix is
    dropped; unnamed "dim_N" dimensions without coordinates get no set) and its coordinates the
    element names."""
    from . import _core

    sets = []
    for dim in data_array.dims:
        set_name = str(dim).split("#", 1)[0]
        if dim in data_array.coords:
            elements = [str(value) for value in data_array.coords[dim].values]
            sets.append((set_name, elements))
        elif _DEFAULT_DIM.fullmatch(str(dim)):
            sets.append(None)
        else:
            sets.append((set_name, None))
    values = data_array.values
    if values.dtype.kind != "f":
        sets = None
    return _core.Header(name, values, sets=sets, long_name=long_name, coefficient=coefficient)
