#include "core/runtime/worker_pool.hpp"

#include <atomic>
#include <optional>
#include <system_error>
#include <utility>

#include <pthread.h>

#include "core/panic.hpp"

namespace velmo::runtime {

WorkerPool::WorkerPool(std::size_t threads) {
    const std::size_t count = threads == 0 ? 1 : threads;
    m_workers.reserve(count);
    try {
        for (std::size_t i = 0; i < count; ++i) m_workers.emplace_back([this] { work(); });
    } catch (...) {
        stop_and_join();
        throw;
    }
}

WorkerPool::~WorkerPool() { stop_and_join(); }

std::size_t WorkerPool::thread_count() const {
    const std::lock_guard lock(m_workers_mutex);
    return m_workers.size();
}

void WorkerPool::grow_to(std::size_t threads) {
    const std::lock_guard lock(m_workers_mutex);
    if (m_workers.size() < threads) m_workers.reserve(threads);
    while (m_workers.size() < threads) m_workers.emplace_back([this] { work(); });
}

void WorkerPool::stop_and_join() noexcept {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    const std::lock_guard lock(m_workers_mutex);
    for (std::thread& worker : m_workers) {
        if (worker.joinable()) worker.join();
    }
}

void WorkerPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) return;  // stopping, and the queue is drained
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();  // a packaged task keeps its own exception
    }
}

namespace {
std::mutex g_creation_mutex;
// Never deleted: the pool lives until the process ends, as the interpreter may still run code at exit that
// reaches it. Only a fork() child lets go of it (below).
std::atomic<WorkerPool*> g_shared{nullptr};
std::optional<std::string> g_injected_failure;  // guarded by g_creation_mutex

// A fork() child has none of its parent's worker threads: the pool it inherits would queue work that nothing
// runs, and the caller waiting for it would wait for ever. The child forgets that pool without touching it (its
// threads and locks are the parent's), so that its first call makes one of its own.
void forget_pool_in_child() noexcept { g_shared.store(nullptr, std::memory_order_relaxed); }
}  // namespace

WorkerPool& get_shared_runtime() {
    if (WorkerPool* pool = g_shared.load(std::memory_order_acquire)) return *pool;
    // A mutex rather than std::call_once: a failed attempt must leave the slot open for the next call.
    std::lock_guard lock(g_creation_mutex);
    if (WorkerPool* pool = g_shared.load(std::memory_order_acquire)) return *pool;
    try {
        if (g_injected_failure) {
            const std::string text = *std::exchange(g_injected_failure, std::nullopt);
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), text);
        }
        static const int fork_hook = pthread_atfork(nullptr, nullptr, &forget_pool_in_child);
        if (fork_hook != 0) throw std::system_error(fork_hook, std::generic_category());
        auto* pool = new WorkerPool(std::thread::hardware_concurrency());
        g_shared.store(pool, std::memory_order_release);
        return *pool;
    } catch (const std::system_error& error) {
        throw velmo::Panic(SHARED_RUNTIME_FAILED + std::string(error.what()));
    }
}

bool shared_runtime_made() noexcept { return g_shared.load(std::memory_order_acquire) != nullptr; }

void fail_next_shared_runtime_creation(std::string system_error) {
    std::lock_guard lock(g_creation_mutex);
    g_injected_failure = std::move(system_error);
}

}  // namespace velmo::runtime
