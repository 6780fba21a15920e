#include "core/program/chunk_batch.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>

namespace velmo::program {

namespace {

/// What the waits of one batch and its join share. It outlives the join when waits are still ending.
class BatchJoin {
public:
    explicit BatchJoin(std::size_t waits) : m_pending(waits) {}

    std::stop_token stop_token() const noexcept { return m_stop.get_token(); }

    /// Called once by every wait as it ends: with its failure, or null.
    void finish(std::exception_ptr failure) {
        {
            const std::lock_guard lock(m_mutex);
            --m_pending;
            if (failure && !m_failure) m_failure = std::move(failure);
        }
        m_changed.notify_all();
    }

    /// Blocks until every wait has succeeded, or rethrows the first failure.
    void join() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_pending == 0 || m_failure; });
        if (m_failure) std::rethrow_exception(m_failure);
    }

    /// Stops the waits still running. Safe to call at any time, more than once.
    void stop() noexcept { m_stop.request_stop(); }

private:
    std::stop_source m_stop;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_pending;
    std::exception_ptr m_failure;
};

/// Stops the batch's waits when the join ends, whichever way: a failure, or an exception while the waits were
/// being handed to the pool.
class StopOnExit {
public:
    explicit StopOnExit(BatchJoin& join) noexcept : m_join(join) {}
    StopOnExit(const StopOnExit&) = delete;
    StopOnExit& operator=(const StopOnExit&) = delete;
    ~StopOnExit() { m_join.stop(); }

private:
    BatchJoin& m_join;
};

}  // namespace

void confirm_chunk_batch(const std::shared_ptr<rpc::HttpRpcClient>& client, std::span<const ledger::Signature> batch,
                         std::uint64_t first_chunk_index, const WaitSettings& settings,
                         const std::shared_ptr<runtime::Clock>& clock, runtime::WorkerPool& pool) {
    const auto join = std::make_shared<BatchJoin>(batch.size());
    const StopOnExit stop_on_exit(*join);
    for (std::size_t j = 0; j < batch.size(); ++j) {
        // Each wait holds copies of everything it reads, so that nothing of the deployment need outlive the join.
        (void)pool.submit([join, client, clock, signature = batch[j], chunk_index = first_chunk_index + j,
                           settings] {
            std::exception_ptr failure;
            try {
                (void)wait_for_chunk_processed(*client, signature, chunk_index, settings, *clock, join->stop_token());
            } catch (...) {
                failure = std::current_exception();
            }
            join->finish(std::move(failure));
        });
    }
    join->join();
}

}  // namespace velmo::program
