#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from what clang-format makes of it with the project's
# .clang-format. Fix with: clang-format -i FILE (or git clang-format for the lines a change touches).
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null || { echo "check-format.sh: $clang_format not installed" >&2; exit 1; }
mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.hxx' '*.cpp.in')
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format.sh: no C or C++ files tracked"
  exit 0
fi
if "$clang_format" --style=file --dry-run -Werror "${files[@]}"; then
  echo "check-format.sh: ${#files[@]} files formatted"
else
  echo "check-format.sh: the files above need clang-format -i" >&2
  exit 1
fi
