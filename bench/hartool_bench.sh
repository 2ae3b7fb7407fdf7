#!/usr/bin/env bash
# hartool against CDO: to-netcdf of a large HAR file next to `cdo -f nc4 copy` of the same values held
# in a classic netCDF file, and `hartool list` of that HAR file (it skips the data).
#
#   bench/hartool_bench.sh setup     # installs cdo (root; CDO is needed by this benchmark only)
#   bench/hartool_bench.sh [MB]      # runs on MB megabytes of values (default 256, at most 1024)
#
# Files go to $TARNEX_BENCH_DIR (default: the system's temporary folder) and are removed at the end.
# The page cache is warmed before each timing; every command runs twice and the faster run counts.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = setup ]; then
  if ! command -v cdo >/dev/null; then
    [ "$(id -u)" -eq 0 ] || { echo "hartool_bench.sh setup: run as root (apt-get needs it)" >&2; exit 1; }
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends cdo
  fi
  exit 0
fi

mb=${1:-256}
[ "$mb" -ge 16 ] && [ "$mb" -le 1024 ] || { echo "MB must be 16..1024" >&2; exit 1; }
command -v cdo >/dev/null || { echo "cdo not found: run bench/hartool_bench.sh setup first" >&2; exit 1; }
hartool=build/release/hartool/hartool
[ -x "$hartool" ] || scripts/build.sh release
work=$(mktemp -d "${TARNEX_BENCH_DIR:-${TMPDIR:-/tmp}}/hartool-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Classic netCDF: 16 MB arrays (8 levels x 512 x 1024 values) until the size is reached.
/usr/bin/python3 - "$work/values.nc" "$mb" <<'PY'
import sys
import numpy
import netCDF4
path, mb = sys.argv[1], int(sys.argv[2])
levels, rows, cols = 8, 512, 1024
count = max(1, mb * 1024 * 1024 // (levels * rows * cols * 4))
rng = numpy.random.default_rng(1)
with netCDF4.Dataset(path, "w", format="NETCDF3_64BIT_OFFSET") as nc:
    nc.createDimension("lev", levels)
    nc.createDimension("lat", rows)
    nc.createDimension("lon", cols)
    for i in range(count):
        var = nc.createVariable(f"v{i:03d}", "f4", ("lev", "lat", "lon"))
        var[:] = rng.random((levels, rows, cols), dtype=numpy.float32) + 1
PY
"$hartool" from-netcdf "$work/values.nc" "$work/values.har" >/dev/null

best() { # prints the faster of two wall-clock times of a command, in seconds
  local t1 t2 TIMEFORMAT=%R
  t1=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
  t2=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
  awk -v a="$t1" -v b="$t2" 'BEGIN { print (a < b ? a : b) }'
}
cat "$work/values.har" "$work/values.nc" >/dev/null
step_start=$SECONDS

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
ls -l "$work/values.har" "$work/values.nc" | awk '{ printf "%s %d MB\n", $NF, $5 / 1048576 }'
list=$(best "$hartool" list "$work/values.har")
ours=$(best "$hartool" to-netcdf "$work/values.har" "$work/hartool.nc")
theirs=$(best cdo -s -f nc4 copy "$work/values.nc" "$work/cdo.nc")
echo "hartool list:              ${list} s"
echo "hartool to-netcdf:         ${ours} s"
echo "cdo -f nc4 copy:           ${theirs} s"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio hartool / cdo:       %.2f (goal: at most 1.5)\n", a / b }'
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
