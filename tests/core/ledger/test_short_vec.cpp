// Compact-u16: the Part's table in both directions, and the refused encodings.
#include <gtest/gtest.h>

#include "core/crypto/hex.hpp"
#include "core/ledger/short_vec.hpp"

namespace velmo::ledger {
namespace {

TEST(ShortVec, PartTableBothWays) {
    struct Case {
        std::uint16_t value;
        const char* hex;
    };
    // Each byte carries 7 bits, low bits first, and its high bit is set when another byte follows.
    // For example, 300 = 2*128 + 44 gives 44|0x80 = ac and then 02. 65535 needs three bytes, and
    // the third holds only the top two bits.
    const Case cases[] = {
        {0, "00"},       {1, "01"},         {127, "7f"},       {128, "8001"},     {300, "ac02"},
        {16383, "ff7f"}, {16384, "808001"}, {32767, "ffff01"}, {32768, "808002"}, {65535, "ffff03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        crypto::Bytes out;
        encode_compact_u16(c.value, out);
        EXPECT_EQ(crypto::hex_encode(out), c.hex);
        // compact_u16_len must predict exactly how many bytes encode_compact_u16 appends, so
        // callers can size buffers ahead of time.
        EXPECT_EQ(compact_u16_len(c.value), out.size());
        crypto::Bytes with_trailer = out;
        with_trailer.push_back(0xFF);  // bytes after the value are not read
        // decode reports bytes_read so a caller can carry on after the value. The 0xFF trailer
        // would corrupt the value if it were read.
        const CompactU16 decoded = decode_compact_u16(with_trailer);
        EXPECT_EQ(decoded.value, c.value);
        EXPECT_EQ(decoded.bytes_read, out.size());
    }
}

TEST(ShortVec, LengthLimit) {
    // The maximum passes through unchanged as 65535. One more must throw SerializeError rather
    // than wrap around.
    EXPECT_EQ(checked_compact_u16_len(COMPACT_U16_MAX_LEN), 65535);
    try {
        (void)checked_compact_u16_len(COMPACT_U16_MAX_LEN + 1);
        FAIL();
    } catch (const SerializeError& error) {
        EXPECT_STREQ(error.what(), "length larger than u16");
    }
}

TEST(ShortVec, DecodeRefuses) {
    struct Case {
        const char* name;
        const char* hex;
        ShortVecDecodeError::Kind kind;
        const char* text;
    };
    // "8000" spends two bytes on 0 and "ff8000" spends three on 127, so both are refused as
    // non-strict forms. In "808004" the third byte 4 is shifted by 14, giving 4*16384 = 65536, one
    // past u16.
    const Case cases[] = {
        {"empty", "", ShortVecDecodeError::Kind::TooShort, "invalid length 0, expected more bytes"},
        {"ends-after-continuation", "80", ShortVecDecodeError::Kind::TooShort, "invalid length 1, expected more bytes"},
        {"alias-two-bytes", "8000", ShortVecDecodeError::Kind::Alias, "invalid value: alias encoding, expected strict form encoding"},
        {"alias-three-bytes", "ff8000", ShortVecDecodeError::Kind::Alias, "invalid value: alias encoding, expected strict form encoding"},
        {"byte-three-continues", "ffff83", ShortVecDecodeError::Kind::ByteThreeContinues,
         "invalid value: continue signal on byte-three, expected a terminal signal on or before byte-three"},
        {"overflow", "808004", ShortVecDecodeError::Kind::Overflow,
         "invalid value: integer `65536`, expected a value in the range [0, 65535]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)decode_compact_u16(crypto::hex_decode(c.hex));
            // ADD_FAILURE records the failure but lets the loop go on to the remaining rows.
            ADD_FAILURE() << "accepted";
        } catch (const ShortVecDecodeError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

}  // namespace
}  // namespace velmo::ledger
