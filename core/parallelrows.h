#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tavolin {

// The number of processors this process may run on: its affinity mask, so that a run under
// taskset starts as many threads as it was given cores. At least 1.
inline int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Calls work(k) once for every k in [begin, end) on up to `threads` threads, the calling
// thread being one of them, and returns when every call has. Rows are handed out one at a
// time, so that a slow row (single-phase at 150 kV takes ten times a constant-potential one)
// does not hold back a thread's share. The first exception a call throws is rethrown here,
// after the other threads have finished; the rows not yet started are then skipped.
template <class Work>
void ForEachRow(std::size_t begin, std::size_t end, int threads, Work&& work)
{
    if (begin >= end)
        return;
    std::atomic<std::size_t> next{begin};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto run = [&] {
        for (std::size_t k = next.fetch_add(1); k < end; k = next.fetch_add(1)) {
            try {
                work(k);
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                next = end;
            }
        }
    };
    const std::size_t helpers = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), end - begin) - 1;
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t)
        pool.emplace_back(run);
    run();
    pool.clear();
    if (failure)
        std::rethrow_exception(failure);
}

// Computes compute(k) for every k in [begin, end) on `threads` threads and passes the results
// to write(k, result) on the calling thread, in order of k, as soon as each is due. No thread
// waits for the others at any point but the end, so a thread that the system deschedules delays
// only its own row; and no row is started more than `window` rows ahead of the last written, so
// that the results held at once stay bounded when the writing is slow. The first exception
// compute or write throws is rethrown here, after every thread has stopped.
template <class Compute, class Write>
void ForEachRowInOrder(std::size_t begin, std::size_t end, int threads, std::size_t window, Compute&& compute,
                       Write&& write)
{
    using Value = decltype(compute(begin));
    if (begin >= end)
        return;
    window = std::max<std::size_t>(window, 1);
    std::vector<std::optional<Value>> done(end - begin);
    std::mutex mutex;
    std::condition_variable rowDone, rowWritten;
    std::size_t written = begin;  // the next row to write; guarded by `mutex`
    bool stop = false;            // guarded by `mutex`
    std::exception_ptr failure;
    std::atomic<std::size_t> next{begin};
    const auto fail = [&] {
        const std::lock_guard lock(mutex);
        if (!failure)
            failure = std::current_exception();
        stop = true;
        rowDone.notify_all();
        rowWritten.notify_all();
    };
    const auto run = [&] {
        for (std::size_t k = next.fetch_add(1); k < end; k = next.fetch_add(1)) {
            {
                std::unique_lock lock(mutex);
                rowWritten.wait(lock, [&] { return stop || k < written + window; });
                if (stop)
                    return;
            }
            try {
                Value value = compute(k);
                const std::lock_guard lock(mutex);
                done[k - begin].emplace(std::move(value));
                if (k == written)
                    rowDone.notify_one();
            } catch (...) {
                fail();
                return;
            }
        }
    };
    // No more threads than rows; and where the system gives fewer threads than asked for, the
    // rows go to those it gave, or are computed here in turn when it gives none.
    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), end - begin);
    std::vector<std::jthread> pool;
    pool.reserve(wanted);
    try {
        while (pool.size() < wanted)
            pool.emplace_back(run);
    } catch (const std::system_error&) {
    }
    if (pool.empty()) {
        for (std::size_t k = begin; k < end; ++k)
            write(k, compute(k));
        return;
    }
    try {
        for (std::size_t k = begin; k < end; ++k) {
            std::optional<Value> value;
            {
                std::unique_lock lock(mutex);
                rowDone.wait(lock, [&] { return stop || done[k - begin].has_value(); });
                if (stop)
                    break;
                value = std::move(done[k - begin]);
                done[k - begin].reset();
            }
            write(k, std::move(*value));
            const std::lock_guard lock(mutex);
            written = k + 1;
            rowWritten.notify_all();
        }
    } catch (...) {
        fail();
    }
    pool.clear();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace tavolin
