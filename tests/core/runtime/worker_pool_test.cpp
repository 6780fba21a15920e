// The worker pool and the lazily made shared pool, including a failed first creation.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/panic.hpp"
#include "core/runtime/worker_pool.hpp"

namespace velmo::runtime {
namespace {

TEST(WorkerPool, RunsTasksAndReturnsTheirResults) {
    WorkerPool pool(4);
    std::vector<std::future<int>> results;
    for (int i = 0; i < 100; ++i) results.push_back(pool.submit([i] { return i * i; }));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)].get(), i * i);
}

TEST(WorkerPool, PassesATaskExceptionToItsFuture) {
    WorkerPool pool(1);
    auto result = pool.submit([]() -> int { throw std::runtime_error("task failed"); });
    EXPECT_THROW(result.get(), std::runtime_error);
    EXPECT_EQ(pool.submit([] { return 7; }).get(), 7);  // the worker survives
}

TEST(WorkerPool, ZeroThreadsMeansOne) {
    WorkerPool pool(0);
    EXPECT_EQ(pool.thread_count(), 1u);
}

TEST(WorkerPool, DestructionFinishesQueuedWork) {
    std::atomic<int> done{0};
    {
        WorkerPool pool(2);
        for (int i = 0; i < 50; ++i) (void)pool.submit([&done] { ++done; });
    }
    EXPECT_EQ(done.load(), 50);
}

TEST(WorkerPool, GrowsToRunAsManyBlockingTasksAtOnce) {
    WorkerPool pool(2);
    pool.grow_to(1);  // never shrinks
    EXPECT_EQ(pool.thread_count(), 2u);
    pool.grow_to(6);
    EXPECT_EQ(pool.thread_count(), 6u);
    // Six tasks that each wait for all six to have started: they finish only if they run at the same time. The wait
    // is bounded so that a pool that runs them a few at a time fails instead of hanging.
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    std::vector<std::future<bool>> tasks;
    for (int i = 0; i < 6; ++i) {
        tasks.push_back(pool.submit([&] {
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            return changed.wait_for(lock, std::chrono::seconds(30), [&] { return started == 6; });
        }));
    }
    for (auto& task : tasks) EXPECT_TRUE(task.get());
}

// One test owns the process-wide pool's whole life: a failed first creation, the retry, then reuse.
TEST(SharedRuntime, FailedCreationPanicsAndTheNextCallRetries) {
    ASSERT_FALSE(shared_runtime_made());
    fail_next_shared_runtime_creation("no threads left");
    try {
        (void)get_shared_runtime();
        FAIL() << "expected a panic";
    } catch (const velmo::Panic& panic) {
        EXPECT_EQ(std::string(panic.what()).rfind(std::string(SHARED_RUNTIME_FAILED) + "no threads left", 0), 0u)
            << panic.what();
    }
    EXPECT_FALSE(shared_runtime_made());

    WorkerPool& first = get_shared_runtime();
    EXPECT_TRUE(shared_runtime_made());
    EXPECT_GE(first.thread_count(), 1u);
    EXPECT_EQ(&get_shared_runtime(), &first);
    EXPECT_EQ(first.submit([] { return 42; }).get(), 42);
}

TEST(SharedRuntime, ConcurrentFirstUseGivesOnePool) {
    std::vector<std::future<WorkerPool*>> callers;
    for (int i = 0; i < 8; ++i) {
        callers.push_back(std::async(std::launch::async, [] { return &get_shared_runtime(); }));
    }
    WorkerPool* pool = callers[0].get();
    for (std::size_t i = 1; i < callers.size(); ++i) EXPECT_EQ(callers[i].get(), pool);
}

// A child made by fork() inherits the parent's pool but not its threads; work it submits must still run. The child
// reports by its exit status, and both sides bound their waits.
TEST(SharedRuntime, AForkedChildRunsItsWorkOnAPoolOfItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "this address sanitizer does not hold its allocator's locks across fork(): the child can inherit "
                    "one locked by a parent worker still freeing its last job, and its own threads then never start";
#endif
    WorkerPool& parent_pool = get_shared_runtime();
    ASSERT_EQ(parent_pool.submit([] { return 1; }).get(), 1);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool own = !shared_runtime_made() && &get_shared_runtime() != &parent_pool;
        auto result = get_shared_runtime().submit([] { return 42; });
        const bool ran = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready && result.get() == 42;
        _exit(own && ran ? 0 : 1);
    }
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the child did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(&get_shared_runtime(), &parent_pool);
}

}  // namespace
}  // namespace velmo::runtime
