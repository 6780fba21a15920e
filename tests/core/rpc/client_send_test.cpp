// Sending and confirming against the local node: the exact params of each request, a real airdrop and a real
// transfer signed by the kit's builder, the balances they leave, and the confirmation loop's outcomes in virtual
// time.
#include <gtest/gtest.h>

#include <string>

#include "client_test_support.hpp"
#include "core/crypto/base64.hpp"

namespace velmo::rpc::test {
namespace {

// The node's fee for a transaction with one signature.
constexpr std::uint64_t FEE = 5000;

// Each test runs against the local node from LocalNodeTest, which offers `client()` and `node()`.
// Balances and signatures come from real requests. A knob replaces the node's next answer to a
// method.
class ClientSendTest : public LocalNodeTest {};

// Traced: the airdrop leaves 1,000,000 on the payer, and the transfer takes 250,000 plus the
// one-signature fee of 5000. That leaves 745,000 on the payer and 250,000 on the recipient.
TEST_F(ClientSendTest, AirdropAndTransferMoveTheBalances) {
    const keyring::Keyring payer = fresh_keyring();
    const ledger::Pubkey recipient = fresh_key();
    const ledger::Signature airdrop = client().request_airdrop(payer.pubkey(), 1'000'000);
    EXPECT_EQ(node().last_params("requestAirdrop"),
              R"([{"version":0,"pubkey":")" + payer.pubkey().to_string() + R"(","kelvins":1000000}])");
    // The balance is read straight after the airdrop with no confirmation step, so the node is
    // expected to have taken the airdrop before answering.
    EXPECT_EQ(client().get_balance(payer.pubkey()), 1'000'000u);

    // `signed_transfer` asks the node for its configuration hash prefix, so this step adds a
    // request of its own.
    const crypto::Bytes transfer = signed_transfer(client(), payer, recipient, 250'000);
    const ledger::Signature sent = client().send_transaction(transfer);
    // The node answers with the signature it took, which must be bytes 1 to 64 of what was sent,
    // right after the count byte.
    EXPECT_EQ(sent, first_signature(transfer));
    EXPECT_NE(sent, airdrop);
    EXPECT_EQ(client().get_balance(payer.pubkey()), 1'000'000u - 250'000u - FEE);
    EXPECT_EQ(client().get_balance(recipient), 250'000u);
}

TEST_F(ClientSendTest, SendWritesTheTransactionAsBase64WithTheDefaultsOrTheGivenOptions) {
    const keyring::Keyring payer = fresh_keyring();
    (void)client().request_airdrop(payer.pubkey(), 1'000'000);
    struct Case {
        const char* name;
        std::optional<SendOptions> options;
        const char* config;
    };
    const Case cases[] = {
        {"absent", std::nullopt,
         R"({"encoding":"base64","maxRetries":0,"minContextSlot":null,"skipPreflight":true,"waitForExecution":false})"},
        {"default-made", SendOptions{},
         R"({"encoding":"base64","maxRetries":0,"minContextSlot":null,"skipPreflight":true,"waitForExecution":false})"},
        {"given", SendOptions{3, false, true},
         R"({"encoding":"base64","maxRetries":3,"minContextSlot":null,"skipPreflight":false,"waitForExecution":true})"},
    };
    // Pre-incremented, so the rows send 1001, 1002 and 1003. No two rows build the same bytes,
    // even within one millisecond.
    std::uint64_t kelvins = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const crypto::Bytes transfer = signed_transfer(client(), payer, fresh_key(), ++kelvins);
        // An absent option and a default-made one give the same config. `SendOptions{3, false,
        // true}` shows up as maxRetries 3, skipPreflight false and waitForExecution true.
        // minContextSlot is null in every row.
        EXPECT_EQ(client().send_transaction(transfer, c.options), first_signature(transfer));
        EXPECT_EQ(node().last_params("sendTransaction"),
                  R"([{"version":0,"transaction":")" + crypto::base64_encode(transfer) + R"(","config":)" +
                      c.config + "}]");
    }
}

TEST_F(ClientSendTest, AnAnswerThatIsNoSignatureFails) {
    struct Case {
        const char* name;
        Json result;
        Failure expected;
    };
    // "0OIl" holds only characters outside the base58 alphabet. "1111" decodes to four bytes, too
    // few for a signature. 5 fails earlier, because it is no string at all.
    const Case cases[] = {
        {"not-base58", "0OIl", client_failure("Invalid signature format: failed to decode string to signature")},
        {"short", "1111", client_failure("Invalid signature format: string decoded to wrong size for signature")},
        {"number", 5,
         client_failure("Failed to parse result: invalid type: integer `5`, expected a string")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripted result stands in for the node's handler, so the bytes {1, 2, 3} never have
        // to be a transaction.
        node().add_knob({{"kind", "result"}, {"method", "sendTransaction"}, {"result", c.result}});
        EXPECT_EQ(failure_of([&] { (void)client().send_transaction(crypto::Bytes{1, 2, 3}); }), c.expected);
        // requestAirdrop reads its answer the same way, so each row expects the same failure from
        // both operations.
        node().add_knob({{"kind", "result"}, {"method", "requestAirdrop"}, {"result", c.result}});
        EXPECT_EQ(failure_of([&] { (void)client().request_airdrop(fresh_key(), 1); }), c.expected);
    }
}

TEST_F(ClientSendTest, TheNodesRefusalReachesTheCallerUnchanged) {
    // Bytes that are no transaction: the node's invalid-params error, with its code and no HTTP status.
    const Failure failure = failure_of([&] { (void)client().send_transaction(crypto::Bytes{}); });
    // The node's own error passes through as an Rpc failure. Its code is -32602, the JSON-RPC code
    // for invalid params.
    EXPECT_EQ(failure.kind, error::ErrorKind::Rpc);
    EXPECT_EQ(failure.code, -32602);
    EXPECT_EQ(failure.status, std::nullopt);
    // Empty bytes are sent as an empty base64 text with the default config, so the refusal comes
    // from the node, not from the client.
    EXPECT_EQ(node().last_params("sendTransaction"),
              R"([{"version":0,"transaction":"","config":{"encoding":"base64","maxRetries":0,"minContextSlot":null,)"
              R"("skipPreflight":true,"waitForExecution":false}}])");
}

}  // namespace
}  // namespace velmo::rpc::test
