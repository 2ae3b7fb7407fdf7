#!/usr/bin/env bash
# The Combar benchmark: generates an OLD file of about 2 GB (four full real arrays over REG(1000) x
# COM(1000) x YR(128)) and a SUP file mapping REG(1000) onto AGG(100) in a temporary folder, then
# measures, with the files in the page cache:
#   - the sequential read speed of OLD (dd), ReadHarFile of OLD and WriteHarFile of the output;
#   - Combar in memory, with M and with S: time and peak resident memory;
#   - a NumPy reshape-and-sum of the same arrays from a raw binary file.
# Every time is given as wall seconds and as CPU seconds (user + system), since on a shared machine the
# wall time also counts the waiting for a processor.
# Usage: bench/combar_bench.sh [BUILD_DIR] [YEARS]   (defaults build/release and 128; YEARS=8 is a quick run)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
years=${2:-128}
combar=$(realpath "$build/combar/combar")
make_files=$(realpath "$build/bench/combar_make_files")
read_write=$(realpath "$build/bench/combar_read_write")
numpy_script=$(realpath bench/combar_numpy.py)
# The system interpreter carries the distribution's NumPy (a python3 earlier on PATH may not).
python=/usr/bin/python3; [ -x "$python" ] || python=python3
work=$(mktemp -d "${TMPDIR:-/tmp}/combar_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$make_files" "$work" "$years"
old_bytes=$(stat -c %s OLD.HAR)
echo "OLD.HAR: $(( old_bytes / 1000000 )) MB; largest output array: $(( 100 * 1000 * years * 4 / 1000000 )) MB"
cat OLD.HAR OLD.RAW > /dev/null # into the page cache

# Runs a command; prints wall seconds, CPU seconds and peak resident memory in MB.
measure() {
    /usr/bin/time -f "%e %U %S %M" -o time.txt "$@" > run.log
    read -r wall user sys kb < time.txt
    echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }') $(( kb / 1024 ))"
}
mbs() { awk -v b="$old_bytes" -v s="$1" 'BEGIN { printf "%.0f", b / s / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

read -r dd_wall dd_cpu _ <<< "$(measure dd if=OLD.HAR of=/dev/null bs=1M status=none)"
rm -f NEW.HAR; read -r mem_wall mem_cpu mem_mb <<< "$(measure "$combar" OLD.HAR NEW.HAR SUP.HAR)"
read -r read_wall write_wall read_cpu write_cpu <<< "$("$read_write" OLD.HAR NEW.HAR SCRATCH.HAR)"
rm -f SCRATCH.HAR
rm -f NEW.HAR; read -r m_wall m_cpu m_mb <<< "$(measure "$combar" OLD.HAR NEW.HAR SUP.HAR -M)"
rm -f NEW.HAR; read -r s_wall s_cpu s_mb <<< "$(measure "$combar" OLD.HAR NEW.HAR SUP.HAR -S)"
read -r np_wall np_cpu <<< "$("$python" "$numpy_script" OLD.RAW "$years")"
rw_wall=$(awk -v r="$read_wall" -v w="$write_wall" 'BEGIN { printf "%.2f", r + w }')
rw_cpu=$(awk -v r="$read_cpu" -v w="$write_cpu" 'BEGIN { printf "%.2f", r + w }')

echo "                              wall s   CPU s   peak MB"
printf "sequential read (dd)         %7s %7s            (%s MB/s wall)\n" "$dd_wall" "$dd_cpu" "$(mbs "$dd_wall")"
printf "ReadHarFile + WriteHarFile   %7s %7s\n" "$rw_wall" "$rw_cpu"
printf "combar in memory             %7s %7s %8s   ratio to read+write: %s wall, %s CPU\n" \
    "$mem_wall" "$mem_cpu" "$mem_mb" "$(ratio "$mem_wall" "$rw_wall")" "$(ratio "$mem_cpu" "$rw_cpu")"
printf "combar -M                    %7s %7s %8s   %s MB/s wall, %s%% of dd wall\n" \
    "$m_wall" "$m_cpu" "$m_mb" "$(mbs "$m_wall")" "$(awk -v d="$dd_wall" -v m="$m_wall" 'BEGIN { printf "%.0f", 100 * d / m }')"
printf "combar -S                    %7s %7s %8s\n" "$s_wall" "$s_cpu" "$s_mb"
printf "NumPy reshape-and-sum        %7s %7s            combar in memory / NumPy: %s wall, %s CPU\n" \
    "$np_wall" "$np_cpu" "$(ratio "$mem_wall" "$np_wall")" "$(ratio "$mem_cpu" "$np_cpu")"
