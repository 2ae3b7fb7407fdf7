#!/bin/sh
# Runs the tarnex tests with the interpreter the module was built for: run-pytest.sh PYTHON TESTDIR.
# Exit code 77 (skipped) when that interpreter has no pytest or no NumPy.
python=$1
tests=$2
shift 2
if ! "$python" -c "import pytest, numpy" 2>/dev/null; then
    echo "SKIP: $python has no pytest or no NumPy (Debian: python3-pytest, python3-numpy)"
    exit 77
fi
exec "$python" -m pytest -q -p no:cacheprovider "$tests" "$@"
