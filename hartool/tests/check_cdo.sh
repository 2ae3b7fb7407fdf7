#!/bin/sh
# CDO lists the arrays of what hartool to-netcdf writes (it passes over the string variables).
# Exits 77 (skipped) when cdo is missing; bench/hartool_bench.sh setup installs it.
set -eu
hartool=$1 har=$2 work=$3
command -v cdo >/dev/null 2>&1 || { echo "cdo not found: skipped"; exit 77; }
mkdir -p "$work"
"$hartool" to-netcdf "$har" "$work/cdo.nc"
cdo -s sinfon "$work/cdo.nc" 2>/dev/null > "$work/sinfon.txt"
for name in OUTP PRIC POP CSTE; do
  grep -q "F32  : $name" "$work/sinfon.txt" || { echo "cdo sinfon does not list $name"; cat "$work/sinfon.txt"; exit 1; }
done
echo "cdo sinfon lists the arrays"
