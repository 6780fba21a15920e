// Signing with a keyring and the transaction framing. Expected signatures come from libsodium directly.
#include <gtest/gtest.h>

#include <sodium.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/error/velmo_error.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/keypair.hpp"
#include "core/ledger/signer.hpp"
#include "core/ledger/transaction.hpp"
#include "core/transaction/builder.hpp"
#include "tests/core/transaction/test_support.hpp"

namespace velmo::transaction::test {
namespace {

using error::ErrorKind;
using error::VelmoError;

using Seed = std::array<Byte, crypto_sign_SEEDBYTES>;

// Builds a libsodium seed with every byte equal to `fill`. Seeds 1 and 2 rebuild the keyring's two
// pairs, so expected keys and signatures come from libsodium directly.
Seed seed(Byte fill) {
    Seed bytes{};
    bytes.fill(fill);
    return bytes;
}

struct SodiumPair {
    std::array<Byte, crypto_sign_PUBLICKEYBYTES> public_key{};
    std::array<Byte, crypto_sign_SECRETKEYBYTES> secret_key{};
};

// Derives the pair with crypto_sign_seed_keypair. EXPECT_EQ only records a failure and does not
// abort, so a failed derivation still returns the zero-filled arrays.
SodiumPair sodium_pair(const Seed& seed_bytes) {
    SodiumPair pair;
    EXPECT_EQ(crypto_sign_seed_keypair(pair.public_key.data(), pair.secret_key.data(), seed_bytes.data()), 0);
    return pair;
}

// Computes a detached signature of crypto_sign_BYTES (64) bytes over `message` with the seed's
// secret key. It serves as the independent expectation for what the builder signs.
Bytes sodium_signature(const Bytes& message, const Seed& seed_bytes) {
    const SodiumPair pair = sodium_pair(seed_bytes);
    Bytes signature(crypto_sign_BYTES);
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), pair.secret_key.data());
    return signature;
}

// Gives the public half of the same seed's pair, so a builder's payer can match the key the
// keyring signs with.
ledger::Pubkey pubkey_of(const Seed& seed_bytes) {
    const SodiumPair pair = sodium_pair(seed_bytes);
    return ledger::Pubkey(pair.public_key);
}

// A keyring holding pairs 0 and 1, made from seeds 0x01.. and 0x02...
keyring::Keyring two_pair_keyring() {
    keyring::Keyring ring("test", ledger::Keypair::from_seed(seed(1)), std::nullopt, std::nullopt);
    ring.add_keypair(keyring::DerivedKeypair(1, ledger::Keypair::from_seed(seed(2)), std::nullopt));
    return ring;
}

// Passes only if `operation` throws VelmoError with exactly this kind and detail text. A normal
// return is recorded as a failure, and exceptions of other types leave the test.
template <class Operation>
void expect_error(Operation operation, ErrorKind kind, const std::string& text) {
    try {
        (void)operation();
        ADD_FAILURE() << "no error";
    } catch (const VelmoError& error) {
        EXPECT_EQ(error.kind(), kind);
        EXPECT_EQ(error.detail(), text);
    }
}

class TransactionBuilderSigning : public ::testing::Test {
protected:
    // Every libsodium call in the helpers needs a successful sodium_init first. A non-negative
    // result also accepts 1, which sodium_init returns when libsodium is already initialised.
    static void SetUpTestSuite() { ASSERT_GE(sodium_init(), 0); }
};

TEST_F(TransactionBuilderSigning, EmptyMessageSignedByActivePair) {
    const keyring::Keyring ring = two_pair_keyring();
    const TransactionBuilder builder(pubkey_of(seed(1)), 1700000000000, 42);
    const Bytes message = builder.build();
    // A builder with no instructions still yields a 54-byte message.
    ASSERT_EQ(message.size(), 54U);
    const Bytes signed_bytes = builder.sign(ring);
    // The signed framing is a one-byte signature count (0x01), then the 64-byte signature, then
    // the message unchanged.
    EXPECT_EQ(signed_bytes, concat({{0x01}, sodium_signature(message, seed(1)), message}));
    // 1 count byte + 64 signature bytes + 54 message bytes = 119.
    EXPECT_EQ(signed_bytes.size(), 119U);
}

TEST_F(TransactionBuilderSigning, ChoosesTheKeyPair) {
    const keyring::Keyring ring = two_pair_keyring();
    TransactionBuilder builder(pubkey_of(seed(1)), 5, 6);
    builder.add_transfer_instruction(pubkey_of(seed(2)), key(0x10), 1000);
    const Bytes message = builder.build();
    const Bytes by_pair_0 = concat({{0x01}, sodium_signature(message, seed(1)), message});
    const Bytes by_pair_1 = concat({{0x01}, sodium_signature(message, seed(2)), message});

    // With no account index set, sign uses pair 0. sign_with_keypair picks its pair per call
    // without changing the builder's index.
    EXPECT_EQ(builder.sign(ring), by_pair_0);
    EXPECT_EQ(builder.sign_with_keypair(ring, 1), by_pair_1);
    // After the index is set to 1, plain sign switches to pair 1. The explicit calls on the
    // following lines still select pair 0.
    builder.with_account_index(1);
    EXPECT_EQ(builder.sign(ring), by_pair_1);
    EXPECT_EQ(builder.sign_with_keypair(ring, 0), by_pair_0);
    EXPECT_EQ(builder.sign_with_account(ring, 0), by_pair_0);
    // Signing changes nothing: the message is the same afterwards.
    EXPECT_EQ(builder.build(), message);
}

TEST_F(TransactionBuilderSigning, RefusesMissingKeyPairs) {
    const keyring::Keyring ring = two_pair_keyring();
    struct Case {
        const char* name;
        std::uint64_t account_index;
        std::string text;
    };
    // An index past 32 bits is refused as missing, never truncated to the pair at its low 32 bits.
    const Case cases[] = {
        {"missing", 5, "Keypair index 5 not found"},
        {"two-to-the-32", 1ULL << 32, "Keypair index 4294967296 not found"},
        {"aliases-pair-1-if-truncated", (1ULL << 32) + 1, "Keypair index 4294967297 not found"},
        {"max", UINT64_MAX, "Keypair index 18446744073709551615 not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh builder per case keeps one case's index from leaking into the next.
        TransactionBuilder builder(key(9), 0, 0);
        builder.with_account_index(c.account_index);
        // The refusal is a Keyring error whose text carries the full 64-bit index in decimal.
        expect_error([&] { return builder.sign(ring); }, ErrorKind::Keyring, c.text);
    }
    const TransactionBuilder builder(key(9), 0, 0);
    expect_error([&] { return builder.sign_with_keypair(ring, 7); }, ErrorKind::Keyring, "Keypair index 7 not found");
    // Pair 1 exists, so this empty message signs to the same 119 bytes even though the payer
    // key(9) is not that pair's key.
    EXPECT_EQ(builder.sign_with_keypair(ring, 1).size(), 119U);
}

TEST_F(TransactionBuilderSigning, BuildErrorsComeBeforeSigning) {
    const keyring::Keyring ring = two_pair_keyring();
    TransactionBuilder builder(key(9), 0, 0);
    // A data array of 32768 bytes is one past the 32767 limit that the error names.
    builder.add_instruction({key(8), {}, Bytes(32768, 0)});
    builder.with_account_index(99);
    // Index 99 is also missing, yet the build error is what surfaces, so the message is built
    // before any keyring lookup.
    expect_error([&] { return builder.sign(ring); }, ErrorKind::Transaction, "Array too large (max 32767 items)");
    expect_error([&] { return builder.sign_with_keypair(ring, 99); }, ErrorKind::Transaction,
                 "Array too large (max 32767 items)");
}

// When the payer is the only signer and signs, the ledger layer's transaction has the same bytes.
TEST_F(TransactionBuilderSigning, MatchesLedgerTransaction) {
    const keyring::Keyring ring = two_pair_keyring();
    // Seed 1 is pair 0 of the ring, so the builder's default signing key is this payer.
    const ledger::Keypair payer = ledger::Keypair::from_seed(seed(1));
    // The second instruction repeats key(0x66) with differing flags and lists the payer again.
    // Byte equality therefore shows that both paths treat repeated accounts alike.
    const std::vector<instruction::Instruction> instructions = {
        transfer_instruction(payer.pubkey(), key(0x44), 123456789),
        {key(0x55), {{key(0x66), false, true}, {payer.pubkey(), false, false}, {key(0x66), false, false}}, {7, 7}},
    };
    TransactionBuilder builder(payer.pubkey(), 987654321, 0xABCDEF);
    builder.with_occ(true);
    for (const auto& instruction : instructions) builder.add_instruction(instruction);

    // The final `true` matches with_occ(true) on the builder, and the timestamp and nonce-like
    // values are passed identically.
    const ledger::Transaction transaction = ledger::Transaction::new_signed_with_payer(
        instructions, payer.pubkey(), ledger::Signers{payer}, 987654321, 0xABCDEF, true);
    EXPECT_EQ(builder.sign(ring), ledger::serialize_transaction_bytes(transaction));
}

TEST_F(TransactionBuilderSigning, SerializeTransaction) {
    const Bytes message = {0xAB, 0xCD};
    const Bytes first(64, 0x01), second(64, 0x02);
    // The count byte equals the number of signatures, followed by the signatures in the given
    // order, then the message.
    EXPECT_EQ(serialize_transaction(std::vector<Bytes>{first, second}, message),
              concat({{0x02}, first, second, message}));
    // An empty signature list still writes its count, 0x00, before the message.
    EXPECT_EQ(serialize_transaction(std::vector<Bytes>{}, message), concat({{0x00}, message}));

    struct Case {
        const char* name;
        std::vector<Bytes> signatures;
        std::string text;
    };
    // Each signature must be exactly 64 bytes, and a bad one after a good one is still caught.
    // 32768 signatures exceed the 32767-item limit.
    const Case cases[] = {
        {"63-bytes", {Bytes(63, 0)}, "Invalid signature length"},
        {"65-bytes", {first, Bytes(65, 0)}, "Invalid signature length"},
        {"32768-signatures", std::vector<Bytes>(32768, first), "Array too large (max 32767 items)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_error([&] { return serialize_transaction(c.signatures, message); }, ErrorKind::Transaction, c.text);
    }
}

}  // namespace
}  // namespace velmo::transaction::test
