// Compact-u16: the published table of lengths and their prefixes, and the largest length it can count.
#include <gtest/gtest.h>

#include "core/crypto/hex.hpp"
#include "core/ledger/short_vec.hpp"

namespace velmo::ledger {
namespace {

// Each byte carries 7 bits, lowest first, with the top bit set while more bytes follow. For
// example, 300 = 2 * 128 + 44 gives 44 | 0x80 = 0xac, then 0x02. 65535 needs three bytes, ending
// in 0x03.
TEST(ShortVec, EncodesTheTable) {
    struct Case {
        std::uint16_t value;
        const char* hex;
    };
    const Case cases[] = {
        {0, "00"},       {1, "01"},         {127, "7f"},       {128, "8001"},     {300, "ac02"},
        {16383, "ff7f"}, {16384, "808001"}, {32767, "ffff01"}, {32768, "808002"}, {65535, "ffff03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        crypto::Bytes out = {0xEE};  // appends after what is already there
        encode_compact_u16(c.value, out);
        EXPECT_EQ(crypto::hex_encode(out), std::string("ee") + c.hex);
        // compact_u16_len must equal the number of bytes actually appended.
        EXPECT_EQ(compact_u16_len(c.value), out.size() - 1);
    }
}

// checked_compact_u16_len returns the length when it fits in 16 bits and otherwise throws
// SerializeError. The outcome column holds either the returned number or the error text, and each
// branch compares against it.
TEST(ShortVec, LengthLimit) {
    struct Case {
        const char* name;
        std::size_t length;
        const char* outcome;
    };
    const Case cases[] = {
        {"empty", 0, "0"},
        {"largest", 65535, "65535"},
        {"one-too-many", 65536, "length larger than u16"},
        {"far-too-many", std::size_t{1} << 40, "length larger than u16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(std::to_string(checked_compact_u16_len(c.length)), c.outcome);
        } catch (const SerializeError& error) {
            EXPECT_STREQ(error.what(), c.outcome);
        }
    }
}

}  // namespace
}  // namespace velmo::ledger
