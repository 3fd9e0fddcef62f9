/*
 * Runs a job on a second pthread and hands its exception to whoever calls Join. The constructor
 * picks the CPUs, starts the thread at Main, and runs the job itself if no start succeeds. Run
 * stores an exception in error_ on either path, so Join reports it the same way. A null thread_
 * means there is nothing to wait for.
 */
#include "helperthread.h"

#include <pthread.h>
#include <sched.h>

namespace tavolin {

struct HelperThread::Thread {
    pthread_t id{};
    // The CPUs the creator may use; the helper is started on these less the creator's own.
    cpu_set_t allowed{};
    bool narrowed = false;
};

HelperThread::HelperThread(std::unique_ptr<Job> job)
    : job_(std::move(job)), thread_(std::make_unique<Thread>())
{
    pthread_attr_t attributes;
    const bool haveAttributes = pthread_attr_init(&attributes) == 0;
    if (haveAttributes && sched_getaffinity(0, sizeof thread_->allowed, &thread_->allowed) == 0) {
        cpu_set_t elsewhere = thread_->allowed;
        const int here = sched_getcpu();
        if (here >= 0 && here < CPU_SETSIZE)
            CPU_CLR(here, &elsewhere);
        // A creator pinned to CPU 3 leaves an empty set here, and the thread then starts with the
        // inherited affinity. The flag must be settled before pthread_create, because Main reads
        // it in the new thread.
        thread_->narrowed = CPU_COUNT(&elsewhere) > 0 &&
                            pthread_attr_setaffinity_np(&attributes, sizeof elsewhere, &elsewhere) == 0;
    }
    bool started =
        pthread_create(&thread_->id, haveAttributes ? &attributes : nullptr, &Main, this) == 0;
    if (haveAttributes)
        pthread_attr_destroy(&attributes);
    // A CPU can go offline between the two calls, which fails the narrowed start.
    if (!started && thread_->narrowed) {
        thread_->narrowed = false;
        started = pthread_create(&thread_->id, nullptr, &Main, this) == 0;
    }
    if (!started) {
        thread_.reset();
        Run();
    }
}

void* HelperThread::Main(void* helper)
{
    auto* self = static_cast<HelperThread*>(helper);
    if (self->thread_->narrowed)
        sched_setaffinity(0, sizeof self->thread_->allowed, &self->thread_->allowed);
    self->Run();
    return nullptr;
}

void HelperThread::Run() noexcept
{
    try {
        job_->Run();
    } catch (...) {
        error_ = std::current_exception();
    }
}

void HelperThread::Join()
{
    if (thread_) {
        pthread_join(thread_->id, nullptr);
        thread_.reset();
    }
    // Read only after the join, which makes the helper's write visible here. The exchange clears
    // it, so a second Join does not throw again.
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

HelperThread::~HelperThread()
{
    // Main uses this object until it ends, so the wait must come before the members go. An
    // exception no Join collected is dropped.
    if (thread_)
        pthread_join(thread_->id, nullptr);
}

}  // namespace tavolin
