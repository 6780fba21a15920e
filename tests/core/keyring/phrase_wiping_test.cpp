// A keyring's phrase leaves no copy in freed memory: while the watch is on, every block handed back to the heap
// is searched for the phrase first. (This test program's operator new and delete go through malloc and free.)
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "core/keyring/file_provider.hpp"
#include "core/keyring/keyring.hpp"
#include "tests/core/keyring/test_support.hpp"

namespace {

std::atomic<bool> g_watching{false};
std::atomic<int> g_blocks_holding_phrase{0};
constexpr std::string_view WATCHED = velmo::keyring::test::ZERO_PHRASE;

void inspect_freed(void* block) noexcept {
    if (block == nullptr || !g_watching.load()) return;
    const auto* bytes = static_cast<const char*>(block);
    const std::string_view content(bytes, ::malloc_usable_size(block));
    if (content.find(WATCHED) != std::string_view::npos) ++g_blocks_holding_phrase;
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    inspect_freed(block);
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
// The nothrow forms too (std::stable_sort takes its buffer so), so that every block these deletes free came from
// malloc: a block of the runtime's own allocator freed here is a mismatch that AddressSanitizer stops at.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void* block, const std::nothrow_t&) noexcept { operator delete(block); }

namespace velmo::keyring::test {
namespace {

/// How many freed blocks held the phrase while `action` ran.
int blocks_holding_phrase_freed_by(const auto& action) {
    g_blocks_holding_phrase = 0;
    g_watching = true;
    action();
    g_watching = false;
    return g_blocks_holding_phrase.load();
}

TEST(PhraseWiping, DroppedOrOverwrittenKeyringsLeaveNoCopy) {
    auto keyring = std::make_unique<Keyring>("k", key_of(1), WATCHED, std::nullopt);
    auto copy = std::make_unique<Keyring>(*keyring);
    EXPECT_EQ(blocks_holding_phrase_freed_by([&] { *copy = Keyring("other", key_of(2), std::nullopt, std::nullopt); }),
              0);
    EXPECT_EQ(blocks_holding_phrase_freed_by([&] { keyring.reset(); }), 0);
}

TEST(PhraseWiping, ALoadedKeyringLeavesNoCopy) {
    const ScratchDir dir;
    FileKeyringProvider provider(dir.path());
    (void)provider.recover_from_mnemonic("k", WATCHED, "pw");
    // Reading the file, parsing it and building the keyring, then dropping it.
    EXPECT_EQ(blocks_holding_phrase_freed_by([&] { (void)provider.load("k", "pw"); }), 0);
}

}  // namespace
}  // namespace velmo::keyring::test
