// The builder's message bytes: the wire format's own byte examples, agreement with the ledger layer's Message,
// and the size limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error/velmo_error.hpp"
#include "core/ledger/message.hpp"
#include "core/transaction/builder.hpp"
#include "core/transaction/instruction.hpp"
#include "tests/core/transaction/test_support.hpp"

namespace velmo::transaction::test {
namespace {

using error::ErrorKind;
using error::VelmoError;
using instruction::AccountMeta;
using instruction::Instruction;

// The default key, placed after the payer and recipient in the expected transfer messages as the
// transfer's program id.
const ledger::Pubkey SYSTEM_PROGRAM{};

// Building must throw a VelmoError of kind Transaction with exactly this detail; any other
// exception type escapes and fails the test.
void expect_transaction_error(const TransactionBuilder& builder, const std::string& text) {
    try {
        (void)builder.build();
        ADD_FAILURE() << "no error";
    } catch (const VelmoError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Transaction);
        EXPECT_EQ(error.detail(), text);
    }
}

TEST(TransactionBuilderBytes, NoInstructions) {
    const ledger::Pubkey payer = key(0x42);
    TransactionBuilder builder(payer, -2, 0x1122334455667788ULL);
    builder.with_occ(true);
    // Three header bytes and a key count of 1, the payer, -2 as a little-endian i64 (0xFE then
    // seven 0xFF), the third constructor value as 8 little-endian bytes, the occ byte 1 and an
    // instruction count of 0: 4 + 32 + 8 + 8 + 2 = 54.
    const Bytes expected = concat({{0x01, 0x00, 0x00, 0x01}, key_bytes(payer),
                                   {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                   {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}, {0x01, 0x00}});
    EXPECT_EQ(expected.size(), 54U);
    EXPECT_EQ(builder.build(), expected);
}

TEST(TransactionBuilderBytes, TransferFromPayer) {
    // The payer's key sorts above the recipient's: it still comes first.
    const ledger::Pubkey payer = key(0xF0), recipient = key(0x10);
    TransactionBuilder builder(payer, 1000, 7);
    builder.add_transfer_instruction(payer, recipient, 5);
    // Header 1, 0, 1 counts one signer, no read-only signer and one read-only non-signer (the
    // program); occ is 0 by default; then one instruction names program index 2 and accounts 0 and
    // 1, with 12 data bytes: 2 as a u32 and the amount 5 as a u64, both little-endian.
    const Bytes expected = concat({{0x01, 0x00, 0x01, 0x03}, key_bytes(payer), key_bytes(recipient),
                                   key_bytes(SYSTEM_PROGRAM), le64(1000), le64(7), {0x00},
                                   {0x01, 0x02, 0x02, 0x00, 0x01, 0x0C, 0x02, 0x00, 0x00, 0x00},
                                   {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}});
    EXPECT_EQ(builder.build(), expected);
}

TEST(TransactionBuilderBytes, TransferFromAnotherSigner) {
    const ledger::Pubkey payer = key(0x50), from = key(0x60), recipient = key(0x05);
    TransactionBuilder builder(payer, 0, 0);
    builder.add_transfer_instruction(from, recipient, 9);
    const Bytes message = builder.build();
    // Payer and sender both sign; only the program is read-only and unsigned, out of four keys in
    // all.
    EXPECT_EQ(Bytes(message.begin(), message.begin() + 4), (Bytes{0x02, 0x00, 0x01, 0x04}));
    EXPECT_EQ(Bytes(message.begin() + 4, message.begin() + 4 + 128),
              concat({key_bytes(payer), key_bytes(from), key_bytes(recipient), key_bytes(SYSTEM_PROGRAM)}));
    // The 6 bytes before the 12 data bytes: one instruction, program index 3, two accounts at 1
    // and 2, and data length 12.
    EXPECT_EQ(Bytes(message.end() - 18, message.end() - 12), (Bytes{0x01, 0x03, 0x02, 0x01, 0x02, 0x0C}));
}

TEST(TransactionBuilderBytes, TransferInstructionLayout) {
    const Instruction transfer = transfer_instruction(key(1), key(2), 0);
    EXPECT_EQ(transfer.program_id.to_string(), "11111111111111111111111111111111");
    EXPECT_EQ(transfer.accounts, (std::vector<AccountMeta>{{key(1), true, true}, {key(2), false, true}}));
    // The data is 12 bytes: 2 as a little-endian u32, then the amount as a little-endian u64, as
    // the second call's reversed 0x01 to 0x08 bytes show.
    EXPECT_EQ(transfer.data, (Bytes{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(transfer_instruction(key(1), key(2), 0x0102030405060708ULL).data,
              (Bytes{0x02, 0, 0, 0, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
}

TEST(TransactionBuilderBytes, OrderOfAdditionChangesOnlyInstructionOrder) {
    const Instruction first{key(0x30), {{key(0x20), false, true}, {key(0x08), true, false}}, {0xAA}};
    const Instruction second{key(0x31), {{key(0x09), true, true}, {key(0x21), false, false}}, {0xBB}};
    TransactionBuilder forward(key(0x90), 0, 0), backward(key(0x90), 0, 0);
    forward.add_instruction(first).add_instruction(second);
    backward.add_instruction(second).add_instruction(first);
    const Bytes a = forward.build(), b = backward.build();
    // Header, key count and 7 keys, valid_from, prefix, occ: identical.
    const std::size_t keys_end = 3 + 1 + 7 * 32 + 17;
    ASSERT_GT(a.size(), keys_end);
    EXPECT_EQ(Bytes(a.begin(), a.begin() + keys_end), Bytes(b.begin(), b.begin() + keys_end));
    // Key order is payer, writable signers, read-only signers, writable others, read-only others:
    // key(0x90), key(0x09), key(0x08), key(0x20), key(0x21), key(0x30), key(0x31), so the header
    // reads 3 signers, 1 read-only signer and 3 read-only others.
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 3), (Bytes{0x03, 0x01, 0x03}));
    // The first instruction has program index 5 (key(0x30)), accounts 3 (key(0x20)) and 2
    // (key(0x08)), and one data byte 0xAA; the second uses 6, then 1 and 4.
    EXPECT_EQ(Bytes(a.begin() + keys_end, a.end()), (Bytes{0x02, 0x05, 0x02, 0x03, 0x02, 0x01, 0xAA,
                                                             0x06, 0x02, 0x01, 0x04, 0x01, 0xBB}));
    EXPECT_EQ(Bytes(b.begin() + keys_end, b.end()), (Bytes{0x02, 0x06, 0x02, 0x01, 0x04, 0x01, 0xBB,
                                                             0x05, 0x02, 0x03, 0x02, 0x01, 0xAA}));
}

TEST(TransactionBuilderBytes, PayerAndProgramFlags) {
    const ledger::Pubkey payer = key(0x80), program = key(0x01);
    TransactionBuilder builder(payer, 0, 0);
    // The payer named read-only stays first, signer and writable; the program named as a writable signer is one.
    builder.add_instruction({program, {{payer, false, false}, {program, true, true}}, {}});
    const Bytes message = builder.build();
    // Header 2, 0, 0 with two keys: the program signs, so it leaves the read-only unsigned group.
    EXPECT_EQ(Bytes(message.begin(), message.begin() + 4), (Bytes{0x02, 0x00, 0x00, 0x02}));
    EXPECT_EQ(Bytes(message.begin() + 4, message.begin() + 68), concat({key_bytes(payer), key_bytes(program)}));
    // One instruction, program index 1, accounts 0 and 1, and no data.
    EXPECT_EQ(Bytes(message.end() - 6, message.end()), (Bytes{0x01, 0x01, 0x02, 0x00, 0x01, 0x00}));
}

TEST(TransactionBuilderBytes, BuildIsRepeatableAndFollowsContent) {
    TransactionBuilder builder(key(3), 5, 6);
    const Bytes first = builder.build();
    // build leaves the builder unchanged, so it can be called again and later additions still
    // count.
    EXPECT_EQ(builder.build(), first);
    builder.add_transfer_instruction(key(3), key(4), 1);
    EXPECT_NE(builder.build(), first);
}

// The ledger layer's Message for the same payer and instructions writes the same bytes.
TEST(TransactionBuilderBytes, MatchesLedgerMessage) {
    const ledger::Pubkey payer = key(0x33);
    struct Case {
        const char* name;
        std::vector<Instruction> instructions;
    };
    const Case cases[] = {
        {"none", {}},
        {"transfer", {transfer_instruction(payer, key(0x10), 77)}},
        {"duplicate-keys-merged-flags",
         {{key(0x40), {{key(0x05), true, false}, {key(0x06), false, true}, {key(0x05), false, true}}, {1, 2, 3}},
          {key(0x41), {{key(0x06), true, false}, {key(0x40), false, true}, {payer, false, false}}, {}},
          {key(0x40), {{key(0x05), false, false}, {key(0x05), false, false}}, Bytes(200, 0x5A)}}},
        {"program-id-as-account", {{key(0x07), {{key(0x07), true, true}}, {9}}, {key(0x07), {}, {}}}},
        {"every-group",
         {{key(0xA0),
           {{key(0x90), true, true}, {key(0x10), true, false}, {key(0x20), false, true}, {key(0x30), false, false},
            {key(0x91), true, true}, {key(0x11), true, false}, {key(0x21), false, true}, {key(0x31), false, false}},
           Bytes(130, 1)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool occ : {false, true}) {
            // A negative valid_from and a value with its top bit set exercise both 8-byte fields,
            // and each case runs with occ off and on.
            TransactionBuilder builder(payer, -123456789, 0xFEDCBA9876543210ULL);
            builder.with_occ(occ);
            for (const auto& instruction : c.instructions) builder.add_instruction(instruction);
            const ledger::Message message = ledger::Message::new_with_valid_from(
                c.instructions, payer, -123456789, 0xFEDCBA9876543210ULL, occ);
            EXPECT_EQ(builder.build(), message.serialize());
        }
    }
}

TEST(TransactionBuilderBytes, CompactLengths) {
    struct Case {
        const char* name;
        std::size_t data_size;
        Bytes prefix;
    };
    // Lengths go out 7 bits at a time, low group first, with the top bit marking that more follow:
    // 128 is 0x80 0x01, 16384 is 0x80 0x80 0x01, and 32767 takes three bytes ending in 0x01.
    const Case cases[] = {
        {"127", 127, {0x7F}},
        {"128", 128, {0x80, 0x01}},
        {"16383", 16383, {0xFF, 0x7F}},
        {"16384", 16384, {0x80, 0x80, 0x01}},
        {"32767", 32767, {0xFF, 0xFF, 0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransactionBuilder builder(key(1), 0, 0);
        builder.add_instruction({key(2), {}, Bytes(c.data_size, 0xEE)});
        const Bytes message = builder.build();
        // The data is the message's last field, so its length prefix sits just before the final
        // data_size bytes.
        const std::size_t prefix_at = message.size() - c.data_size - c.prefix.size();
        EXPECT_EQ(Bytes(message.begin() + static_cast<std::ptrdiff_t>(prefix_at),
                        message.end() - static_cast<std::ptrdiff_t>(c.data_size)),
                  c.prefix);
    }
}

TEST(TransactionBuilderBytes, RefusesOversizedSequences) {
    const std::string too_large = "Array too large (max 32767 items)";
    const ledger::Pubkey payer = key(1), program = key(2);

    TransactionBuilder data(payer, 0, 0);
    // 32768 is one past the cap named in the message.
    data.add_instruction({program, {}, Bytes(32768, 0)});
    expect_transaction_error(data, too_large);

    TransactionBuilder indexes(payer, 0, 0);
    // Every meta names one key, so the key list stays small and only the 32768 account indexes
    // pass the limit.
    indexes.add_instruction({program, std::vector<AccountMeta>(32768, AccountMeta{key(3), false, true}), {}});
    expect_transaction_error(indexes, too_large);

    TransactionBuilder most_indexes(payer, 0, 0);
    most_indexes.add_instruction({program, std::vector<AccountMeta>(32767, AccountMeta{key(3), false, true}), {}});
    EXPECT_NO_THROW((void)most_indexes.build());

    TransactionBuilder instructions(payer, 0, 0);
    // 32768 empty instructions overflow the instruction count while each instruction stays tiny.
    for (int i = 0; i < 32768; ++i) instructions.add_instruction({program, {}, {}});
    expect_transaction_error(instructions, too_large);
}

TEST(TransactionBuilderBytes, RefusesKeysBeyondOneByteCounts) {
    const std::string too_large = "Account key list too large (max 255 signer keys and 256 keys in all)";
    struct Case {
        const char* name;
        int extra_keys;
        bool extra_keys_sign;
        bool program_signs;
        bool accepted;
        Bytes header;
    };
    // Keys: the payer (a signer), the extra keys, and the program id.
    const Case cases[] = {
        {"255-signers-256-keys", 254, true, false, true, {0xFF, 0x00, 0x01}},
        {"256-signers", 254, true, true, false, {}},
        {"256-keys", 254, false, false, true, {0x01, 0x00, 0x01}},
        {"257-keys", 255, false, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys are the payer, the extras and the program: 255 signers and 256 keys pass with
        // header 0xFF, 0, 1; a signing program makes 256 signers, and 255 non-signing extras make
        // 257 keys, and both of these are refused.
        const ledger::Pubkey payer = key(0x00, 0x01), program = key(0xFF, 0xFF);
        std::vector<AccountMeta> metas;
        for (int i = 0; i < c.extra_keys; ++i) {
            metas.push_back({key(static_cast<Byte>(i), 0x02), c.extra_keys_sign, true});
        }
        if (c.program_signs) metas.push_back({program, true, false});
        TransactionBuilder builder(payer, 0, 0);
        builder.add_instruction({program, metas, {}});
        if (c.accepted) {
            const Bytes message = builder.build();
            EXPECT_EQ(Bytes(message.begin(), message.begin() + 3), c.header);
        } else {
            expect_transaction_error(builder, too_large);
            EXPECT_NE(too_large.find("too large"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace velmo::transaction::test
