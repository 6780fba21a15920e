#include "core/runtime/worker_pool.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include "core/panic.hpp"
#include "core/runtime/process.hpp"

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

/// The shared pool and the process whose threads serve it. A child made by fork() inherits the pool but none of
/// its threads: work queued there would never run, and a batch joined on it would wait for ever.
struct SharedPool {
    WorkerPool pool;
    std::uint64_t owner;  // process_generation() of the process that made it
};

std::mutex g_creation_mutex;
// Never reset and never deleted: the pool lives until the process ends, as the interpreter may still run
// code at exit that reaches it. A forked child leaves its parent's pool untouched (its queue's lock may have been
// held at the fork) and makes its own.
std::atomic<SharedPool*> g_shared{nullptr};
std::optional<std::string> g_injected_failure;  // guarded by g_creation_mutex

/// The shared pool when this process made it.
WorkerPool* own_pool(std::uint64_t process) noexcept {
    SharedPool* shared = g_shared.load(std::memory_order_acquire);
    return shared != nullptr && shared->owner == process ? &shared->pool : nullptr;
}

}  // namespace

WorkerPool& get_shared_runtime() {
    const std::uint64_t process = process_generation();
    if (WorkerPool* pool = own_pool(process)) return *pool;
    // A mutex rather than std::call_once: a failed attempt must leave the slot open for the next call.
    std::lock_guard lock(g_creation_mutex);
    if (WorkerPool* pool = own_pool(process)) return *pool;
    try {
        if (g_injected_failure) {
            const std::string text = *std::exchange(g_injected_failure, std::nullopt);
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), text);
        }
        auto* shared = new SharedPool{WorkerPool(std::thread::hardware_concurrency()), process};
        g_shared.store(shared, std::memory_order_release);
        return shared->pool;
    } catch (const std::system_error& error) {
        throw velmo::Panic(SHARED_RUNTIME_FAILED + std::string(error.what()));
    }
}

bool shared_runtime_made() noexcept { return own_pool(process_generation()) != nullptr; }

void fail_next_shared_runtime_creation(std::string system_error) {
    std::lock_guard lock(g_creation_mutex);
    g_injected_failure = std::move(system_error);
}

}  // namespace velmo::runtime
