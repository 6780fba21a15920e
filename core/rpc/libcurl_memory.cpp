#include "core/rpc/libcurl_memory.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace velmo::rpc::libcurl_memory {

namespace {

// Relaxed: each is a count or a flag that orders nothing else. An exchange reads them after libcurl has run on its
// own thread, and a failure on another thread at the same time only errs to the side of memory that ran out.
std::atomic<std::uint64_t> g_failed{0};
std::atomic<bool> g_in_use{false};  // libcurl has allocated through the functions below

// A request for no bytes may be answered with null without anything failing.
void note_allocation(bool failed) noexcept {
    if (!g_in_use.load(std::memory_order_relaxed)) g_in_use.store(true, std::memory_order_relaxed);
    if (failed) g_failed.fetch_add(1, std::memory_order_relaxed);
}

void* counted_malloc(std::size_t size) {
    void* memory = std::malloc(size);
    note_allocation(memory == nullptr && size != 0);
    return memory;
}

void* counted_calloc(std::size_t count, std::size_t size) {
    void* memory = std::calloc(count, size);
    note_allocation(memory == nullptr && count != 0 && size != 0);
    return memory;
}

void* counted_realloc(void* old, std::size_t size) {
    void* memory = std::realloc(old, size);
    note_allocation(memory == nullptr && size != 0);
    return memory;
}

char* counted_strdup(const char* text) {
    const std::size_t bytes = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(bytes));
    note_allocation(copy == nullptr);
    if (copy != nullptr) std::memcpy(copy, text, bytes);
    return copy;
}

void release(void* memory) { std::free(memory); }

}  // namespace

CURLcode initialise() {
    // Never cleaned up, as handles may live until the process ends.
    static const CURLcode code = curl_global_init_mem(CURL_GLOBAL_DEFAULT, &counted_malloc, &release,
                                                      &counted_realloc, &counted_strdup, &counted_calloc);
    return code;
}

std::optional<std::uint64_t> failed_allocations() noexcept {
    if (!g_in_use.load(std::memory_order_relaxed)) return std::nullopt;
    return g_failed.load(std::memory_order_relaxed);
}

}  // namespace velmo::rpc::libcurl_memory
