#!/usr/bin/env bash
# Gapfinder and Combar side by side with CDO, NCO and NumPy on the same values.
# Makes in a temporary folder two HAR files holding one real array REG(1000) x X(COLUMNS) (COLUMNS
# 262144 gives 1 GB files; 65536 gives 256 MB), a SUP file mapping REG(1000) onto AGG(100) in groups of
# ten, and the same values as raw 32-bit reals and as netCDF-4 (REG as the time dimension). With the files
# in the page cache it runs, alternately, ROUNDS times:
#   gapfinder D   | cdo sub | ncbo --op_typ=- | NumPy a - b
#   combar        | NumPy reshape-and-sum (double, rounded once)
#   combar -M, -S | cdo timselsum,10 | ncra (sum over groups of ten records)
# then checks every output against NumPy value by value and prints CPU seconds (user + system), wall
# seconds, peak resident memory and the ratios of ours to the peers (best of the rounds).
# Usage: bench/peers_bench.sh [--setup] [BUILD_DIR] [COLUMNS] [ROUNDS]
#   --setup installs the peers (Debian's cdo, nco, python3-numpy, python3-netcdf4) and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--setup" ]; then
    apt-get install -y --no-install-recommends cdo nco python3-numpy python3-netcdf4
    exit 0
fi
build=${1:-build/release}
columns=${2:-65536}
rounds=${3:-2}
gapfinder=$(realpath "$build/gapfinder/gapfinder")
combar=$(realpath "$build/combar/combar")
har_raw=$(realpath "$build/bench/har_raw")
peers=$(realpath bench/peers.py)
python=/usr/bin/python3 # the distribution's interpreter, with its NumPy and netCDF4
work=$(mktemp -d "${TMPDIR:-/tmp}/peers_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$python" "$peers" make . "$columns"
"$har_raw" make a.raw "$columns" a.har
"$har_raw" make b.raw "$columns" b.har
"$har_raw" sup sup.har
echo "inputs: $(( $(stat -c %s a.har) / 1000000 )) MB per HAR file; load average $(cut -d' ' -f1-3 /proc/loadavg)"
cat a.har b.har a.raw b.raw a.nc b.nc > /dev/null # into the page cache

declare -A cpu wall peak
# Runs a command, keeping the best CPU time of the rounds with its wall time and the largest peak.
measure() {
    local label=$1
    shift
    /usr/bin/time -f "%e %U %S %M" -o time.txt "$@" > run.log 2>&1 || { echo "$label failed:"; cat run.log; exit 1; }
    read -r w u s kb < time.txt
    local c
    c=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
    if [ -z "${cpu[$label]:-}" ] || awk -v a="$c" -v b="${cpu[$label]}" 'BEGIN { exit !(a < b) }'; then
        cpu[$label]=$c
        wall[$label]=$w
    fi
    peak[$label]=$(( kb / 1024 > ${peak[$label]:-0} ? kb / 1024 : ${peak[$label]:-0} ))
}
have_nco=$(command -v ncbo > /dev/null && command -v ncra > /dev/null && echo yes || echo no)

for _ in $(seq "$rounds"); do
    rm -f gap.har; measure "gapfinder D" "$gapfinder" a.har b.har gap.har D
    rm -f cdo_sub.nc; measure "cdo sub" cdo -s sub a.nc b.nc cdo_sub.nc
    measure "NumPy a - b" "$python" "$peers" numpy-sub .
    if [ "$have_nco" = yes ]; then rm -f ncbo_sub.nc; measure "ncbo" ncbo -O --op_typ=- a.nc b.nc ncbo_sub.nc; fi
    rm -f mem.har; measure "combar" "$combar" a.har mem.har sup.har
    measure "NumPy reshape-sum" "$python" "$peers" numpy-sum .
    rm -f m.har; measure "combar -M" "$combar" a.har m.har sup.har -M
    rm -f s.har; measure "combar -S" "$combar" a.har s.har sup.har -S
    rm -f cdo_sum.nc; measure "cdo timselsum,10" cdo -s timselsum,10 a.nc cdo_sum.nc
    if [ "$have_nco" = yes ]; then rm -f ncra_sum.nc; measure "ncra" ncra -O --mro -d time,,,10,10 -y ttl a.nc ncra_sum.nc; fi
done

# Gapfinder on two files of 100 headers of 10 MB each: its peak memory must stay under 100 MB.
head -c $(( 1000 * 2621 * 4 )) a.raw > part_a.raw
head -c $(( 1000 * 2621 * 4 )) b.raw > part_b.raw
"$har_raw" many part_a.raw 2621 100 many_a.har
"$har_raw" many part_b.raw 2621 100 many_b.har
rm -f part_a.raw part_b.raw many_gap.har
measure "gapfinder D 100 x 10 MB" "$gapfinder" many_a.har many_b.har many_gap.har D
rm -f many_a.har many_b.har many_gap.har

"$har_raw" dump gap.har VAL gap.raw
"$har_raw" dump mem.har VAL mem.raw
"$har_raw" dump m.har VAL m.raw
"$har_raw" dump s.har VAL s.raw
"$python" "$peers" check .

echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-24s %7s %7s %8s\n" "" "CPU s" "wall s" "peak MB"
for label in "gapfinder D" "gapfinder D 100 x 10 MB" "cdo sub" "ncbo" "NumPy a - b" "combar" "NumPy reshape-sum" "combar -M" "combar -S" \
    "cdo timselsum,10" "ncra"; do
    [ -n "${cpu[$label]:-}" ] && printf "%-24s %7s %7s %8s\n" "$label" "${cpu[$label]}" "${wall[$label]}" "${peak[$label]}"
done
ratio() { awk -v a="${cpu[$1]}" -v b="${cpu[$2]}" -v c="${wall[$1]}" -v d="${wall[$2]}" 'BEGIN { printf "%.2f, wall %.2f", a / b, c / d }'; }
echo "ratios of CPU time (goal in brackets), and of wall time:"
echo "  gapfinder D / cdo sub          $(ratio "gapfinder D" "cdo sub")  (<= 0.8)"
echo "  combar / NumPy reshape-sum     $(ratio "combar" "NumPy reshape-sum")  (<= 0.7)"
echo "  combar -M / cdo timselsum,10   $(ratio "combar -M" "cdo timselsum,10")  (<= 1.0)"
echo "  combar -S / cdo timselsum,10   $(ratio "combar -S" "cdo timselsum,10")  (<= 1.2)"
echo "  gapfinder peak on 100 x 10 MB headers: ${peak["gapfinder D 100 x 10 MB"]} MB (< 100)"
