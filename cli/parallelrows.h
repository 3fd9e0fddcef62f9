#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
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

}  // namespace tavolin
