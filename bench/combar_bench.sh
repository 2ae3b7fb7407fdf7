#!/usr/bin/env bash
# The Combar benchmark: generates an OLD file of about 2 GB (four full real arrays over REG(1000) x
# COM(1000) x YR(128)) and a SUP file mapping REG(1000) onto AGG(100) in a temporary folder, then
# measures, with the files in the page cache:
#   - the sequential read speed of OLD (dd), ReadHarFile of OLD and WriteHarFile of the output;
#   - Combar in memory, with M and with S: wall time and peak resident memory;
#   - a NumPy reshape-and-sum of the same arrays from a raw binary file.
# Usage: bench/combar_bench.sh [BUILD_DIR] [YEARS]   (defaults build/release and 128; YEARS=8 is a quick run)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
years=${2:-128}
combar=$(realpath "$build/combar/combar")
make_files=$(realpath "$build/bench/combar_make_files")
read_write=$(realpath "$build/bench/combar_read_write")
numpy_script=$(realpath bench/combar_numpy.py)
work=$(mktemp -d "${TMPDIR:-/tmp}/combar_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$make_files" "$work" "$years"
old_bytes=$(stat -c %s OLD.HAR)
echo "OLD.HAR: $(( old_bytes / 1000000 )) MB; largest output array: $(( 100 * 1000 * years * 4 / 1000000 )) MB"

cat OLD.HAR OLD.RAW > /dev/null # into the page cache
start=$(date +%s%N); dd if=OLD.HAR of=/dev/null bs=1M status=none; end=$(date +%s%N)
dd_s=$(awk -v ns=$(( end - start )) 'BEGIN { printf "%.2f", ns / 1e9 }')
echo "sequential read (dd):        ${dd_s} s  ($(awk -v b="$old_bytes" -v s="$dd_s" 'BEGIN { printf "%.0f", b / s / 1e6 }') MB/s)"

# Runs combar with the given options; prints wall seconds and peak resident memory in MB.
run_combar() {
    rm -f NEW.HAR
    /usr/bin/time -f "%e %M" -o time.txt "$combar" OLD.HAR NEW.HAR SUP.HAR "$@" > combar.log
    read -r secs kb < time.txt
    echo "$secs $(( kb / 1024 ))"
}

read -r mem_s mem_mb <<< "$(run_combar)"
read -r read_s write_s <<< "$("$read_write" OLD.HAR NEW.HAR SCRATCH.HAR)"
rm -f SCRATCH.HAR
read -r m_s m_mb <<< "$(run_combar -M)"
read -r s_s s_mb <<< "$(run_combar -S)"
# The system interpreter carries the distribution's NumPy (a python3 earlier on PATH may not).
python=/usr/bin/python3; [ -x "$python" ] || python=python3
numpy_s=$("$python" "$numpy_script" OLD.RAW "$years")

echo "ReadHarFile(OLD):            ${read_s} s"
echo "WriteHarFile(output):        ${write_s} s"
echo "combar in memory:            ${mem_s} s, peak ${mem_mb} MB  (ratio to read+write: $(awk -v a="$mem_s" -v r="$read_s" -v w="$write_s" 'BEGIN { printf "%.2f", a / (r + w) }'))"
echo "combar -M:                   ${m_s} s, peak ${m_mb} MB  (throughput $(awk -v b="$old_bytes" -v s="$m_s" 'BEGIN { printf "%.0f", b / s / 1e6 }') MB/s, $(awk -v m="$m_s" -v d="$dd_s" 'BEGIN { printf "%.0f", 100 * d / m }') % of dd)"
echo "combar -S:                   ${s_s} s, peak ${s_mb} MB"
echo "NumPy reshape-and-sum:       ${numpy_s} s  (combar in memory / NumPy: $(awk -v a="$mem_s" -v n="$numpy_s" 'BEGIN { printf "%.2f", a / n }'))"
