#!/usr/bin/env bash
# Installs every system package the suite needs to build, test, benchmark and fuzz.
# Safe to run again: apt-get skips what is already there. Needs root (Debian 12).
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build clang libclang-rt-14-dev gfortran git clang-format
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev python3 python3-numpy
  # the tarnex Python module and its tests
  pybind11-dev python3-dev python3-pytest python3-xarray
  # Polytint
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libuemf-dev fonts-liberation2 libgl-dev libgdal-dev
  # Polytint tests: independent EMF reader, SVG rasteriser, a real X server and a small window manager
  emf2svg librsvg2-bin xvfb xauth openbox
  # Debian package (cpack -G DEB with dpkg-shlibdeps) and its test; manual pages shown with man -l
  dpkg-dev desktop-file-utils man-db
  # hartool: the netCDF C library; ncdump and Python's netCDF4 and xarray read its files in the tests
  libnetcdf-dev pkg-config netcdf-bin python3-netcdf4
  # Polytint tests and demo: GDAL's converters, the PDF rasteriser
  gdal-bin poppler-utils
)

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh: run as root (apt-get needs it)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get -o DPkg::Lock::Timeout=600 update
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi
