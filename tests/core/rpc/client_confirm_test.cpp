// The confirmation loop against the local node in virtual time: its lookups (the node's request log), its pauses
// (the virtual clock's log of sleeps) and its outcomes, the node's knobs holding a transaction back; and the two
// composite operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_test_support.hpp"

namespace velmo::rpc::test {
namespace {

using runtime::Milliseconds;

class ClientConfirmTest : public LocalNodeTest {
protected:
    // Counts only the getTransaction bodies in the node's log, so the airdrop that taken() sends
    // never adds to it.
    std::size_t lookups() { return node().bodies_of("getTransaction").size(); }
    // Builds the sleeps the virtual clock should have logged. That is count pauses of equal
    // length, 200 ms by default, so pauses(0) means no pause at all.
    std::vector<Milliseconds> pauses(std::size_t count, Milliseconds each = Milliseconds(200)) {
        return std::vector<Milliseconds>(count, each);
    }
    // A transaction that the node has taken, as a signature text.
    std::string taken() {
        // The airdrop's signature is turned to text right away, because confirm_transaction takes
        // a signature text, not a Signature.
        const std::string text = client().request_airdrop(fresh_key(), 1000).to_string();
        // Clears the node's log so that each test's counts start after the airdrop. The node still
        // knows the transaction afterwards, since the first test finds it at once.
        node().reset();
        return text;
    }
};

// A known, executed transaction ends the loop on the first getTransaction, and nothing sleeps
// before it.
TEST_F(ClientConfirmTest, ATakenTransactionIsConfirmedAtTheFirstLookup) {
    const std::string signature = taken();
    EXPECT_EQ(client().confirm_transaction(signature), (types::ConfirmedTransaction{signature, true, std::nullopt}));
    EXPECT_EQ(lookups(), 1u);
    // The lookup sends the signature text as given, inside a version-0 object.
    EXPECT_EQ(node().last_params("getTransaction"), R"([{"version":0,"signature":")" + signature + R"("}])");
    EXPECT_EQ(clock().sleeps(), pauses(0));
}

// Each knob holds back the lookups in order: 1 pending, 2 not executed, 1 HTTP 502, 1 JSON-RPC
// error and 1 cut-off body. That makes 6 failed lookups, each followed by a 200 ms pause, and the
// 7th finds the transaction.
TEST_F(ClientConfirmTest, LookupsThatFindNothingYetOrFailArePausedAndRepeated) {
    const std::string signature = taken();
    // A null result, block height 0 without error, an HTTP failure, a JSON-RPC error, a body that is no JSON.
    node().add_knob({{"kind", "pending"}, {"method", "getTransaction"}});
    // The count of 2 makes this knob answer two lookups. The knobs without a count answer one
    // each, as the total of 7 shows.
    node().add_knob({{"kind", "notExecuted"}, {"method", "getTransaction"}, {"count", 2}});
    node().add_knob({{"kind", "http"}, {"method", "getTransaction"}, {"status", 502}, {"body", "Bad Gateway"}});
    node().add_knob({{"kind", "rpcError"}, {"method", "getTransaction"}, {"code", -32004}, {"message", "busy"}});
    // Status 200 with the body "{" counts as a failed lookup like the others, not as a failure of
    // the whole call.
    node().add_knob({{"kind", "http"}, {"method", "getTransaction"}, {"status", 200}, {"body", "{"}});
    EXPECT_EQ(client().confirm_transaction(signature), (types::ConfirmedTransaction{signature, true, std::nullopt}));
    EXPECT_EQ(lookups(), 7u);
    EXPECT_EQ(clock().sleeps(), pauses(6));
}

// An executed-but-failed transaction is a final answer. The loop returns executed false with the
// node's error value as compact JSON text, and no pause comes before it.
TEST_F(ClientConfirmTest, AFailedTransactionEndsTheLoopWithItsErrorText) {
    // This knob makes the airdrop itself fail in execution, so the later lookup reports its error.
    node().add_knob({{"kind", "transactionError"},
                     {"method", "requestAirdrop"},
                     {"error", {{"InstructionError", {0, {{"Custom", 1}}}}}}});
    const std::string signature = client().request_airdrop(fresh_key(), 5).to_string();
    EXPECT_EQ(client().confirm_transaction(signature),
              (types::ConfirmedTransaction{signature, false, R"({"InstructionError":[0,{"Custom":1}]})"}));
    EXPECT_EQ(clock().sleeps(), pauses(0));

    // The error is seen before the block height: at height 0 it ends the loop all the same.
    const std::string signature_text(64, '1');
    // The forced reply has block_height 0 and a string err. The expected err keeps its JSON
    // quotes.
    node().add_knob({{"kind", "result"},
                     {"method", "getTransaction"},
                     {"result", Json::parse(R"({"context":{"slot":3},"block_height":0,"transaction":{"signatures":[],)"
                                            R"("message":{"accountKeys":[],"header":{"numRequiredSignatures":0,)"
                                            R"("numReadonlySignedAccounts":0,"numReadonlyUnsignedAccounts":0},)"
                                            R"("instructions":[]},"validFrom":0},"meta":{"err":"AccountInUse","fee":0}})")}});
    EXPECT_EQ(client().confirm_transaction(signature_text),
              (types::ConfirmedTransaction{signature_text, false, R"("AccountInUse")"}));
}

// A transaction that stays pending exhausts the attempts. The loop makes as many lookups as
// attempts and pauses only between them, so it makes attempts-1 pauses, or none for 0 attempts,
// and it fails with the count in the text.
TEST_F(ClientConfirmTest, RunningOutOfAttemptsFailsAfterTheLastLookupWithoutAPauseAfterIt) {
    const std::string signature = taken();
    struct Case {
        const char* name;
        std::optional<ConfirmationSettings> settings;
        std::size_t lookups;
        std::vector<Milliseconds> pauses;
        std::uint32_t attempts;
    };
    // Unset settings and default-made settings both give 10 attempts with 200 ms pauses. {3, 15}
    // gives 3 lookups and 2 pauses of 15 ms. {0, 200} fails before any lookup, with "after 0
    // attempts".
    const Case cases[] = {
        {"defaults", std::nullopt, 10, pauses(9), 10},
        {"default-made", ConfirmationSettings{}, 10, pauses(9), 10},
        {"one-attempt", ConfirmationSettings{1, 200}, 1, pauses(0), 1},
        {"three-short-pauses", ConfirmationSettings{3, 15}, 3, pauses(2, Milliseconds(15)), 3},
        {"no-attempt", ConfirmationSettings{0, 200}, 0, pauses(0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node().reset();
        // A pending count of 100 is more than any case's attempts, so every lookup here finds
        // nothing.
        node().add_knob({{"kind", "pending"}, {"method", "getTransaction"}, {"count", 100}});
        // Each case gets its own clock and client, so its sleeps are read apart from the shared
        // clock. The lookups still go to the shared node, whose log was reset above.
        runtime::VirtualClock virtual_time;
        HttpRpcClient timed(node_url(), virtual_time);
        EXPECT_EQ(failure_of([&] { (void)timed.confirm_transaction(signature, c.settings); }),
                  client_failure("Transaction confirmation timed out after " + std::to_string(c.attempts) +
                                 " attempts: " + signature));
        EXPECT_EQ(lookups(), c.lookups);
        EXPECT_EQ(virtual_time.sleeps(), c.pauses);
    }
}

// The signature text is parsed before the loop starts. A bad text fails with the parser's message
// under "Invalid signature: ", and none of the four cases sends any request.
TEST_F(ClientConfirmTest, ATextThatIsNoSignatureFailsBeforeAnyRequest) {
    struct Case {
        const char* name;
        std::string text;
        std::string parse_error;
    };
    // Undecodable characters and wrong decoded lengths give two different messages. That holds for
    // 89 characters, 4 characters and the empty text alike.
    const Case cases[] = {
        {"not-base58", "0OIl", "failed to decode string to signature"},
        {"too-long", std::string(89, '2'), "string decoded to wrong size for signature"},
        {"too-short", "2222", "string decoded to wrong size for signature"},
        {"empty", "", "string decoded to wrong size for signature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Even with no attempt to make, the text is checked first.
        EXPECT_EQ(failure_of([&] { (void)client().confirm_transaction(c.text, ConfirmationSettings{0, 200}); }),
                  client_failure("Invalid signature: " + c.parse_error));
    }
    // This counts every method, not only getTransaction, so it also proves that no send or other
    // call was made.
    EXPECT_EQ(node().requests().size(), 0u);
}

// With no settings given, the send uses maxRetries 0, skipPreflight true and waitForExecution
// false. With SendAndConfirmSettings{4, 2, 35, false} it sends maxRetries 4 and skipPreflight
// false, then gives up after 2 lookups with one 35 ms pause between them.
TEST_F(ClientConfirmTest, SendAndConfirmPassesItsSettingsOnAndNeverWaitsForExecution) {
    const keyring::Keyring payer = fresh_keyring();
    (void)client().request_airdrop(payer.pubkey(), 1'000'000);

    // This first transfer is confirmed at its first lookup, so it adds no pause to the clock's
    // log.
    const crypto::Bytes first = signed_transfer(client(), payer, fresh_key(), 1);
    EXPECT_EQ(client().send_and_confirm_transaction(first),
              (types::ConfirmedTransaction{first_signature(first).to_string(), true, std::nullopt}));
    EXPECT_EQ(node().bodies_of("sendTransaction").back()["params"][0]["config"].dump(),
              R"({"encoding":"base64","maxRetries":0,"minContextSlot":null,"skipPreflight":true,"waitForExecution":false})");

    const crypto::Bytes second = signed_transfer(client(), payer, fresh_key(), 2);
    node().add_knob({{"kind", "pending"}, {"method", "getTransaction"}, {"count", 100}});
    const std::string signature = first_signature(second).to_string();
    EXPECT_EQ(failure_of([&] { (void)client().send_and_confirm_transaction(second, SendAndConfirmSettings{4, 2, 35, false}); }),
              client_failure("Transaction confirmation timed out after 2 attempts: " + signature));
    EXPECT_EQ(node().bodies_of("sendTransaction").back()["params"][0]["config"].dump(),
              R"({"encoding":"base64","maxRetries":4,"minContextSlot":null,"skipPreflight":false,"waitForExecution":false})");
    // The shared clock holds all of this test's sleeps. Only the second send paused, once, for 35
    // ms.
    EXPECT_EQ(clock().sleeps(), pauses(1, Milliseconds(35)));
}

// The airdrop-and-confirm path uses the default 10 attempts and 200 ms pauses. Its signature
// round-trips through Signature::from_str, and the balance shows the airdrop landed.
TEST_F(ClientConfirmTest, AirdropAndConfirmUsesTheDefaultLimits) {
    const ledger::Pubkey recipient = fresh_key();
    const types::ConfirmedTransaction confirmed = client().request_airdrop_and_confirm(recipient, 777);
    EXPECT_TRUE(confirmed.executed);
    EXPECT_EQ(confirmed.err, std::nullopt);
    EXPECT_EQ(ledger::Signature::from_str(confirmed.signature).to_string(), confirmed.signature);
    EXPECT_EQ(node().last_params("getTransaction"), R"([{"version":0,"signature":")" + confirmed.signature + R"("}])");
    EXPECT_EQ(client().get_balance(recipient), 777u);

    // Every later lookup reports the transaction as not executed, so the second airdrop runs out
    // of attempts.
    node().add_knob({{"kind", "notExecuted"}, {"method", "getTransaction"}, {"count", 100}});
    const Failure timed_out = failure_of([&] { (void)client().request_airdrop_and_confirm(fresh_key(), 778); });
    // The signature is not known in advance, so only the start of the text is checked: rfind at
    // position 0 equals 0 only for a prefix. The text starts with "RPC error: ".
    EXPECT_EQ(timed_out.text.rfind("RPC error: Transaction confirmation timed out after 10 attempts: ", 0), 0u)
        << timed_out;
    // The first airdrop confirmed without pausing, so all 9 pauses come from the 10 failed
    // lookups.
    EXPECT_EQ(clock().sleeps(), pauses(9));
}

// When the send fails, its error is passed through as the node gave it: kind Rpc, the node's
// message after "RPC error: ", no HTTP status, and the node's code. Because of that, confirmation
// never starts.
TEST_F(ClientConfirmTest, AFailedSendIsReturnedUnchangedAndNothingIsLookedUp) {
    node().add_knob({{"kind", "rpcError"}, {"method", "sendTransaction"}, {"code", -32002}, {"message", "refused"}});
    // The single byte is not a transaction, but the knob refuses the send before that matters.
    const Failure failure = failure_of([&] { (void)client().send_and_confirm_transaction(crypto::Bytes{1}); });
    EXPECT_EQ(failure, (Failure{error::ErrorKind::Rpc, "RPC error: refused", std::nullopt, -32002}));
    EXPECT_EQ(lookups(), 0u);
}

}  // namespace
}  // namespace velmo::rpc::test
