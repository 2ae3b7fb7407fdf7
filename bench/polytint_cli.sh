#!/usr/bin/env bash
# Times the whole Polytint program from the command line, process start included, without a display:
# (a) the bundled world map, (b) a generated map of 20,000 regions and 2 million points. Each run loads
# the map (OPT and CTR files included), reads the scores, draws and writes the EMF; best of 5.
# Usage: bench/polytint_cli.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
polytint=$build/polytint/app/polytint
make_map=$build/bench/polytint_make_map
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp data/world.MIF data/world.MID data/world-gdp.txt "$work/"
"$make_map" "$work" 20000 100

best_of_5() {
    local best=999999
    for _ in 1 2 3 4 5; do
        local start end ms
        start=$(date +%s%N)
        env -u DISPLAY -u WAYLAND_DISPLAY "$polytint" "$@" >/dev/null
        end=$(date +%s%N)
        ms=$(( (end - start) / 1000000 ))
        (( ms < best )) && best=$ms
    done
    echo "$best"
}

echo "world map (177 regions):            $(best_of_5 "$work/world.MIF" "$work/world-gdp" "$work/world.EMF") ms"
echo "generated (20,000 regions, 2M pts): $(best_of_5 "$work/gen.MIF" "$work/gen" "$work/gen.EMF") ms"
echo "generated MIF size: $(( $(stat -c %s "$work/gen.MIF") / 1000000 )) MB"
