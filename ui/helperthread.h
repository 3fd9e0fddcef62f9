#pragma once

#include <exception>
#include <memory>
#include <utility>

namespace tavolin {

// A thread for start-up work beside the GUI thread, started on another CPU than the thread
// that creates it. Left to itself, the kernel of a virtual machine tends to place a new
// thread on its creator's CPU (the other virtual CPUs, idle, look preempted to it), where
// the new thread takes the CPU from the GUI thread until the next load balance, a scheduler
// tick later (4 ms at 250 Hz): half the start-ups measured lost that much. Started
// elsewhere, the helper runs beside the GUI thread from its first instruction; it then
// takes back every CPU its creator may use, so that the kernel can move it as usual.
//
// Joined by Join or by the destructor. Where no thread can be started, the constructor does
// the work itself.
class HelperThread {
public:
    template <typename Work>
    explicit HelperThread(Work work)
        : HelperThread(std::unique_ptr<Job>(std::make_unique<JobOf<Work>>(std::move(work))))
    {
    }
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;
    ~HelperThread();

    // Waits for the work to end and rethrows what it threw.
    void Join();

private:
    struct Job {
        virtual ~Job() = default;
        virtual void Run() = 0;
    };
    template <typename Work>
    struct JobOf final : Job {
        explicit JobOf(Work w) : work(std::move(w)) {}
        void Run() override { work(); }
        Work work;
    };
    struct Thread;

    explicit HelperThread(std::unique_ptr<Job> job);
    void Run() noexcept;
    static void* Main(void* helper);

    std::unique_ptr<Job> job_;
    std::unique_ptr<Thread> thread_;
    std::exception_ptr error_;
};

}  // namespace tavolin
