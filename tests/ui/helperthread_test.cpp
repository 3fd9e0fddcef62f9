/*
 * Checks that HelperThread runs its work on another thread, passes on what the work throws and
 * waits for the work to end. The work writes plain local variables without a lock, so reading them
 * is correct only after Join or the destructor has returned.
 */
#include <sched.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include <QTest>

#include "helperthread.h"

using tavolin::HelperThread;

class HelperThreadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moveOnlyWorkRunsOnAnotherThreadBeforeJoinReturns()
    {
        std::packaged_task<std::thread::id()> task([] { return std::this_thread::get_id(); });
        std::future<std::thread::id> ranOn = task.get_future();
        auto owned = std::make_unique<int>(7);
        int seen = 0;
        HelperThread helper([task = std::move(task), owned = std::move(owned), &seen]() mutable {
            task();
            seen = *owned;
        });
        helper.Join();
        QCOMPARE(seen, 7);
        QVERIFY(ranOn.get() != std::this_thread::get_id());
    }

    void joinRethrowsWhatTheWorkThrewOnce()
    {
        HelperThread helper([] { throw std::runtime_error("no data"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, helper.Join());
        // The first Join has used up the exception; if this one threw again, the test would fail.
        helper.Join();
    }

    // Started away from its creator's CPU, the helper then has every CPU its creator has.
    void helperEndsWithItsCreatorsCpus()
    {
        cpu_set_t creator;
        // A pid of 0 means the calling thread, so this call and the one in the work read different
        // threads' masks.
        QCOMPARE(sched_getaffinity(0, sizeof creator, &creator), 0);
        cpu_set_t helper;
        int status = -1;
        HelperThread thread([&] { status = sched_getaffinity(0, sizeof helper, &helper); });
        thread.Join();
        QCOMPARE(status, 0);
        QVERIFY(CPU_EQUAL(&creator, &helper));
    }

    void destructorWaitsForTheWork()
    {
        bool done = false;
        {
            HelperThread helper([&done] {
                // The delay lets the destructor start first; without its wait, done would still be
                // false.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                done = true;
            });
        }
        QVERIFY(done);
    }
};

QTEST_APPLESS_MAIN(HelperThreadTest)
#include "helperthread_test.moc"
