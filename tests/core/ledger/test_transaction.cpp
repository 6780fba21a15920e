// Transactions: signing with one or two key pairs, the exact wire bytes, and the refusals.
#include <gtest/gtest.h>

#include "core/ledger/keypair.hpp"
#include "core/ledger/short_vec.hpp"
#include "core/ledger/transaction.hpp"
#include "core/panic.hpp"
#include "test_message_fixtures.hpp"

namespace velmo::ledger {
namespace {

using testing::CONFIG_HASH_PREFIX;
using testing::FIXED_FIELDS_HEX;
using testing::hex;
using testing::key;
using testing::VALID_FROM;

// Returns the Panic's message, or "no panic" if the action returns normally, so a missing panic
// shows up as a text mismatch. Exceptions of other types are not caught and pass through.
std::string panic_text(const std::function<void()>& action) {
    try {
        action();
    } catch (const Panic& panic) {
        return panic.what();
    }
    return "no panic";
}

TEST(Transaction, NoInstructionsIs119Bytes) {
    const Keypair payer = Keypair::generate();
    const Transaction transaction =
        Transaction::new_signed_with_payer({}, payer.pubkey(), Signers{payer}, VALID_FROM, CONFIG_HASH_PREFIX, true);
    EXPECT_EQ(transaction.message.valid_from, VALID_FROM);
    EXPECT_TRUE(transaction.is_signed());
    const crypto::Bytes message_bytes = transaction.message_data();
    // The header's first byte is the required-signature count (1), and its other two bytes are
    // zero here. Then come the key count 01, the payer's key, the 17 fixed bytes, and 00 for no
    // instructions.
    EXPECT_EQ(crypto::hex_encode(message_bytes), "010000" "01" + hex(payer.pubkey()) + FIXED_FIELDS_HEX + "00");

    const crypto::Bytes bytes = serialize_transaction_bytes(transaction);
    // 119 = 1 signature count + 64 signature + 3 header + 1 key count + 32 key + 17 fixed + 1
    // instruction count.
    ASSERT_EQ(bytes.size(), 119U);
    EXPECT_EQ(bytes.capacity(), bytes.size());  // sized once, never grown
    EXPECT_EQ(bytes[0], 0x01);
    // The only signature sits at bytes 1 to 64, right after the one-byte count.
    const Signature signature(std::span<const crypto::Byte, SIGNATURE_BYTES>(bytes.data() + 1, SIGNATURE_BYTES));
    EXPECT_EQ(signature, payer.try_sign_message(message_bytes));
    EXPECT_TRUE(signature.verify(payer.pubkey(), message_bytes));
    // The message begins at offset 65, after the count and the single signature.
    EXPECT_TRUE(std::equal(bytes.begin() + 65, bytes.end(), message_bytes.begin(), message_bytes.end()));
}

TEST(Transaction, TwoSignersFillSlotsByKeyPosition) {
    const Keypair payer = Keypair::generate();
    const Keypair buffer = Keypair::generate();
    // transfer marks its source account as a signer, so the buffer's key becomes a second required
    // signer next to the payer.
    const std::vector<Instruction> instructions = {testing::transfer(buffer.pubkey(), key(0x01), 1)};
    // The set lists the buffer first; the slots follow the message's signer keys, payer first.
    const Transaction transaction = Transaction::new_signed_with_payer(instructions, payer.pubkey(), Signers{buffer, payer},
                                                                       VALID_FROM, CONFIG_HASH_PREFIX, false);
    EXPECT_EQ(transaction.message.header.num_required_signatures, 2);
    const crypto::Bytes message_bytes = transaction.message_data();
    ASSERT_EQ(transaction.signatures.size(), 2U);
    EXPECT_EQ(transaction.signatures[0], payer.try_sign_message(message_bytes));
    // Slot i holds the signature for the message's i-th signer key, whatever order the set gave.
    EXPECT_EQ(transaction.signatures[1], buffer.try_sign_message(message_bytes));

    const crypto::Bytes bytes = serialize_transaction_bytes(transaction);
    EXPECT_EQ(bytes[0], 0x02);
    // The count stays one byte because 2 is below 128.
    EXPECT_EQ(bytes.size(), 1 + 2 * SIGNATURE_BYTES + message_bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin() + 1, bytes.begin() + 65, transaction.signatures[0].bytes().begin()));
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
    // A stranger whose key is not among the message's signer keys gives KeypairPubkeyMismatch. A
    // required signer with no key pair in the set gives NotEnoughSigners. Both surface as a Panic
    // whose text ends in the error's debug form.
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
    // new_unsigned gives one default signature per required signer: key(0x30) as payer and
    // key(0x20) as transfer source make two.
    EXPECT_EQ(transaction.signatures, std::vector<Signature>(2));
    EXPECT_FALSE(transaction.is_signed());
    const std::vector<Pubkey> asked = {key(0x20), key(0x01), key(0x30)};
    // Positions are indexes among the signer keys: the payer key(0x30) is 0 and key(0x20) is 1.
    // key(0x01) is in the message but not a signer, so it gets nullopt.
    EXPECT_EQ(transaction.get_signing_keypair_positions(asked),
              (std::vector<std::optional<std::size_t>>{1, std::nullopt, 0}));

    transaction.message.account_keys.resize(1);  // fewer keys than required signatures
    try {
        (void)transaction.get_signing_keypair_positions(asked);
        FAIL();
    } catch (const SignerError& error) {
        // The shortage is reported as a SignerError that wraps TransactionError's
        // InvalidAccountIndex.
        EXPECT_EQ(error.debug(), "TransactionError(InvalidAccountIndex)");
    }
}

TEST(Transaction, SerializeRefusesOversizedSequence) {
    const Keypair payer = Keypair::generate();
    const std::vector<Instruction> instructions = {Instruction{Pubkey(), {}, {1}}};
    Transaction transaction =
        Transaction::new_unsigned(Message::new_with_valid_from(instructions, payer.pubkey(), VALID_FROM, 0, false));
    // 65536 bytes need a length past u16, so serialization must throw rather than write a
    // truncated length.
    transaction.message.instructions[0].data.assign(65536, 0);
    try {
        (void)serialize_transaction_bytes(transaction);
        FAIL();
    } catch (const SerializeError& error) {
        EXPECT_STREQ(error.what(), "length larger than u16");
    }
    transaction.message.instructions[0].data.assign(65535, 0);
    // 1 count + 64 signature + 3 header + 1 key count + 64 for payer and program keys + 17 fixed +
    // 1 instruction count + 1 program index + 1 empty account list + 3 for the length 65535
    // (ffff03) + the data.
    EXPECT_EQ(serialize_transaction_bytes(transaction).size(), 1 + 64 + 3 + 1 + 64 + 17 + 1 + 1 + 1 + 3 + 65535);
}

}  // namespace
}  // namespace velmo::ledger
