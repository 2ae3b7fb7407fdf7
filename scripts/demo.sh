#!/usr/bin/env bash
# Builds the release preset and runs every program on the bundled sample data in data/.
# Output goes to build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh release
bin=build/release
out=build/demo
rm -rf "$out" && mkdir -p "$out"

step() { printf '\n==> %s\n' "$*"; }

step "exitlev 0 (no error)"
"$bin/exitlev/exitlev" 0

step "exitlev 3 (sets the exit code to 3)"
set +e; "$bin/exitlev/exitlev" 3; code=$?; set -e
echo "exit code: $code"

step "zonelist: region mapping (headers AREG, REGM) of data/regions.har as a Regrouper text file"
"$bin/zonelist/zonelist" data/regions.har "$out/regions.txt"
cat "$out/regions.txt"

step "gapfinder: percentage differences between two model runs"
"$bin/gapfinder/gapfinder" data/run1.har data/run2.har "$out/diffs.har" P

step "combar: regions REG(6) to groups GRP(3), prices weighted by output, COAST(3) by an implied mapping"
"$bin/combar/combar" data/combar-old.har "$out/combar-new.har" data/combar-sup.har
ls -l "$out/combar-new.har"

step "hartool: the headers of data/run1.har, one of them as a table, as CSV and as netCDF"
"$bin/hartool/hartool" list data/run1.har
"$bin/hartool/hartool" show data/run1.har PROD
"$bin/hartool/hartool" csv data/run1.har PROD -o "$out/run1-prod.csv"
cat "$out/run1-prod.csv"
"$bin/hartool/hartool" to-netcdf data/run1.har "$out/run1.nc"
if command -v ncdump >/dev/null; then ncdump -h "$out/run1.nc"; else ls -l "$out/run1.nc"; fi

step "polytint: world map shaded by GDP per person, written as EMF and BMP without a display"
cp data/world.MIF data/world.MID data/world-gdp.txt "$out/"
env -u DISPLAY -u WAYLAND_DISPLAY "$bin/polytint/app/polytint" "$out/world.MIF" "$out/world-gdp.txt" \
    "$out/world.EMF" --bmp "$out/world.bmp"
ls -l "$out"/world.*

step "polytint: the same map as a GeoPackage (converted by GDAL's ogr2ogr), shaded by country name from the HAR header GDPP, as PNG, SVG and PDF"
ogr2ogr -f GPKG "$out/world.gpkg" "$out/world.MIF"
env -u DISPLAY -u WAYLAND_DISPLAY "$bin/polytint/app/polytint" "$out/world.gpkg" "$out/world-by-name.EMF" \
    --scores-har data/world-gdp.har GDPP --png "$out/world.png" --svg "$out/world.svg" --pdf "$out/world.pdf"
ls -l "$out"/world.gpkg "$out"/world.png "$out"/world.svg "$out"/world.pdf

printf '\nDemo finished; files written are in %s\n' "$out"
