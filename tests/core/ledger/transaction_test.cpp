// Transactions: signing with one or two key pairs, the exact wire bytes, and the refusals.
#include <gtest/gtest.h>

#include "core/ledger/keypair.hpp"
#include "core/ledger/short_vec.hpp"
#include "core/ledger/transaction.hpp"
#include "panic_text.hpp"
#include "test_message_fixtures.hpp"

namespace velmo::ledger {
namespace {

using namespace testing;  // the shared keys, fixed fields and panic_text

// RFC 8032 tests 1 and 2 as key pairs, so that signed bytes are fixed. Their public keys begin d7 and 3d.
const Keypair RFC_1 = Keypair::from_bytes(crypto::hex_decode(
    "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"
    "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"));
// Both pairs are built during static initialization through from_bytes, so a mismatched half would
// throw while the program starts, before any test runs.
const Keypair RFC_2 = Keypair::from_bytes(crypto::hex_decode(
    "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb"
    "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"));

// Whole signed transactions: the message laid out by hand from the wire table, the signatures computed with
// PyNaCl over those message bytes.
TEST(Transaction, SignedBytes) {
    // p is the payer's key and n the new account's key, as hex. The expected message strings are
    // assembled from them.
    const std::string p = hex(RFC_1.pubkey());
    const std::string n = hex(RFC_2.pubkey());
    // The system program's create_account (5 kelvins, space 0, owner 0c..0c), written out by hand.
    const Instruction create_account{
        Pubkey(),
        {AccountMeta::new_writable(RFC_1.pubkey(), true), AccountMeta::new_writable(RFC_2.pubkey(), true)},
        crypto::hex_decode("00000000" "0500000000000000" "0000000000000000" + hex(key(0x0c)))};
    struct Case {
        const char* name;
        std::vector<Instruction> instructions;
        std::vector<std::reference_wrapper<const Keypair>> signers;
        std::string message_hex;
        std::vector<const char*> signatures;  // in slot order
        std::size_t total_bytes;
    };
    // In the transfer row, header 010001 counts one signer and one trailing read-only key, the
    // program. Three keys follow, then one instruction: program index 02, accounts 00 01, and 0c =
    // 12 data bytes, where tag 2 is followed by 1000000000 = 0x3b9aca00 little-endian.
    const Case cases[] = {
        {"no-instructions-119-bytes", {}, {RFC_1}, "010000" "01" + p + FIXED_FIELDS_HEX + "00",
         {"bae843b7623581d33726511ace4071fe4f427b3946f263061e62f8720ceee7b1"
          "067dfae6303c36a7d90fb16d2483454c933ee14ece8965bf4bc7f7536009630a"},
         119},
        {"system-transfer", {transfer(RFC_1.pubkey(), key(0x0b), 1000000000)}, {RFC_1},
         "010001" "03" + p + hex(key(0x0b)) + hex(Pubkey()) + FIXED_FIELDS_HEX + "01" "02" "020001" "0c"
             "0200000000ca9a3b00000000",
         {"855adb8a95cc0657d5c1191f1c2777539d7618d076be9c5829b2a2304ad2ad47"
          "129d35b5d358fb80710c852238b1320f8dcf0ca52c5e205ea1ecbc416747d10e"},
         200},
        // The set names the new account first; the payer's slot comes first although its key sorts higher.
        {"two-signers-in-key-position-order", {create_account}, {RFC_2, RFC_1},
         "020001" "03" + p + n + hex(Pubkey()) + FIXED_FIELDS_HEX + "01" "02" "020001" "34"
             "00000000" "0500000000000000" "0000000000000000" + hex(key(0x0c)),
         {"06b6864e10f9ed50938bb358fff64d4673004ff8cbf3588e9c37d80fac19fc56"
          "bf3b1764589c249f738713011fa045bfeecc3cb6f5c4d3f64e515f9a8b22330c",
          "530753df523dfaa11e673a9284cd87e54e626e382acc69aa38c05b4edaa43fa3"
          "1150e9974a3072ca9da6bfe2cf98f07c91fcba54cd27374379491eab4e1ec004"},
         304},
    };
    // Message sizes: 135 bytes for the transfer, giving 1 + 64 + 135 = 200. For create_account, 3
    // + 1 + 96 + 17 + 1 + 1 + 1 + 2 + 1 + 52 = 175 bytes (0x34 = 52 data bytes), giving 1 + 128 +
    // 175 = 304.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The payer is always RFC_1, and the signer set changes per row. occ is true here, which
        // puts the final 01 of the fixed fields into every expected message.
        const Transaction transaction = Transaction::new_signed_with_payer(
            c.instructions, RFC_1.pubkey(), Signers(c.signers), VALID_FROM, CONFIG_HASH_PREFIX, true);
        EXPECT_EQ(crypto::hex_encode(transaction.message_data()), c.message_hex);
        // A count below 128 is its own one-byte compact-u16.
        std::string expected = crypto::hex_encode(crypto::Bytes{static_cast<crypto::Byte>(c.signatures.size())});
        // The wire form is the signature count, the signatures in slot order, then the message
        // bytes unchanged.
        for (const char* signature : c.signatures) expected += signature;
        expected += c.message_hex;
        const crypto::Bytes bytes = serialize_transaction_bytes(transaction);
        EXPECT_EQ(crypto::hex_encode(bytes), expected);
        EXPECT_EQ(bytes.size(), c.total_bytes);
        // Capacity equal to size means the serializer computed the full length first and reserved
        // it in one allocation.
        EXPECT_EQ(bytes.capacity(), bytes.size());  // sized once, never grown
    }
}

TEST(Transaction, SigningRefusals) {
    const Keypair payer = Keypair::generate();
    const Keypair stranger = Keypair::generate();
    const Keypair cosigner = Keypair::generate();
    const std::vector<Instruction> needs_cosigner = {testing::transfer(cosigner.pubkey(), key(0x01), 1)};
    struct Case {
        const char* name;
        std::vector<Instruction> instructions;
        std::vector<std::reference_wrapper<const Keypair>> signers;
        const char* text;
    };
    // Both refusals happen inside new_signed_with_payer. The mismatch is caught while matching
    // keys to slots, and the shortage is caught when a required slot stays empty.
    const Case cases[] = {
        {"signer-not-in-message", {}, {payer, stranger}, "Transaction::sign failed with error KeypairPubkeyMismatch"},
        {"slot-left-unsigned", needs_cosigner, {payer}, "Transaction::sign failed with error NotEnoughSigners"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panic_text([&] {
                      (void)Transaction::new_signed_with_payer(c.instructions, payer.pubkey(), Signers(c.signers), VALID_FROM,
                                                               CONFIG_HASH_PREFIX, false);
                  }),
                  c.text);
    }
}

TEST(Transaction, UnsignedSlotsAndPositions) {
    const std::vector<Instruction> instructions = {testing::transfer(key(0x20), key(0x01), 1)};
    Transaction transaction = Transaction::new_unsigned(Message::new_with_valid_from(instructions, key(0x30), VALID_FROM, 0, false));
    // Two signers (payer key(0x30) and source key(0x20)) give two default signatures, so is_signed
    // must be false.
    EXPECT_EQ(transaction.signatures, std::vector<Signature>(2));
    EXPECT_FALSE(transaction.is_signed());
    const std::vector<Pubkey> asked = {key(0x20), key(0x01), key(0x30)};
    EXPECT_EQ(transaction.get_signing_keypair_positions(asked),
              (std::vector<std::optional<std::size_t>>{1, std::nullopt, 0}));

    transaction.message.account_keys.resize(1);  // fewer keys than required signatures
    try {
        (void)transaction.get_signing_keypair_positions(asked);
        FAIL();
    } catch (const SignerError& error) {
        // Cutting account_keys below num_required_signatures makes the position lookup throw, and
        // debug() names the wrapped transaction error.
        EXPECT_EQ(error.debug(), "TransactionError(InvalidAccountIndex)");
    }
}

TEST(Transaction, SerializeRefusesOversizedSequence) {
    const Keypair payer = Keypair::generate();
    const std::vector<Instruction> instructions = {Instruction{Pubkey(), {}, {1}}};
    Transaction transaction =
        Transaction::new_unsigned(Message::new_with_valid_from(instructions, payer.pubkey(), VALID_FROM, 0, false));
    // A data length of 65536 does not fit compact-u16, so serialization refuses it with
    // SerializeError.
    transaction.message.instructions[0].data.assign(65536, 0);
    try {
        (void)serialize_transaction_bytes(transaction);
        FAIL();
    } catch (const SerializeError& error) {
        EXPECT_STREQ(error.what(), "length larger than u16");
    }
    transaction.message.instructions[0].data.assign(65535, 0);
    // At exactly 65535 the length takes its longest form, three bytes (ffff03). The rest is 1 + 64
    // signature part, 3 + 1 + 64 + 17 header, key count, keys and fixed fields, and 1 + 1 + 1 for
    // the instruction count, program index and empty account list.
    EXPECT_EQ(serialize_transaction_bytes(transaction).size(), 1 + 64 + 3 + 1 + 64 + 17 + 1 + 1 + 1 + 3 + 65535);
}

}  // namespace
}  // namespace velmo::ledger
