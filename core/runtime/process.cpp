#include "core/runtime/process.hpp"

#include <atomic>

#include <pthread.h>

namespace velmo::runtime {

namespace {

std::atomic<std::uint64_t> g_generation{0};

void enter_child() noexcept { g_generation.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

std::uint64_t process_generation() noexcept {
    // Registered before the first stamp is handed out: a fork() before it leaves nothing stamped behind. Should
    // registering fail (out of memory), forks go unseen; the stamps then behave as before there were any.
    static const bool registered = pthread_atfork(nullptr, nullptr, &enter_child) == 0;
    (void)registered;
    return g_generation.load(std::memory_order_relaxed);
}

}  // namespace velmo::runtime
