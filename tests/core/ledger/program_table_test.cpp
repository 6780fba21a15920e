// The multi-program payload: the builder's bytes and the parser's refusals of short or hostile payloads.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

#include "core/crypto/hex.hpp"
#include "core/ledger/program_table.hpp"
#include "panic_text.hpp"

namespace {

using velmo::crypto::ByteView;
using velmo::crypto::Bytes;
using velmo::crypto::hex_decode;
namespace state = velmo::ledger::rex_wasm_v1_loader::state;
using velmo::ledger::testing::panic_text;

// BLAKE3 digests computed with the PyPI `blake3` package.
constexpr std::string_view BLAKE3_00_TO_09 = "87fcf07cac5be3c91735b34e535c67286e4e7a63bf152d95f2cf4cd1a244758b";
constexpr std::string_view BLAKE3_EMPTY = "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262";
constexpr std::string_view BLAKE3_AABBCC = "d5f1c831db4153ae65d0bd3edf6b88eb8f5c9985e35d5192e371f5b469eeb4c4";

// Decodes each hex part and appends them in order, so an expected payload can be written one field
// at a time.
Bytes concat(std::initializer_list<std::string_view> hex_parts) {
    Bytes out;
    for (const std::string_view part : hex_parts) {
        const Bytes bytes = hex_decode(part);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// Copies the decoded bytes into the front of a Blake3Digest, turning the hex constants into the
// digests expected in parsed entries.
velmo::crypto::Blake3Digest digest(std::string_view hex) {
    const Bytes bytes = hex_decode(hex);
    velmo::crypto::Blake3Digest out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// The layout is a u32 count, then one 40-byte entry per program (u32 offset, u32 length, 32-byte
// BLAKE3 digest), then the program bytes, with integers little-endian. Here the offset is 0x2c =
// 44 = 4 + 40, the length is 10, and the total is 44 + 10 = 54.
TEST(ProgramTableTest, SingleProgramPayload) {
    const Bytes program = hex_decode("00010203040506070809");
    const Bytes payload = state::create_single_program_payload(program);
    EXPECT_EQ(payload, concat({"01000000", "2c000000", "0a000000", BLAKE3_00_TO_09, "00010203040506070809"}));
    EXPECT_EQ(payload.size(), 54U);
}

TEST(ProgramTableTest, MultiProgramPayloads) {
    struct Case {
        std::string_view name;
        std::vector<Bytes> programs;
        Bytes expected;
    };
    // With two entries the table takes 4 + 2 * 40 = 84 = 0x54 bytes. The first program starts
    // there and the second 3 bytes later at 0x57, keeping the given order. An empty program still
    // gets an entry, with the digest of empty input, and adds no bytes.
    const Case cases[] = {
        {"empty-list", {}, hex_decode("00000000")},
        {"two-programs",
         {hex_decode("aabbcc"), hex_decode("00010203040506070809")},
         concat({"02000000", "54000000", "03000000", BLAKE3_AABBCC, "57000000", "0a000000", BLAKE3_00_TO_09, "aabbcc",
                 "00010203040506070809"})},
        {"empty-program", {Bytes{}}, concat({"01000000", "2c000000", "00000000", BLAKE3_EMPTY})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ByteView> views(c.programs.begin(), c.programs.end());
        EXPECT_EQ(state::create_multi_program_payload(views), c.expected);
    }
}

// Parsing returns nullopt when the input lacks the 4-byte count or the 4 + 40 * count bytes of
// entries. It reads neither the program bytes nor anything after the table, so the 84-byte prefix
// parses like the full payload and trailing bytes are ignored.
TEST(ProgramTableTest, ParsesTheTable) {
    struct Case {
        std::string_view name;
        Bytes input;
        std::optional<state::ProgramTable> expected;
    };
    const Bytes two = concat({"02000000", "54000000", "03000000", BLAKE3_AABBCC, "57000000", "0a000000",
                              BLAKE3_00_TO_09, "aabbcc", "00010203040506070809"});
    const state::ProgramTable two_entries{
        2, {{0x54, 3, digest(BLAKE3_AABBCC)}, {0x57, 10, digest(BLAKE3_00_TO_09)}}};
    const Case cases[] = {
        {"empty", {}, std::nullopt},
        {"three-bytes", hex_decode("000000"), std::nullopt},
        {"count-zero", hex_decode("00000000"), state::ProgramTable{0, {}}},
        {"count-zero-with-trailing", hex_decode("00000000ffffffff"), state::ProgramTable{0, {}}},
        {"count-two-in-60-bytes", Bytes(two.begin(), two.begin() + 60), std::nullopt},
        {"count-two-exact-table", Bytes(two.begin(), two.begin() + 84), two_entries},
        {"count-two-full", two, two_entries},
        // Offsets and lengths are the caller's to check: ones pointing past the end still parse.
        {"entry-past-end", concat({"01000000", "ffffffff", "ffffffff", BLAKE3_EMPTY}),
         state::ProgramTable{1, {{0xffffffff, 0xffffffff, digest(BLAKE3_EMPTY)}}}},
        // 40 x 0x9999999a wraps 32-bit arithmetic to 16: the 20 bytes present must not admit reading that many
        // entries. The largest count needs some 160 GiB.
        {"count-wrapping-32-bits", concat({"9a999999", "00000000000000000000000000000000"}), std::nullopt},
        {"max-count", concat({"ffffffff", "00000000"}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(state::parse_program_table(c.input), c.expected);
    }
}

// 65 * 64 MiB = 4160 MiB, past the 4096 MiB (2^32 bytes) that the u32 offsets and lengths can
// reach, so building must panic.
TEST(ProgramTableTest, RefusesPayloadsPastTheU32Fields) {
    // 65 views of one 64 MiB buffer describe more than 4 GiB without allocating it.
    constexpr std::size_t MEBIBYTE = 1024 * 1024;
    const Bytes chunk(64 * MEBIBYTE);
    // All 65 views point into the one buffer, so only 64 MiB is ever allocated.
    const std::vector<ByteView> programs(65, ByteView(chunk));
    EXPECT_EQ(panic_text([&] { (void)state::create_multi_program_payload(programs); }),
              "program table payload exceeds 4294967295 bytes");
}

// Parsing the single-program payload must give back offset 44, length 10 and the digest the
// builder wrote.
TEST(ProgramTableTest, ParseReadsWhatTheBuilderWrites) {
    const Bytes program = hex_decode("00010203040506070809");
    const auto table = state::parse_program_table(state::create_single_program_payload(program));
    const state::ProgramTable expected{1, {{44, 10, digest(BLAKE3_00_TO_09)}}};
    EXPECT_EQ(table, expected);
}

}  // namespace
