#pragma once
// The borrow state of one object: free, shared by N borrows, or exclusively borrowed. A method that only
// reads its object takes a shared borrow, one that changes it an exclusive borrow; a guard releases the
// borrow on every exit. Calls run under the interpreter lock, so a refusal only happens on re-entry (an
// argument that is the object itself, a conversion that calls back into Python).
#include <atomic>

namespace velmo::pyapi {

inline constexpr const char* ALREADY_MUTABLY_BORROWED = "Already mutably borrowed";
inline constexpr const char* ALREADY_BORROWED = "Already borrowed";

class BorrowFlag {
public:
    /// False while the object is exclusively borrowed.
    [[nodiscard]] bool try_share() noexcept {
        int state = m_state.load(std::memory_order_relaxed);
        do {
            if (state == EXCLUSIVE) return false;
        } while (!m_state.compare_exchange_weak(state, state + 1, std::memory_order_acquire));
        return true;
    }
    void end_share() noexcept { m_state.fetch_sub(1, std::memory_order_release); }

    /// False unless the object is free.
    [[nodiscard]] bool try_exclusive() noexcept {
        int expected = 0;
        return m_state.compare_exchange_strong(expected, EXCLUSIVE, std::memory_order_acquire);
    }
    void end_exclusive() noexcept { m_state.store(0, std::memory_order_release); }

private:
    static constexpr int EXCLUSIVE = -1;
    std::atomic<int> m_state{0};
};

}  // namespace velmo::pyapi
