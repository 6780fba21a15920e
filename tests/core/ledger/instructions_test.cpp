// System and loader instruction builders: program ids, account metas and data bytes.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/crypto/hex.hpp"
#include "core/ledger/instruction.hpp"
#include "core/ledger/loader_instruction.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/system_instruction.hpp"
#include "test_message_fixtures.hpp"

namespace {

using velmo::crypto::Bytes;
using velmo::crypto::hex_decode;
using velmo::ledger::AccountMeta;
using velmo::ledger::Instruction;
using velmo::ledger::Pubkey;
namespace rex = velmo::ledger::rex_wasm_v1_loader;
namespace system_program = velmo::ledger::system_program;
using velmo::ledger::risc_v_loader::RiscVLoaderInstruction;
using velmo::ledger::testing::key;

// Three distinct fixture keys. The create-account case expects C's 32 bytes to appear as 32 bytes
// of 0xc3 in the data.
const Pubkey A = key(0xa1);
const Pubkey B = key(0xb2);
const Pubkey C = key(0xc3);

// Builds an AccountMeta with the fields in the order key, signer, writable, which is how every
// expected account list below reads.
AccountMeta meta(const Pubkey& k, bool is_signer, bool is_writable) { return {k, is_signer, is_writable}; }

// One program id with its expected text form and its raw bytes in hex.
struct IdCase {
    std::string_view name;
    Pubkey id;
    std::string_view text;
    std::string_view hex;
};

// Checks each id in both directions: parsing the text gives the constant, and printing the
// constant gives the text. It also checks the constant's raw bytes.
TEST(ProgramIdTest, TextsAndBytesAgree) {
    // The system id is 32 zero bytes, and its text is 32 '1' characters.
    const IdCase cases[] = {
        {"system", system_program::ID, "11111111111111111111111111111111",
         "0000000000000000000000000000000000000000000000000000000000000000"},
        {"rex-wasm-v1", rex::ID, "RexWasmV1Loader1111111111111111111111111111",
         "0650db8c952133a86adbc7b8064c27efe2f8460ed7b6587a57abd9e1b0000000"},
        {"risc-v", velmo::ledger::risc_v_loader::ID, "RiscVLoader11111111111111111111111111111111",
         "065548f1ba78cb527f00e2b3e71aea5f324acaa5e7bb7aaf18881a8b00000000"},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pubkey::from_str(c.text), c.id);
        EXPECT_EQ(c.id.to_string(), c.text);
        const Bytes expected = hex_decode(c.hex);
        // Copies bytes() into a Bytes vector, so the comparison is with the vector that hex_decode
        // returns.
        EXPECT_EQ(Bytes(c.id.bytes().begin(), c.id.bytes().end()), expected);
    }
}

// Pairs an already built Instruction with its expected program id, accounts and data, written as
// hex.
struct BuilderCase {
    std::string_view name;
    Instruction built;
    Pubkey program_id;
    std::vector<AccountMeta> accounts;
    std::string_view data_hex;
};

// Compares the three parts separately, so a failure shows which one is wrong.
void expect_instruction(const BuilderCase& c) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.built.program_id, c.program_id);
    // The vector comparison checks the order of the accounts and each account's signer and
    // writable flags.
    EXPECT_EQ(c.built.accounts, c.accounts);
    EXPECT_EQ(c.built.data, hex_decode(c.data_hex));
}

TEST(SystemInstructionTest, Layouts) {
    // Data starts with a 4-byte little-endian tag: 2 for transfer and 0 for create-account. The
    // 8-byte amounts follow. 1000000000 is 0x3b9aca00, which gives the bytes 00 ca 9a 3b 00 00 00
    // 00. create_account writes its third and fourth arguments as 8-byte little-endian values, for
    // example 0x0102030405060708 as 0807060504030201. The owner's 32 bytes come last. A transfer
    // makes only the first account a signer, while create-account makes both accounts sign.
    const BuilderCase cases[] = {
        {"transfer-one-vmo", system_program::instruction::transfer(A, B, 1000000000), system_program::ID,
         {meta(A, true, true), meta(B, false, true)}, "0200000000ca9a3b00000000"},
        {"transfer-max", system_program::instruction::transfer(A, B, UINT64_MAX), system_program::ID,
         {meta(A, true, true), meta(B, false, true)}, "02000000ffffffffffffffff"},
        {"create-account", system_program::instruction::create_account(A, B, 5, 0, C), system_program::ID,
         {meta(A, true, true), meta(B, true, true)},
         "00000000" "0500000000000000" "0000000000000000"
         "c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3"},
        {"create-account-space", system_program::instruction::create_account(A, B, 0x0102030405060708, 0x3700, rex::ID),
         system_program::ID, {meta(A, true, true), meta(B, true, true)},
         "00000000" "0807060504030201" "0037000000000000"
         "0650db8c952133a86adbc7b8064c27efe2f8460ed7b6587a57abd9e1b0000000"},
    };
    for (const BuilderCase& c : cases) expect_instruction(c);
}

// Both loaders build the same instructions, each under its own id.
struct LoaderSet {
    // Function pointers let the free functions of one loader and the static members of the other
    // share one table. Each builder must match these signatures exactly.
    std::string_view name;
    Pubkey id;
    // create_buffer returns a list of instructions rather than a single one.
    std::vector<Instruction> (*create_buffer)(const Pubkey&, const Pubkey&, std::uint64_t, const Pubkey&,
                                              std::uint32_t, const Pubkey&);
    Instruction (*set_program_length)(const Pubkey&, const Pubkey&, std::uint32_t, const Pubkey&);
    Instruction (*write)(const Pubkey&, const Pubkey&, std::uint32_t, velmo::crypto::ByteView);
    Instruction (*deploy)(const Pubkey&, const Pubkey&);
    Instruction (*retract)(const Pubkey&, const Pubkey&);
};

// Both entries are run through the same layout cases, and only l.id differs in the expected
// values.
const LoaderSet LOADERS[] = {
    {"rex-wasm-v1", rex::ID, rex::instruction::create_buffer, rex::instruction::set_program_length,
     rex::instruction::write, rex::instruction::deploy, rex::instruction::retract},
    {"risc-v", velmo::ledger::risc_v_loader::ID, RiscVLoaderInstruction::create_buffer,
     RiscVLoaderInstruction::set_program_length, RiscVLoaderInstruction::write, RiscVLoaderInstruction::deploy,
     RiscVLoaderInstruction::retract},
};

// In the expected layouts, the buffer is writable and not a signer, and the authority signs and is
// read-only. set_program_length adds a third, writable account. Its data is tag 2 followed by 3700
// as a 4-byte little-endian value: 0x0e74, giving 74 0e 00 00. write is tag 0, then the offset as
// 4 bytes, then the length as 8 bytes, then the bytes themselves. An empty write ends after a zero
// length. deploy is tag 3, and retract is tag 4.
TEST(LoaderInstructionTest, Layouts) {
    const Bytes three = {0xaa, 0xbb, 0xcc};
    for (const LoaderSet& l : LOADERS) {
        SCOPED_TRACE(l.name);
        const std::vector<AccountMeta> buffer_authority = {meta(A, false, true), meta(B, true, false)};
        const BuilderCase cases[] = {
            {"set-program-length-3700", l.set_program_length(A, B, 3700, C), l.id,
             {meta(A, false, true), meta(B, true, false), meta(C, false, true)}, "02000000740e0000"},
            {"write-three-bytes", l.write(A, B, 0, three), l.id, buffer_authority,
             "00000000" "00000000" "0300000000000000" "aabbcc"},
            {"write-offset-empty", l.write(A, B, 0x01020304, {}), l.id, buffer_authority,
             "00000000" "04030201" "0000000000000000"},
            {"deploy", l.deploy(A, B), l.id, buffer_authority, "03000000"},
            {"retract", l.retract(A, B), l.id, buffer_authority, "04000000"},
        };
        for (const BuilderCase& c : cases) expect_instruction(c);
    }
}

// create_buffer must return exactly two instructions, in this order. The first is a system
// create-account with a fourth argument of 0 and the loader's id as owner. The second is
// set_program_length on the new buffer. The arguments 42, A, 3700 and C are passed through to
// those two builders.
TEST(LoaderInstructionTest, CreateBufferCreatesTheAccountFirst) {
    for (const LoaderSet& l : LOADERS) {
        SCOPED_TRACE(l.name);
        const Pubkey payer = key(0x01);
        const Pubkey buffer = key(0x02);
        const std::vector<Instruction> built = l.create_buffer(payer, buffer, 42, A, 3700, C);
        // ASSERT stops the test here so that the indexing of built[0] and built[1] below never
        // goes out of range.
        ASSERT_EQ(built.size(), 2U);
        EXPECT_EQ(built[0], system_program::instruction::create_account(payer, buffer, 42, 0, l.id));
        EXPECT_EQ(built[1], l.set_program_length(buffer, A, 3700, C));
    }
}

}  // namespace
