#!/bin/bash
# The window program runs on one thread, the event loop's: none of its own code starts a
# thread. Qt starts threads of its own (the X connection's reader, the D-Bus connection)
# from inside its libraries, which is allowed; a call from the program's own code to any
# function that starts a thread shows up as one of the executable's imported symbols, which
# are listed here.
#
#   onethread_test.sh NM TAVOLIN_EXECUTABLE
set -uo pipefail

nm=$1
exe=$2

if ! imports=$("$nm" -D -C --undefined-only "$exe"); then
    echo "FAIL: $nm could not list the imported symbols of $exe"
    exit 1
fi
# pthread_create and C11's thrd_create, raw clone, timers that notify on a new thread
# (SIGEV_THREAD), std::thread and std::jthread (and std::async, built on them), and Qt's
# threads, thread pools and QtConcurrent.
starters=$(printf '%s\n' "$imports" | sed -E 's/^ *[A-Za-z] +//' | grep -E \
    '^(pthread_create|thrd_create|clone|clone3|timer_create)(@|$)|^std::thread::_M_start_thread|^QThread::(start|create)|^QThreadPool::|^QtConcurrent::')
if [[ -n "$starters" ]]; then
    echo "FAIL: the program's own code starts threads through:"
    printf '%s\n' "$starters" | sed 's/^/  /'
    exit 1
fi
echo "PASS: $(printf '%s\n' "$imports" | wc -l) imported symbols, none starts a thread"
