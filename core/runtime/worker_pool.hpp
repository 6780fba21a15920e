#pragma once
// The process-wide worker pool on which operations that fan out run side by side (the deployment's batch of
// confirmation waits). It is made by the first blocking call that needs it, never at import, and lives until
// the process ends. Worker threads never enter Python.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace velmo::runtime {

inline constexpr const char* SHARED_RUNTIME_FAILED = "Failed to create the shared runtime: ";

class WorkerPool {
public:
    /// Starts `threads` workers (at least one). Throws std::system_error when a thread cannot be started;
    /// the workers already started are stopped and joined first.
    explicit WorkerPool(std::size_t threads);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    /// Finishes the queued work, then joins the workers.
    ~WorkerPool();

    std::size_t thread_count() const;

    /// Starts workers until there are at least `threads` (a pool never shrinks): for callers that run that many
    /// blocking tasks at once. Throws std::system_error when a thread cannot be started; the workers started
    /// before it stay.
    void grow_to(std::size_t threads);

    /// Runs `task` on a worker; the future gives its result or rethrows what it threw.
    template <class Task>
    std::future<std::invoke_result_t<Task>> submit(Task task) {
        using Result = std::invoke_result_t<Task>;
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = packaged->get_future();
        enqueue([packaged] { (*packaged)(); });
        return result;
    }

private:
    void enqueue(std::function<void()> job);
    void work();
    void stop_and_join() noexcept;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    mutable std::mutex m_workers_mutex;  // the workers themselves never touch m_workers
    std::vector<std::thread> m_workers;
};

/// The shared pool (`SHARED_RUNTIME`), made on the first call with one worker per processor core. If it
/// cannot be made, throws velmo::Panic with SHARED_RUNTIME_FAILED and the system's error, and the next call
/// tries again. Several threads calling first together get the one pool. A child made by fork() gets a pool of
/// its own on its first call, as its parent's workers did not come along.
WorkerPool& get_shared_runtime();

/// True once this process has made the shared pool.
bool shared_runtime_made() noexcept;

/// For tests: the next attempt to make the shared pool fails as if the system refused a thread, with
/// `system_error` as the system's error text.
void fail_next_shared_runtime_creation(std::string system_error);

}  // namespace velmo::runtime
