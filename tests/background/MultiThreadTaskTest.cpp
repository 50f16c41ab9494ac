/*
 * Checks a task queue that runs work items in order on one worker thread and their completions
 * inside frames on the main thread. Tests send pairs of work and completion, then turn frames
 * until counters or lists reach the expected state. Counters touched by work are atomic or locked,
 * while those touched by completions are plain, because only the main thread uses them. The later
 * tests cover the worker's ending and restarting, stopping, clearing, destruction and sends made
 * from inside a work item.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/MultiThreadTask.h"
#include "tests/background/TestPump.h"

namespace {
// m guards the two lists filled by the worker. The done lists need no lock, as completions and
// checks share the main thread.
struct Log {
    std::mutex m;
    std::vector<int> work, done;
    std::vector<std::thread::id> workThreads, doneThreads;
};
}  // namespace

TEST(MultiThreadTask, WorkInOrderOnOneWorkerAndCompletionsInOrderOnMainThread) {
    MultiThreadTask task;
    Log log;
    const auto mainId = std::this_thread::get_id();
    for (int i = 0; i < 3; ++i)
        task.sendTask(
            [&log, i] {
                // Three items of 5 ms finish well within the 50 ms sleep below, so the empty done
                // list there means completions wait for a frame, not that work is slow.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                std::lock_guard<std::mutex> l(log.m);
                log.work.push_back(i);
                log.workThreads.push_back(std::this_thread::get_id());
            },
            [&log, i] {
                log.done.push_back(i);
                log.doneThreads.push_back(std::this_thread::get_id());
            });
    // Completions only run inside frames on the main thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(log.done.empty());
    ASSERT_TRUE(pumpUntil([&] { return log.done.size() == 3; }));
    // Read without the lock: all three completions have run, so the worker has finished adding to
    // this list.
    EXPECT_EQ(log.work, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(log.done, (std::vector<int>{0, 1, 2}));
    for (auto id : log.workThreads) {
        EXPECT_EQ(id, log.workThreads[0]);
        EXPECT_NE(id, mainId);
    }
    for (auto id : log.doneThreads) EXPECT_EQ(id, mainId);
}

TEST(MultiThreadTask, WorkerEndsWhenIdleAndANewSendStartsAnother) {
    MultiThreadTask task;
    std::atomic<int> ran{0};
    task.sendTask([&] { ++ran; }, nullptr);
    // Waits for the worker to end by itself, so that the next send has to start a new one.
    ASSERT_TRUE(pumpUntil([&] { return ran == 1 && !task.isRunning(); }));
    task.sendTask([&] { ++ran; }, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return ran == 2; }));
}

// A pair sent just as the worker finds its queue empty must still run.
TEST(MultiThreadTask, NoSendIsLostAgainstTheWorkerEnding) {
    MultiThreadTask task;
    std::atomic<int> ran{0};
    const int n = 5000;
    for (int i = 0; i < n; ++i) {
        task.sendTask([&] { ++ran; }, nullptr);
        // Let the worker drain and head for its exit now and then, at varying points.
        if (i % 7 == 0) std::this_thread::yield();
        // The pause varies with i, for example 47 microseconds at 97 and 44 at 194, so sends meet
        // the worker at different stages of its exit.
        if (i % 97 == 0) std::this_thread::sleep_for(std::chrono::microseconds(i % 50));
    }
    ASSERT_TRUE(pumpUntil([&] { return ran == n; }, 10)) << ran;
}

TEST(MultiThreadTask, SendsFromSeveralThreadsAllRun) {
    MultiThreadTask task;
    std::atomic<int> ran{0};
    int completed = 0;
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&] {
            for (int i = 0; i < 500; ++i) task.sendTask([&] { ++ran; }, [&] { ++completed; });
        });
    for (auto& s : senders) s.join();
    // 4 threads times 500 sends makes 2000. The senders are joined first, so nothing is still
    // being queued while frames turn.
    ASSERT_TRUE(pumpUntil([&] { return completed == 2000; }, 10)) << completed;
    EXPECT_EQ(ran, 2000);
}

TEST(MultiThreadTask, StopKeepsPendingPairsAndClearDropsThem) {
    MultiThreadTask task;
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    std::atomic<int> ran{0};
    // Keeps the worker busy until release is set. Waiting for started below is essential: a stop
    // before the item was picked up would leave three pairs pending instead of two.
    task.sendTask([&] { started = true; while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1)); ++ran; }, nullptr);
    task.sendTask([&] { ++ran; }, nullptr);
    task.sendTask([&] { ++ran; }, nullptr);
    while (!started) std::this_thread::yield();
    // stopTask blocks this thread until the running item ends, so another thread has to release
    // it, or both would wait forever.
    std::thread releaser([&] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); release = true; });
    task.stopTask();  // waits for the first item only
    releaser.join();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(task.isRunning());
    EXPECT_EQ(task.pendingTaskCount(), 2u);
    // The two kept pairs run now, taking ran from 1 to 3.
    task.startTask();
    ASSERT_TRUE(pumpUntil([&] { return ran == 3; }));

    task.stopTask();
    // Both flags must be reset before the next send, or the new item would end at once and the
    // pair behind it could run before the clear.
    release = false;
    started = false;
    task.sendTask([&] { started = true; while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1)); }, nullptr);
    task.sendTask([&] { ++ran; }, nullptr);
    while (!started) std::this_thread::yield();
    // The blocked item is already running and adds nothing to ran, so only the queued pair could
    // raise it above 3.
    task.clearTask();
    release = true;
    pumpFor(0.05);
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(task.pendingTaskCount(), 0u);
}

TEST(MultiThreadTask, CompletionsOfADestroyedTaskAreSkipped) {
    int completed = 0;
    {
        MultiThreadTask task;
        std::atomic<bool> worked{false};
        task.sendTask([&] { worked = true; }, [&] { ++completed; });
        while (!worked) std::this_thread::yield();
        // The work is done by now, but no frame has turned, so its completion is still waiting
        // when the task is destroyed at the end of this block.
        task.stopTask();
    }
    pumpFor(0.05);
    EXPECT_EQ(completed, 0);
}

TEST(MultiThreadTask, AWorkItemMayQueueMoreWork) {
    MultiThreadTask task;
    std::vector<int> order;
    std::mutex m;
    int done = 0;
    task.sendTask(
        [&] {
            // Sent from the worker thread itself, so the queue must not be locked while work runs.
            // With one worker the new item starts only after this one returns, hence the order 1,
            // 2.
            task.sendTask([&] { std::lock_guard<std::mutex> l(m); order.push_back(2); }, [&] { ++done; });
            std::lock_guard<std::mutex> l(m);
            order.push_back(1);
        },
        [&] { ++done; });
    ASSERT_TRUE(pumpUntil([&] { return done == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}
