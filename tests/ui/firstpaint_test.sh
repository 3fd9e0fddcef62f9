#!/bin/bash
# The start-up benchmark's hook: with TAVOLIN_BENCH_FIRST_PAINT set, the real program prints
# exactly one line "first-paint <ns>" on standard output at its first paint and exits with
# status 0 by itself. The program runs beside the shipped data files in the build tree, on
# whatever display the caller provides (QT_QPA_PLATFORM=offscreen or xvfb-run).
#
#   firstpaint_test.sh TAVOLIN_EXECUTABLE
set -uo pipefail

out=$(TAVOLIN_BENCH_FIRST_PAINT=1 "$1")
status=$?
echo "exit status $status, output: $out"
if [[ $status -ne 0 ]]; then
    echo "FAIL: exit status $status"
    exit 1
fi
if [[ $(printf '%s\n' "$out" | wc -l) -ne 1 || ! "$out" =~ ^first-paint\ [1-9][0-9]*$ ]]; then
    echo "FAIL: not one line 'first-paint <ns>'"
    exit 1
fi
echo PASS
