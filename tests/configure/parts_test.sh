#!/usr/bin/env bash
# Configures the project into a directory of its own with some of the optional parts' tools
# hidden, and checks what the configuration did: whether it succeeded, the note or error it
# gave, and which parts' targets the build then has.
#
#   parts_test.sh SOURCE WORKDIR CXX EXPECT SAYS PRESENT ABSENT [CMAKE ARGS...]
#
# EXPECT is "ok" or "fails"; SAYS a text the output must hold (on one line for "ok": a note,
# folded into one line for "fails", as CMake wraps its errors), or "-" to require that no part
# was left out; PRESENT and ABSENT are comma-separated target names, or "-".
set -euo pipefail
source=$1 workdir=$2 cxx=$3 expect=$4 says=$5 present=$6 absent=$7
shift 7
args=("$@")

rm -rf "$workdir"
status=0
out=$(cmake -S "$source" -B "$workdir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DTAVOLIN_BUILD_UI=OFF "$@" 2>&1) ||
    status=$?

fail() {
    echo "$1"
    echo "--- cmake ${args[*]}"
    echo "$out"
    rm -rf "$workdir"
    exit 1
}

if [ "$expect" = ok ] && [ "$status" -ne 0 ]; then
    fail "configuring failed (status $status) where it should have left the part out"
fi
if [ "$expect" = fails ] && [ "$status" -eq 0 ]; then
    fail "configuring succeeded where a part asked for by name cannot be built"
fi

if [ "$says" = - ]; then
    if echo "$out" | grep -q "left out"; then
        fail "a part was left out although every tool is there"
    fi
elif [ "$expect" = ok ]; then
    echo "$out" | grep -qF -- "$says" || fail "no note: $says"
else
    folded=$(echo "$out" | tr '\n' ' ' | tr -s ' ')
    echo "$folded" | grep -qF -- "$says" || fail "no error: $says"
fi

if [ "$expect" = ok ]; then
    targets=$(cmake --build "$workdir" --target help 2>/dev/null | sed -n 's/^\([A-Za-z0-9_.-]*\): .*/\1/p')
    IFS=, read -ra want <<<"$present"
    for t in "${want[@]}"; do
        [ "$t" = - ] || echo "$targets" | grep -qx -- "$t" || fail "no target $t"
    done
    IFS=, read -ra unwanted <<<"$absent"
    for t in "${unwanted[@]}"; do
        [ "$t" = - ] || ! echo "$targets" | grep -qx -- "$t" || fail "target $t is there although its part was left out"
    done
fi
rm -rf "$workdir"
