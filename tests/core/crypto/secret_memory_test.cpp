// Wiping, constant-time comparison and little-endian integers: the byte helpers every layer above uses.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/crypto/little_endian.hpp"
#include "core/crypto/secret_memory.hpp"

namespace velmo::crypto {
namespace {

TEST(SecretMemory, WipeZeroesEveryByteAndOnlyThose) {
    std::array<Byte, 8> bytes{1, 2, 3, 4, 5, 6, 7, 8};
    // Wipes bytes 2 to 5 and must leave the two bytes on each side untouched.
    wipe(bytes.data() + 2, 4);
    EXPECT_EQ(bytes, (std::array<Byte, 8>{1, 2, 0, 0, 0, 0, 7, 8}));
    // A null pointer with length zero must not touch memory or fail.
    wipe(nullptr, 0);  // nothing to wipe is no fault
}

TEST(SecretMemory, WipeOnExitWipesTheBufferOnEveryExit) {
    std::string text = "mnemonic words";
    try {
        // The guard's destructor runs while the exception unwinds, so the string is zeroed even
        // though the block never ends normally; its length stays 14.
        const WipeOnExit guard(text);
        throw std::runtime_error("leaving early");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(text, std::string(14, '\0'));
    // With 0xffff elements, a wipe of one byte per element would leave 0xff00 or 0x00ff behind,
    // and the check would catch it.
    std::vector<std::uint16_t> wide{0xffff, 0xffff};
    { const WipeOnExit guard(wide); }
    EXPECT_EQ(wide, (std::vector<std::uint16_t>{0, 0}));  // every byte of every element
}

TEST(SecretMemory, ConstantTimeEqual) {
    struct Case {
        const char* name;
        Bytes a;
        Bytes b;
        bool equal;
    };
    const Case cases[] = {
        {"same", {1, 2, 3}, {1, 2, 3}, true},
        {"last-byte-differs", {1, 2, 3}, {1, 2, 4}, false},
        {"first-byte-differs", {0, 2, 3}, {1, 2, 3}, false},
        {"prefix-is-shorter", {1, 2}, {1, 2, 3}, false},
        {"both-empty", {}, {}, true},
        {"one-empty", {}, {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pair is tried both ways round, so the result must not depend on argument order.
        // Different lengths compare unequal even when one is a prefix of the other.
        EXPECT_EQ(constant_time_equal(c.a, c.b), c.equal);
        EXPECT_EQ(constant_time_equal(c.b, c.a), c.equal);
    }
}

TEST(LittleEndian, LowBytesFirst) {
    struct Case {
        const char* name;
        std::uint64_t value;
        std::size_t width;
        Bytes bytes;
    };
    const Case cases[] = {
        {"u32", 0x01020304, 4, {0x04, 0x03, 0x02, 0x01}},
        {"u64-max", UINT64_MAX, 8, Bytes(8, 0xff)},
        {"epoch", 1, 8, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"truncated-to-width", 0x1234, 1, {0x34}},
        {"no-bytes", 7, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A leading 0xaa shows that appending keeps existing content and adds exactly width bytes
        // after it.
        Bytes appended{0xaa};
        append_little_endian(appended, c.value, c.width);
        EXPECT_EQ(Bytes(appended.begin() + 1, appended.end()), c.bytes);
        // Nine bytes leave room for the widest case, eight, and the returned iterator must point
        // just past the last byte written.
        std::array<Byte, 9> stored{};
        EXPECT_EQ(store_little_endian(c.value, c.width, stored.begin()), stored.begin() + c.width);
        EXPECT_EQ(Bytes(stored.begin(), stored.begin() + c.width), c.bytes);
        // Width 8 gets the full mask because shifting a 64-bit value by 64 is undefined. Otherwise
        // the mask keeps the low width bytes: 0x1234 at width 1 reads back as 0x34, and width 0
        // reads back as 0.
        const std::uint64_t mask = c.width == 8 ? UINT64_MAX : (std::uint64_t{1} << (8 * c.width)) - 1;
        EXPECT_EQ(load_little_endian(c.bytes.data(), c.width), c.value & mask);
    }
}

}  // namespace
}  // namespace velmo::crypto
