#pragma once
// Watching a thread's allocations: how many it makes, and memory that runs out at a chosen allocation. Replaces the
// program's operator new and delete (through malloc and free), so it is included by exactly one source file of a
// test program, and no other file of that program may replace them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <optional>
#include <utility>

namespace velmo::test {

/// While it lives, counts the allocations that its thread makes through operator new; with `fail_from`, the
/// allocation of that index (the first is 0) and every later one throw std::bad_alloc (or give null, the nothrow
/// forms), as when the address space is used up.
class AllocationWatch {
public:
    explicit AllocationWatch(std::optional<std::size_t> fail_from = std::nullopt) noexcept
        : m_fail_from(fail_from), m_outer(current()) {
        current() = this;
    }
    ~AllocationWatch() { current() = m_outer; }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    /// The allocations asked for so far, failed ones included.
    std::size_t count() const noexcept { return m_count; }

    /// Counts one allocation of this thread; false when it is to fail.
    static bool allow_next() noexcept {
        AllocationWatch* watch = current();
        if (watch == nullptr) return true;
        const std::size_t index = watch->m_count++;
        return !watch->m_fail_from || index < *watch->m_fail_from;
    }

private:
    static AllocationWatch*& current() noexcept {
        thread_local AllocationWatch* watch = nullptr;
        return watch;
    }

    std::optional<std::size_t> m_fail_from;
    std::size_t m_count = 0;
    AllocationWatch* m_outer;
};

/// Runs `run(prepare())` once to count its allocations, then once for each of them with memory running out from
/// that allocation on: every such run must end in std::bad_alloc, and none may end the process. `prepare` makes the
/// run's input while memory lasts.
template <class Prepare, class Run>
void expect_bad_alloc_from_every_allocation(Prepare prepare, Run run) {
    std::size_t needed = 0;
    {
        auto input = prepare();
        const AllocationWatch watch;
        run(std::move(input));
        needed = watch.count();
    }
    ASSERT_GT(needed, 0u);
    for (std::size_t fail_from = 0; fail_from < needed; ++fail_from) {
        auto input = prepare();
        bool threw_bad_alloc = false;
        {
            const AllocationWatch watch(fail_from);
            try {
                run(std::move(input));
            } catch (const std::bad_alloc&) {
                threw_bad_alloc = true;
            }
        }
        EXPECT_TRUE(threw_bad_alloc) << "allocation " << fail_from;
    }
}

}  // namespace velmo::test

// None inlined: where the compiler sees a malloc meet a delete, it warns of a mismatch that is none here.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (velmo::test::AllocationWatch::allow_next()) {
        if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return velmo::test::AllocationWatch::allow_next() ? std::malloc(size == 0 ? 1 : size) : nullptr;
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
