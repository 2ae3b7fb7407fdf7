#!/bin/sh
# Debian's ncdump reads the header of what hartool to-netcdf writes: sets as dimensions with their
# element names as string coordinate variables. Exits 77 (skipped) when ncdump is missing.
set -eu
hartool=$1 har=$2 work=$3
command -v ncdump >/dev/null 2>&1 || { echo "ncdump not found: skipped"; exit 77; }
mkdir -p "$work"
"$hartool" to-netcdf "$har" "$work/run1.nc"
ncdump -h "$work/run1.nc" > "$work/run1.cdl"
for line in 'REG = 4 ;' 'COM = 3 ;' 'char REG(REG, REG_strlen) ;' 'float PROD(REG, COM) ;' 'PROD:har_name = "PROD" ;' \
            'PROD:long_name = "Production by region and commodity" ;' ':history = "no previous history'; do
  grep -qF "$line" "$work/run1.cdl" || { echo "missing in ncdump -h: $line"; cat "$work/run1.cdl"; exit 1; }
done
ncdump -v REG "$work/run1.nc" | tr -d '\n' | grep -qF 'REG =  "North",  "South",  "East",  "West" ;' || { echo "REG labels"; exit 1; }
echo "ncdump reads the sets, labels and attributes"
