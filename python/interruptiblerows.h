#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <pybind11/pybind11.h>

namespace tavolin {

// Calls work(k) once for every k in [0, rows) on up to `threads` threads, with the GIL released
// (work must not touch Python objects), and returns when every call has. The calling thread
// computes nothing: it waits, taking the GIL every `poll` to let Python handle a signal, so that
// Ctrl+C ends the wait within about that time with KeyboardInterrupt (the rows not yet started
// are skipped and the running ones finish). Where the system gives fewer threads than asked for,
// the rows go to those it gave; when it gives none, the calling thread computes them itself, in
// short runs between the same checks. The first exception work throws is rethrown here after
// every thread has stopped. Must be called with the GIL held.
template <class Work>
void ForEachRowInterruptibly(std::size_t rows, int threads, Work&& work,
                             std::chrono::milliseconds poll = std::chrono::milliseconds(100))
{
    if (rows == 0)
        return;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t running = 0;  // threads still working; guarded by `mutex`
    std::exception_ptr failure;  // guarded by `mutex`
    const auto fail = [&] {
        const std::lock_guard lock(mutex);
        if (!failure)
            failure = std::current_exception();
        stop = true;
    };
    // True when Python has an exception to raise for a signal (KeyboardInterrupt).
    const auto signalled = [&] {
        const pybind11::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() == 0)
            return false;
        try {
            throw pybind11::error_already_set();
        } catch (...) {
            fail();
        }
        return true;
    };
    const auto run = [&] {
        for (std::size_t k = next.fetch_add(1); k < rows && !stop; k = next.fetch_add(1)) {
            try {
                work(k);
            } catch (...) {
                fail();
            }
        }
        const std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    };

    const pybind11::gil_scoped_release release;
    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), rows);
    std::vector<std::jthread> pool;
    pool.reserve(wanted);
    try {
        while (pool.size() < wanted) {
            {
                const std::lock_guard lock(mutex);
                ++running;
            }
            try {
                pool.emplace_back(run);
            } catch (...) {
                const std::lock_guard lock(mutex);
                --running;
                throw;
            }
        }
    } catch (const std::system_error&) {
    }
    if (pool.empty()) {
        const auto until = [&] { return std::chrono::steady_clock::now() + poll; };
        auto check = until();
        for (std::size_t k = 0; k < rows && !stop; ++k) {
            try {
                work(k);
            } catch (...) {
                fail();
            }
            if (std::chrono::steady_clock::now() >= check) {
                if (signalled())
                    break;
                check = until();
            }
        }
    } else {
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, poll, [&] { return running == 0; })) {
            lock.unlock();
            const bool interrupted = signalled();
            lock.lock();
            if (interrupted)
                break;
        }
        lock.unlock();
        pool.clear();
    }
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace tavolin
