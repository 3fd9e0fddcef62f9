#!/bin/bash
# The real program, started without usable data files, shows one message box captioned
# "Tavolin", never shows its main window, and exits with a non-zero status once the box
# is dismissed. Runs the program on a virtual X display (xvfb-run) and dismisses the box
# with xdotool.
#
#   startup_exit_test.sh TAVOLIN_EXECUTABLE SHIPPED_DATA_DIR
set -uo pipefail

self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$(cd "$2" && pwd)

# What a program that showed no box is doing: its state, its X connection as the kernel
# sees it (a peer of 0 is a connection the server has not accepted), the display's windows
# and, where gdb is at hand, its threads.
describe() {
    ps -o pid,stat,etime,wchan:20,args -p "$1" || echo "the program has ended"
    if command -v ss >/dev/null; then
        ss -xp | grep -F "pid=$1," || true
    fi
    for w in $(xdotool search --name . 2>/dev/null); do
        echo "window $w: $(xdotool getwindowname "$w" 2>/dev/null)"
    done
    if command -v gdb >/dev/null && kill -0 "$1" 2>/dev/null; then
        timeout 30 gdb -p "$1" -batch -ex "thread apply all bt" 2>/dev/null | grep -E '^(Thread|#)'
    fi
}

if [[ "${3:-}" == --on-display ]]; then
    # The program runs in the current directory, which is the case's directory.
    "$exe" &
    pid=$!
    box=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tavolin$' | head -n 1)
    if [[ -z "$box" ]]; then
        echo "FAIL: no message box appeared"
        describe "$pid"
        kill "$pid"
        exit 1
    fi
    if xdotool search --onlyvisible --name '^ Tavolin$' >/dev/null; then
        echo "FAIL: the main window is visible"
        kill "$pid"
        exit 1
    fi
    xdotool windowfocus --sync "$box" key Return
    wait "$pid"
    status=$?
    echo "exit status $status"
    [[ $status -ne 0 && $status -lt 128 ]]
    exit
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the program outside the build tree, where no data files lie beside it.
mkdir -p "$work/bin"
cp "$exe" "$work/bin/tavolin"

failed=0
run_case() {
    local name=$1 dir=$2
    # -noreset: an X server resets itself when its last client leaves, and a client that
    # connects while it resets can wait unserved until some other client connects.
    if (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$self" "$work/bin/tavolin" "$data" --on-display); then
        echo "PASS: $name"
    else
        echo "FAIL: $name"
        failed=$((failed + 1))
    fi
}

mkdir -p "$work/missing"
run_case "missing data files" "$work/missing"

mkdir -p "$work/short"
head -n 100 "$data/Mus2018.dat" > "$work/short/Mus2018.dat"
cp "$data/default-output.op" "$work/short/"
run_case "Mus2018.dat of 100 records" "$work/short"

mkdir -p "$work/shortop"
cp "$data/Mus2018.dat" "$work/shortop/"
head -n 2 "$data/default-output.op" > "$work/shortop/default-output.op"
run_case "default-output.op of 2 lines" "$work/shortop"

echo "$((3 - failed)) passed, $failed failed"
[[ $failed -eq 0 ]]
