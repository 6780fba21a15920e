// Message compilation: key merging and ordering, compiled instructions, and the exact message bytes.
#include <gtest/gtest.h>

#include <chrono>

#include "core/ledger/compiled_keys.hpp"
#include "core/ledger/message.hpp"
#include "panic_text.hpp"
#include "test_message_fixtures.hpp"

namespace velmo::ledger {
namespace {

using namespace testing;  // the shared keys, fixed fields and panic_text

// Fixes valid_from and the config hash prefix to the shared fixture values, so every serialization
// is byte-for-byte predictable. The 17 fixed bytes after the keys appear as FIXED_FIELDS_HEX in
// the expected hex.
Message compile(const std::vector<Instruction>& instructions, const std::optional<Pubkey>& payer) {
    return Message::new_with_valid_from(instructions, payer, VALID_FROM, CONFIG_HASH_PREFIX, true);
}

// 54 bytes = 3 header bytes + 1 key count + 32 payer bytes + 17 fixed bytes + 1 byte for zero
// instructions. The header says the payer is the only signer and no key is read-only.
TEST(Message, NoInstructionsIs54Bytes) {
    const Pubkey payer = key(0x0a);
    const Message message = compile({}, payer);
    EXPECT_EQ(message.header, (MessageHeader{1, 0, 0}));
    EXPECT_EQ(message.account_keys, std::vector<Pubkey>{payer});
    const crypto::Bytes bytes = message.serialize();
    ASSERT_EQ(bytes.size(), 54U);
    // The adjacent literals "010000" "01" join before the +, giving the header, then the key
    // count, the payer, the fixed fields and the instruction count of 0.
    EXPECT_EQ(crypto::hex_encode(bytes), "010000" "01" + hex(payer) + FIXED_FIELDS_HEX + "00");
}

// The keys are the payer, the writable recipient, and the zero key Pubkey() as program, which is
// the one read-only non-signer. After the fixed fields come: one instruction, program index 2, two
// account indexes 0 and 1, a data length of 0x0c = 12, then the 12 data bytes, the last eight
// being 5 as a little-endian u64.
TEST(Message, SystemTransfer) {
    const Pubkey payer = key(0x0a);
    const Pubkey recipient = key(0x0b);
    const Message message = compile({testing::transfer(payer, recipient, 5)}, payer);
    EXPECT_EQ(message.header, (MessageHeader{1, 0, 1}));
    EXPECT_EQ(message.account_keys, (std::vector<Pubkey>{payer, recipient, Pubkey()}));
    EXPECT_EQ(crypto::hex_encode(message.serialize()),
              "010001" "03" + hex(payer) + hex(recipient) + hex(Pubkey()) + FIXED_FIELDS_HEX +
                  "01" "02" "020001" "0c" "020000000500000000000000");
}

// Across the rows the header reads (signers, read-only signers, read-only non-signers). Keys come
// as payer first, then writable signers, read-only signers, writable non-signers and read-only
// non-signers, each group in ascending byte order. Flags for a key named in several metas are
// merged, so any writable or signer meta wins. A program id counts as a read-only non-signer
// unless a meta makes it writable.
TEST(Message, KeyOrdering) {
    const Pubkey program = key(0xEE);
    // Every row uses the same program and no data, so only the metas differ between rows.
    auto ix = [&](std::vector<AccountMeta> metas) { return Instruction{program, std::move(metas), {}}; };
    struct Case {
        const char* name;
        std::vector<Instruction> instructions;
        std::optional<Pubkey> payer;
        MessageHeader header;
        std::vector<Pubkey> keys;
    };
    // In the first row the payer goes first even though 0x10 sorts lower. With no payer (second
    // row), the lowest writable signer takes the first slot.
    const Case cases[] = {
        {"payer-first-though-another-signer-sorts-lower",
         {ix({AccountMeta::new_writable(key(0x10), true)})}, key(0x50), {2, 0, 1}, {key(0x50), key(0x10), program}},
        {"no-payer-lowest-writable-signer-first",
         {ix({AccountMeta::new_writable(key(0x30), true), AccountMeta::new_writable(key(0x20), true)})}, std::nullopt,
         {2, 0, 1}, {key(0x20), key(0x30), program}},
        {"four-groups-each-in-byte-order",
         {ix({AccountMeta::new_readonly(key(0x09), false), AccountMeta::new_writable(key(0x05), false),
              AccountMeta::new_readonly(key(0x08), true), AccountMeta::new_writable(key(0x01), false),
              AccountMeta::new_readonly(key(0x02), true), AccountMeta::new_writable(key(0x07), true)})},
         key(0x60), {4, 2, 2},
         {key(0x60), key(0x07), key(0x02), key(0x08), key(0x01), key(0x05), key(0x09), program}},
        {"readonly-signer-and-writable-non-signer-merge-to-writable-signer",
         {ix({AccountMeta::new_readonly(key(0x03), true)}), ix({AccountMeta::new_writable(key(0x03), false)})}, key(0x60),
         {2, 0, 1}, {key(0x60), key(0x03), program}},
        {"program-id-also-writable-meta-is-writable",
         {ix({AccountMeta::new_writable(program, false)})}, key(0x60), {1, 0, 0}, {key(0x60), program}},
        {"payer-named-readonly-stays-first-writable-signer",
         {ix({AccountMeta::new_readonly(key(0x60), false)})}, key(0x60), {1, 0, 1}, {key(0x60), program}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Message message = compile(c.instructions, c.payer);
        EXPECT_EQ(message.header, c.header);
        EXPECT_EQ(message.account_keys, c.keys);

        // The flat-meta entry point orders the same way (program ids as read-only non-signer metas).
        std::vector<AccountMeta> metas;
        for (const auto& instruction : c.instructions) {
            metas.insert(metas.end(), instruction.accounts.begin(), instruction.accounts.end());
            metas.push_back(AccountMeta::new_readonly(instruction.program_id, false));
        }
        const MessageComponents components = order_message_keys(c.payer, metas);
        EXPECT_EQ(components.header, c.header);
        EXPECT_EQ(components.account_keys, c.keys);
    }
}

// The keys come out as payer (0), then 0x01 (1, writable non-signer), then the two read-only
// non-signers in byte order: the zero key (2) before 0xEE (3). Naming 0x01 twice still yields the
// indexes {1, 1}: duplicates are merged in the key list but not in an instruction's account list.
TEST(Message, CompiledInstructionIndexes) {
    const Pubkey payer = key(0x60);
    const Pubkey program = key(0xEE);
    const Instruction twice{program, {AccountMeta::new_writable(key(0x01), false), AccountMeta::new_writable(key(0x01), false)}, {7}};
    // This instruction names the payer read-only. The payer still stays at index 0, and the zero
    // program id resolves to index 2.
    const Instruction other{Pubkey(), {AccountMeta::new_readonly(payer, false)}, {}};
    const Message message = compile({twice, other}, payer);
    EXPECT_EQ(message.account_keys, (std::vector<Pubkey>{payer, key(0x01), Pubkey(), program}));
    ASSERT_EQ(message.instructions.size(), 2U);
    EXPECT_EQ(message.instructions[0], (CompiledInstruction{3, {1, 1}, {7}}));
    EXPECT_EQ(message.instructions[1], (CompiledInstruction{2, {0}, {}}));
}

// Each row's data length is written in compact-u16 just before the data. It takes one byte up to
// 127, two bytes from 128, and three bytes from 16384 up to 65535.
TEST(Message, DataLengthPrefixes) {
    struct Case {
        std::size_t data_len;
        const char* prefix_hex;
    };
    for (const Case c : {Case{127, "7f"}, Case{128, "8001"}, Case{16384, "808001"}, Case{65535, "ffff03"}}) {
        SCOPED_TRACE(c.data_len);
        const Message message = compile({Instruction{Pubkey(), {}, crypto::Bytes(c.data_len, 0xAB)}}, key(0x0a));
        const crypto::Bytes bytes = message.serialize();
        // 3 header bytes, key count, 2 keys, 17 fixed bytes, instruction count, program index, account count.
        const std::size_t prefix_at = 3 + 1 + 64 + 17 + 1 + 1 + 1;
        const std::string prefix = c.prefix_hex;
        EXPECT_EQ(crypto::hex_encode(crypto::ByteView(bytes).subspan(prefix_at, prefix.size() / 2)), prefix);
        // The total size shows that the data bytes follow the prefix and end the message.
        EXPECT_EQ(bytes.size(), prefix_at + prefix.size() / 2 + c.data_len);
    }
}

// Compiling accepts 65536 data bytes, and only serialize panics, because that length needs more
// than 16 bits. The text matches the compact-u16 length check.
TEST(Message, OversizedSequenceIsBrokenInvariant) {
    const Message message = compile({Instruction{Pubkey(), {}, crypto::Bytes(65536, 0)}}, key(0x0a));
    EXPECT_EQ(panic_text([&] { (void)message.serialize(); }), "length larger than u16");
}

// Each case yields count + 2 keys: the payer, the metas, and the read-only zero-key system
// program. Key indexes, the signer count and the read-only counts must each fit in a byte, so 255
// is the most each count may reach and the highest index allowed.
TEST(Message, KeyCountLimits) {
    // Keys 0x0101.. upward: distinct and all above the system program's zero key.
    auto many = [](std::size_t count, bool is_signer, bool is_writable) {
        std::vector<AccountMeta> metas;
        for (std::size_t i = 0; i < count; ++i) {
            Pubkey::Array bytes{};
            // Byte 0 counts blocks of 256 starting at 1 and byte 1 the position within a block.
            // This keeps every generated key distinct and above the zero key.
            bytes[0] = static_cast<crypto::Byte>(1 + i / 256);
            bytes[1] = static_cast<crypto::Byte>(i % 256);
            metas.push_back({Pubkey(bytes), is_signer, is_writable});
        }
        return metas;
    };
    const Pubkey payer = key(0xFF);
    struct Case {
        const char* name;
        std::vector<AccountMeta> metas;  // on an instruction of the system program (one more read-only key)
        bool overflows;
    };
    // 254 signer metas plus the payer make 255 signers, which fit, while 255 make 256. 254
    // read-only non-signers plus the program make 255, while 255 make 256. Writable non-signers
    // raise no count, so only the last index matters: 254 of them give indexes 0..255, and 255
    // would need index 256.
    const Case cases[] = {
        {"255-signers", many(254, true, false), false},
        {"256-signers", many(255, true, false), true},
        {"255-readonly-non-signers", many(254, false, false), false},
        {"256-readonly-non-signers", many(255, false, false), true},
        {"256-keys-in-all", many(254, false, true), false},
        {"257-keys-in-all", many(255, false, true), true},  // signer and read-only counts fit; index 256 would not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Instruction instruction{Pubkey(), c.metas, {}};
        // Message compilation reports the overflow as a Panic with this text. The CompiledKeys
        // path reports it as a CompileError of kind AccountIndexOverflow. Both paths are checked
        // on every row.
        const std::string outcome = panic_text([&] { (void)compile({instruction}, payer); });
        EXPECT_EQ(outcome, c.overflows ? "overflow when compiling message keys" : "no panic");
        try {
            (void)CompiledKeys::compile(std::span(&instruction, 1), payer).try_into_message_components();
            EXPECT_FALSE(c.overflows);
        } catch (const CompileError& error) {
            EXPECT_TRUE(c.overflows);
            EXPECT_EQ(error.kind(), CompileError::Kind::AccountIndexOverflow);
        }
    }
}

// Bracketing the call between two clock readings in milliseconds since the epoch shows that
// valid_from takes the current time in those units, without pinning its exact value.
TEST(Message, NewUsesCurrentTime) {
    using namespace std::chrono;
    const auto now_ms = [] { return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(); };
    const auto before = now_ms();
    const Message message = Message::new_with_current_time({}, key(0x0a), CONFIG_HASH_PREFIX, false);
    const auto after = now_ms();
    EXPECT_GE(message.valid_from, before);
    EXPECT_LE(message.valid_from, after);
    EXPECT_FALSE(message.occ);
}

}  // namespace
}  // namespace velmo::ledger
