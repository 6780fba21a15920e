// Sending and following transactions, "sendTransaction", "requestAirdrop", "getSignatureStatuses", "isBlockhashValid"
// and "getFeeForMessage", and the confirmation loop over "getTransaction": their request records as they go on the
// wire, their kit records as Python receives them, the node's replies read and refused (a status's "err" read as the
// chain's TransactionError), and against the local node: what each operation sends and the value it takes out of a
// scripted answer, a real airdrop and a real transfer signed by the kit's builder and the balances they leave, the
// statuses of taken and failed transactions, and the confirmation loop's lookups (the node's request log), pauses (the
// virtual clock's log of sleeps) and outcomes, the node's knobs holding a transaction back.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "client_test_support.hpp"
#include "core/crypto/base58.hpp"
#include "core/crypto/base64.hpp"
#include "core/rpc/sending.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc::wire {
namespace {

using testing::expect_texts;
using testing::U64_MAX;
using testing::written;

// The send config writes every member, including unset ones as null, and writes its encoding
// enumeration as lowercase text ("base64", "base58"). The airdrop amount and minContextSlot at
// U64_MAX check that full 64-bit integers survive the writer.
TEST(RequestWriterTest, SendingRecordsAsTheyGoOnTheWire) {
    expect_texts({
        {"airdrop-largest", written(request_airdrop::RequestAirdropRequest{0, "P", U64_MAX}),
         R"({"version":0,"pubkey":"P","kelvins":18446744073709551615})"},
        {"signature-statuses-empty-no-config", written(get_signature_statuses::GetSignatureStatusesRequest{}),
         R"({"version":0,"signatures":[]})"},
        {"signature-statuses-with-config",
         written(get_signature_statuses::GetSignatureStatusesRequest{
             0, {"S1", "S2"}, get_signature_statuses::GetSignatureStatusesConfig{true}}),
         R"({"version":0,"signatures":["S1","S2"],"config":{"searchTransactionHistory":true}})"},
        {"send-transaction-unset-as-null", written(send_transaction::SendTransactionRequest{0, "AQ==", {}}),
         R"({"version":0,"transaction":"AQ==","config":{"encoding":"base64","maxRetries":null,)"
         R"("minContextSlot":null,"skipPreflight":false,"waitForExecution":false}})"},
        {"send-transaction-all-set",
         written(send_transaction::SendTransactionRequest{
             0, "3x", {send_transaction::TransactionEncoding::Base58, 3, U64_MAX, true, true}}),
         R"({"version":0,"transaction":"3x","config":{"encoding":"base58","maxRetries":3,)"
         R"("minContextSlot":18446744073709551615,"skipPreflight":true,"waitForExecution":true}})"},
        {"blockhash-valid", written(is_blockhash_valid::IsBlockhashValidRequest{0, "H"}),
         R"({"version":0,"blockhash":"H"})"},
        {"fee-for-message", written(get_fee_for_message::GetFeeForMessageRequest{0, "M"}),
         R"({"version":0,"message":"M"})"},
    });
}

}  // namespace
}  // namespace velmo::rpc::wire

namespace velmo::rpc::types {
namespace {

using testing::expect_texts;
using testing::written;

// These are the kit's own result records, not the node's. In a SignatureStatuses list an unknown
// entry is written as null. ConfirmedTransaction writes "err":null when the transaction ran
// without error. A FeeResponse with no value writes "value":null rather than leaving the key out.
TEST(KitWriterTest, SendingResultsAsPythonReceivesThem) {
    expect_texts({
        {"get_signature_statuses-first-unknown",
         written(SignatureStatuses{std::nullopt, SignatureStatus{9, false, "Blockhash not found"}}),
         R"([null,{"slot":9,"executed":false,"err":"Blockhash not found"}])"},
        {"confirm_transaction-executed", written(ConfirmedTransaction{"S", true, std::nullopt}),
         R"({"signature":"S","executed":true,"err":null})"},
        {"confirm_transaction-failed", written(ConfirmedTransaction{"S", false, "InsufficientFundsForFee"}),
         R"({"signature":"S","executed":false,"err":"InsufficientFundsForFee"})"},
        {"get_fee_for_message-unknown", written(FeeResponse{}), R"({"value":null})"},
        {"get_fee_for_message", written(FeeResponse{5000}), R"({"value":5000})"},
    });
}

}  // namespace
}  // namespace velmo::rpc::types

namespace velmo::rpc::test {
namespace {

using runtime::Milliseconds;
using testing::expect_errors;
using testing::expect_round_trips;
using wire::get_fee_for_message::GetFeeForMessageResponse;
using wire::get_signature_statuses::GetSignatureStatusesResponse;
using wire::is_blockhash_valid::IsBlockhashValidResponse;

// The node's replies.

TEST(WireSendingTest, ResultsRoundTrip) {
    // The reader takes a record either as an object or as a positional array: the third status,
    // [49,"AccountInUse",false], is read as slot, err and executed. The written form adds
    // "version":0 and a context "api_version" of null where the reply had neither. An err keeps
    // its structured shape, as the InstructionError entry shows.
    expect_round_trips<GetSignatureStatusesResponse>({
        {"statuses",
         R"({"context": {"slot": 50}, "value": [{"slot": 48, "err": null, "executed": true},)"
         R"( {"slot": 49, "err": {"InstructionError": [2, {"Custom": 6000}]}, "executed": false},)"
         R"( [49, "AccountInUse", false]]})",
         R"({"version":0,"context":{"slot":50,"api_version":null},"value":[{"slot":48,"err":null,"executed":true},)"
         R"({"slot":49,"err":{"InstructionError":[2,{"Custom":6000}]},"executed":false},)"
         R"({"slot":49,"err":"AccountInUse","executed":false}]})"},
        {"empty", R"({"context": {"slot": 50}, "value": []})",
         R"({"version":0,"context":{"slot":50,"api_version":null},"value":[]})"},
    });
    // The same InstructionError status is read again, so that its err can be checked as the
    // chain's TransactionError and not only as JSON.
    const auto statuses = testing::read<GetSignatureStatusesResponse>(
        R"({"context": {"slot": 50}, "value": [{"slot": 49, "err": {"InstructionError": [2, {"Custom": 6000}]},)"
        R"( "executed": false}]})");
    ASSERT_TRUE(statuses.value[0].err.has_value());
    // The custom code is rendered in hexadecimal: 6000 = 1·4096 + 7·256 + 7·16 = 0x1770.
    EXPECT_EQ(statuses.value[0].err->to_string(), "Error processing Instruction 2: custom program error: 0x1770");
    // The array form puts the version first. [2, [1, "v"], 5000] reads as version 2, context slot
    // 1 with api_version "v", and value 5000. A null value and an absent value both read as null.
    expect_round_trips<GetFeeForMessageResponse>({
        {"fee", R"([2, [1, "v"], 5000])", R"({"version":2,"context":{"slot":1,"api_version":"v"},"value":5000})"},
        {"fee-null", R"({"context": {"slot": 1}, "value": null})",
         R"({"version":0,"context":{"slot":1,"api_version":null},"value":null})"},
        {"fee-absent", R"({"context": {"slot": 1}})",
         R"({"version":0,"context":{"slot":1,"api_version":null},"value":null})"},
    });
    // For this record a "version" member is skipped whatever type it holds, here a string. The
    // written form has no "version" key at all.
    expect_round_trips<IsBlockhashValidResponse>({
        {"version-skipped-whatever-it-holds", R"({"version": "x", "context": {"slot": 3}, "value": true})",
         R"({"context":{"slot":3,"api_version":null},"value":true})"},
    });
}

// Each row pairs a reply with the exact error text it must produce. The texts name the shape
// expected: the fee record's array form takes 3 elements (version, context, value), while
// IsBlockhashValidResponse's takes 2 (context, value).
TEST(WireSendingTest, RefusesBadShapes) {
    expect_errors<GetFeeForMessageResponse>({
        {"empty-array", "[]", "invalid length 1, expected struct GetFeeForMessageResponse with 3 elements"},
        {"no-context", R"({"value": 1})", "missing field `context`"},
    });
    // The value must be a JSON boolean. Neither the number 1 nor the string "true" is taken as
    // one.
    expect_errors<IsBlockhashValidResponse>({
        {"value-number", R"({"context": {"slot": 1}, "value": 1})", "invalid type: integer `1`, expected a boolean"},
        {"value-text", R"({"context": {"slot": 1}, "value": "true"})",
         "invalid type: string \"true\", expected a boolean"},
        {"empty-array", "[]", "invalid length 0, expected struct IsBlockhashValidResponse with 2 elements"},
    });
    // A null entry in the status list is refused even after a good entry. An unknown error name is
    // refused with the full list of names the reader knows. The "bad-err-before-missing-executed"
    // row shows that the first fault met in member order is the one reported: err's unit variant
    // given a value fails before the missing "executed" is noticed.
    expect_errors<GetSignatureStatusesResponse>({
        {"empty-array", "[]", "invalid length 1, expected struct GetSignatureStatusesResponse with 3 elements"},
        {"null-status", R"({"context": {"slot": 1}, "value": [{"slot": 1, "executed": true}, null]})",
         "invalid type: null, expected struct GetIndividualSignatureStatus"},
        {"unknown-error-name", R"({"context": {"slot": 1}, "value": [{"slot": 1, "err": "Nope", "executed": true}]})",
         "unknown variant `Nope`, expected one of `AccountInUse`, `AccountLoadedTwice`, `AccountNotFound`, "
         "`ProgramAccountNotFound`, `InsufficientFundsForFee`, `InvalidAccountForFee`, `AlreadyProcessed`, "
         "`TimestampTooStale`, `TimestampInFuture`, `InstructionError`, `InvalidAccountIndex`, `SignatureFailure`, "
         "`InvalidProgramForExecution`, `SanitizeFailure`, `AccountBorrowOutstanding`, "
         "`WouldExceedMaxBlockCostLimit`, `UnsupportedVersion`, `InvalidWritableAccount`, "
         "`WouldExceedMaxAccountCostLimit`, `WouldExceedAccountDataBlockLimit`, `TooManyAccountLocks`, "
         "`InvalidRentPayingAccount`, `WouldExceedMaxVoteCostLimit`, `DuplicateInstruction`, "
         "`InsufficientFundsForRent`, `MaxLoadedAccountsDataSizeExceeded`, `InvalidLoadedAccountsDataSizeLimit`, "
         "`ResanitizationNeeded`, `UnbalancedTransaction`, `ProgramCacheHitMaxLimit`, `SerializationFailure`, "
         "`InvalidConfigHashPrefix`"},
        {"missing-executed", R"({"context": {"slot": 1}, "value": [{"slot": 1, "err": null}]})",
         "missing field `executed`"},
        {"bad-err-before-missing-executed",
         R"({"context": {"slot": 1}, "value": [{"slot": 1, "err": {"AccountInUse": 1}}]})",
         "invalid type: integer `1`, expected unit"},
        {"status-short", R"({"context": {"slot": 1}, "value": [[1, null]]})",
         "invalid length 2, expected struct GetIndividualSignatureStatus with 3 elements"},
    });
}

// Against the local node.

// ClientSendTest below sends real transfers; here bytes that are no transaction, which the node refuses.

const ParamsCase SENDING_PARAMS[] = {
    {"send-transaction", [](HttpRpcClient& c) { c.send_transaction(crypto::Bytes{1, 2, 3}); }, "sendTransaction",
     R"([{"version":0,"transaction":"AQID","config":{"encoding":"base64","maxRetries":0,"minContextSlot":null,)"
     R"("skipPreflight":true,"waitForExecution":false}}])"},
    {"signature-statuses", [](HttpRpcClient& c) { c.get_signature_statuses({SIGNATURE}); }, "getSignatureStatuses",
     R"([{"version":0,"signatures":[")" + Z + R"("]}])"},
    {"fee-for-message", [](HttpRpcClient& c) { c.get_fee_for_message("not checked"); }, "getFeeForMessage",
     R"([{"version":0,"message":"not checked"}])"},
    {"airdrop", [](HttpRpcClient& c) { c.request_airdrop(SYSTEM, 18446744073709551615u); }, "requestAirdrop",
     R"([{"version":0,"pubkey":")" + S + R"(","kelvins":18446744073709551615}])"},
    {"blockhash-valid", [](HttpRpcClient& c) { c.is_blockhash_valid(HASH); }, "isBlockhashValid",
     R"([{"version":0,"blockhash":")" + S + R"("}])"},
};

// expect_sent runs each SENDING_PARAMS row against the local node and compares the method and
// params the node logged. The client's own send defaults differ from an empty record's: maxRetries
// 0 and skipPreflight true instead of null and false. The bytes 1, 2, 3 go as the base64 text
// "AQID".
TEST_F(ClientParamsTest, SendingOperationsSendTheirMethodAndParams) { expect_sent(SENDING_PARAMS); }

// The base58 text of 64 bytes of 7: a signature that no transaction of the node has.
const std::string SEVENS = "99eUso3aSbE9tqGSTXzo3TLfKb9RkMTURrHKQ1K7Zh3BbeqPevr5E1iCbpTjqHuTFLtfxTTD5ekfVuZFzQyEQf8";

// The node is scripted to answer each method with the given result text, and each lambda checks
// the value the client takes out of it. Both send_transaction and request_airdrop read a base58
// signature from a bare JSON string.
const AnswerCase SENDING_VALUES[] = {
    {"send-transaction", "sendTransaction", '"' + SEVENS + '"',
     [](HttpRpcClient& c) { EXPECT_EQ(c.send_transaction(crypto::Bytes{1, 2, 3}).to_string(), SEVENS); }},
    {"airdrop", "requestAirdrop", '"' + SEVENS + '"',
     [](HttpRpcClient& c) { EXPECT_EQ(c.request_airdrop(SYSTEM, 1).to_string(), SEVENS); }},
    {"signature-statuses", "getSignatureStatuses",
     R"({"context":{"slot":9},"value":[{"slot":2,"err":null,"executed":false}]})",
     [](HttpRpcClient& c) {
         // The status carries the reply's context slot (9), not the entry's own slot (2).
         EXPECT_EQ(c.get_signature_statuses({SIGNATURE}),
                   (types::SignatureStatuses{types::SignatureStatus{9, false, std::nullopt}}));
     }},
    {"fee-for-message", "getFeeForMessage", R"({"context":{"slot":1},"value":null})",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_fee_for_message("m"), types::FeeResponse{}); }},
    {"blockhash-valid", "isBlockhashValid", R"({"context":{"slot":4},"value":true})",
     [](HttpRpcClient& c) { EXPECT_EQ(c.is_blockhash_valid(HASH), (types::IsBlockhashValidResponse{4, true})); }},
};

// expect_values scripts each row's answer on the node, then runs the row's check against it.
TEST_F(ClientValuesTest, SendingValuesComeOutOfTheirRecords) { expect_values(SENDING_VALUES); }

// The node's fee for a transaction with one signature.
constexpr std::uint64_t FEE = 5000;

// Adds nothing to TransferNodeTest. The name only groups the tests that send real transfers.
class ClientSendTest : public TransferNodeTest {};

// A real airdrop funds the payer, and a transfer signed by the kit's builder moves part of it. The
// balances show both the amount and the fee.
TEST_F(ClientSendTest, AirdropAndTransferMoveTheBalances) {
    const keyring::Keyring payer = fresh_keyring();
    const ledger::Pubkey recipient = fresh_key();
    const ledger::Signature airdrop = client().request_airdrop(payer.pubkey(), 1'000'000);
    EXPECT_EQ(node().last_params("requestAirdrop"),
              R"([{"version":0,"pubkey":")" + payer.pubkey().to_string() + R"(","kelvins":1000000}])");
    EXPECT_EQ(client().get_balance(payer.pubkey()), 1'000'000u);

    // signed_transfer takes the client so that it can fetch what the signed transaction needs from
    // the node before signing.
    const crypto::Bytes transfer = signed_transfer(client(), payer, recipient, 250'000);
    const ledger::Signature sent = client().send_transaction(transfer);
    // send_transaction returns the transaction's first signature, the one that names it. The
    // airdrop is a separate transaction with its own signature.
    EXPECT_EQ(sent, first_signature(transfer));
    EXPECT_NE(sent, airdrop);
    // The payer pays the amount and the one-signature fee: 1,000,000 − 250,000 − 5,000 = 745,000
    // kelvins remain.
    EXPECT_EQ(client().get_balance(payer.pubkey()), 1'000'000u - 250'000u - FEE);
    EXPECT_EQ(client().get_balance(recipient), 250'000u);
}

// Absent options and a default-made SendOptions must send the same config. Given options change
// maxRetries, skipPreflight and waitForExecution, while the encoding stays base64 and
// minContextSlot stays null.
TEST_F(ClientSendTest, SendWritesTheTransactionAsBase64WithTheDefaultsOrTheGivenOptions) {
    const keyring::Keyring payer = fresh_keyring();
    (void)client().request_airdrop(payer.pubkey(), 1'000'000);
    struct Case {
        const char* name;
        std::optional<SendOptions> options;
        const char* config;
    };
    // Traced through the "given" row: SendOptions{3, false, true} is maxRetries 3, skipPreflight
    // false and waitForExecution true.
    const Case cases[] = {
        {"absent", std::nullopt,
         R"({"encoding":"base64","maxRetries":0,"minContextSlot":null,"skipPreflight":true,"waitForExecution":false})"},
        {"default-made", SendOptions{},
         R"({"encoding":"base64","maxRetries":0,"minContextSlot":null,"skipPreflight":true,"waitForExecution":false})"},
        {"given", SendOptions{3, false, true},
         R"({"encoding":"base64","maxRetries":3,"minContextSlot":null,"skipPreflight":false,"waitForExecution":true})"},
    };
    // Raised before each transfer (1001, 1002, 1003) and sent to a fresh key, so that no two rows
    // send the same transaction bytes.
    std::uint64_t kelvins = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const crypto::Bytes transfer = signed_transfer(client(), payer, fresh_key(), ++kelvins);
        EXPECT_EQ(client().send_transaction(transfer, c.options), first_signature(transfer));
        // The whole signed transaction goes as base64 in "transaction", followed by the row's
        // config.
        EXPECT_EQ(node().last_params("sendTransaction"),
                  R"([{"version":0,"transaction":")" + crypto::base64_encode(transfer) + R"(","config":)" +
                      c.config + "}]");
    }
}

// A scripted result that is no signature fails both send_transaction and request_airdrop with the
// same client-side text, so the two read their answer the same way.
TEST_F(ClientSendTest, AnAnswerThatIsNoSignatureFails) {
    struct Case {
        const char* name;
        Json result;
        Failure expected;
    };
    // "0OIl" holds characters outside the base58 alphabet. "1111" decodes, but to far fewer bytes
    // than a signature holds. A number fails before any base58 decoding, at the JSON type.
    const Case cases[] = {
        {"not-base58", "0OIl", client_failure("Invalid signature format: failed to decode string to signature")},
        {"short", "1111", client_failure("Invalid signature format: string decoded to wrong size for signature")},
        {"number", 5,
         client_failure("Failed to parse result: invalid type: integer `5`, expected a string")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node().add_knob({{"kind", "result"}, {"method", "sendTransaction"}, {"result", c.result}});
        EXPECT_EQ(failure_of([&] { (void)client().send_transaction(crypto::Bytes{1, 2, 3}); }), c.expected);
        node().add_knob({{"kind", "result"}, {"method", "requestAirdrop"}, {"result", c.result}});
        EXPECT_EQ(failure_of([&] { (void)client().request_airdrop(fresh_key(), 1); }), c.expected);
    }
}

// An error from the node passes through the client as the node gave it: kind Rpc, the node's code,
// and no HTTP status.
TEST_F(ClientSendTest, TheNodesRefusalReachesTheCallerUnchanged) {
    // Bytes that are no transaction: the node's invalid-params error, with its code and no HTTP status.
    const Failure failure = failure_of([&] { (void)client().send_transaction(crypto::Bytes{}); });
    EXPECT_EQ(failure.kind, error::ErrorKind::Rpc);
    EXPECT_EQ(failure.code, -32602);
    EXPECT_EQ(failure.status, std::nullopt);
    // The empty byte string goes as the empty base64 text "", with the client's default config.
    EXPECT_EQ(node().last_params("sendTransaction"),
              R"([{"version":0,"transaction":"","config":{"encoding":"base64","maxRetries":0,"minContextSlot":null,)"
              R"("skipPreflight":true,"waitForExecution":false}}])");
}

// Sends a real transfer, then asks the fee of its message and the validity of the blockhash of the
// block that took it.
TEST_F(ClientSendTest, FeeAndBlockhashOfATakenTransaction) {
    const Sent sent = send_transfer();
    // The message bytes go as base58 text. The fee is the one-signature fee of 5000.
    EXPECT_EQ(client().get_fee_for_message(crypto::base58_encode(sent.message)), types::FeeResponse{5000});

    // The blockhash of the block that took the transaction is recent.
    const std::uint64_t height = client().get_block_height();
    // No typed block call is used here. A raw call returns the result as JSON, and its "blockhash"
    // member is parsed into a Hash.
    const Json block = client().call("getBlock", Json::array({{{"version", 0}, {"blockHeight", height}}}));
    const ledger::Hash blockhash = ledger::Hash::from_str(block["blockhash"].get<std::string>());
    // The reply pairs the context slot, here equal to the current height, with the verdict. A
    // default-made hash comes back false at the same slot.
    EXPECT_EQ(client().is_blockhash_valid(blockhash), (types::IsBlockhashValidResponse{height, true}));
    EXPECT_EQ(client().is_blockhash_valid(ledger::Hash()), (types::IsBlockhashValidResponse{height, false}));
}

TEST_F(ClientSendTest, SignatureStatusesOfTakenAndUnknownTransactions) {
    const keyring::Keyring payer = fresh_keyring();
    const ledger::Signature airdrop = client().request_airdrop(payer.pubkey(), 1'000'000);
    const ledger::Signature transfer = client().send_transaction(signed_transfer(client(), payer, fresh_key(), 10));
    // The height is read after both transactions are taken. Both statuses carry it, because each
    // status takes the reply's context slot.
    const std::uint64_t slot = client().get_block_height();

    const types::SignatureStatuses statuses = client().get_signature_statuses({airdrop, transfer});
    EXPECT_EQ(statuses, (types::SignatureStatuses{types::SignatureStatus{slot, true, std::nullopt},
                                                  types::SignatureStatus{slot, true, std::nullopt}}));
    EXPECT_EQ(node().last_params("getSignatureStatuses"),
              R"([{"version":0,"signatures":[")" + airdrop.to_string() + R"(",")" + transfer.to_string() + R"("]}])");

    // The node leaves out what it does not know; the client does not match the list against the request.
    EXPECT_EQ(client().get_signature_statuses({ledger::Signature()}), types::SignatureStatuses{});
    // An empty request still goes to the node, and its params carry "signatures":[], as the next
    // check shows.
    EXPECT_EQ(client().get_signature_statuses({}), types::SignatureStatuses{});
    EXPECT_EQ(node().last_params("getSignatureStatuses"), R"([{"version":0,"signatures":[]}])");
}

// The knob makes the airdrop's transaction fail on the chain with InstructionError custom 1. The
// call still returns a signature.
TEST_F(ClientSendTest, SignatureStatusOfAFailedTransactionCarriesTheChainsErrorText) {
    node().add_knob({{"kind", "transactionError"},
                     {"method", "requestAirdrop"},
                     {"error", {{"InstructionError", {0, {{"Custom", 1}}}}}}});
    const ledger::Signature failed = client().request_airdrop(fresh_key(), 5);
    const types::SignatureStatuses statuses = client().get_signature_statuses({failed});
    ASSERT_EQ(statuses.size(), 1u);
    ASSERT_TRUE(statuses[0].has_value());
    // "executed" is true although the transaction failed: the failure is reported in err, not by
    // this flag.
    EXPECT_TRUE(statuses[0]->executed);
    // The status renders the chain's error as readable text, with the code in hexadecimal.
    // confirm_transaction instead returns err as raw JSON text.
    EXPECT_EQ(statuses[0]->err, "Error processing Instruction 0: custom program error: 0x1");
}

// Scripted entries with their own slots (850, 870) come back with the context slot 900. The error
// name "AccountInUse" comes back as its text, "Account in use".
TEST_F(ClientSendTest, SignatureStatusesTakeTheContextSlotAndRefuseANullEntry) {
    node().answer("getSignatureStatuses", R"({"context":{"slot":900},"value":[
        {"slot":850,"err":null,"executed":true},{"slot":870,"err":"AccountInUse","executed":false}]})");
    EXPECT_EQ(client().get_signature_statuses({ledger::Signature(), ledger::Signature()}),
              (types::SignatureStatuses{types::SignatureStatus{900, true, std::nullopt},
                                        types::SignatureStatus{900, false, "Account in use"}}));

    // A null entry is refused with a parse failure, while an entry the node leaves out is not.
    node().answer("getSignatureStatuses", R"({"context":{"slot":1},"value":[null]})");
    EXPECT_EQ(failure_of([&] { (void)client().get_signature_statuses({ledger::Signature()}); }),
              client_failure("Failed to parse result: invalid type: null, expected struct "
                             "GetIndividualSignatureStatus"));
}

// The confirmation loop in virtual time, and the two composite operations.

class ClientConfirmTest : public LocalNodeTest {
protected:
    // Counts the getTransaction requests in the node's log, one for each lookup the confirmation
    // loop made.
    std::size_t lookups() { return node().bodies_of("getTransaction").size(); }
    // Reads back the config of the last sendTransaction body, compact, to compare with the
    // expected text.
    std::string sent_config() { return node().bodies_of("sendTransaction").back()["params"][0]["config"].dump(); }
    // Builds the expected list of sleeps: count pauses of the same length, 200 ms by default,
    // which is the default settings' pause.
    std::vector<Milliseconds> pauses(std::size_t count, Milliseconds each = Milliseconds(200)) {
        return std::vector<Milliseconds>(count, each);
    }
    // A transaction that the node has taken, as a signature text.
    std::string taken() {
        // A real airdrop gives a signature the node knows as taken.
        const std::string text = client().request_airdrop(fresh_key(), 1000).to_string();
        // Clears what the airdrop left in the node's log, so lookup counts and last params taken
        // afterwards come from the confirmation alone.
        node().reset();
        return text;
    }
};

// A taken transaction is found by the first lookup, so the loop makes no pause.
TEST_F(ClientConfirmTest, ATakenTransactionIsConfirmedAtTheFirstLookup) {
    const std::string signature = taken();
    EXPECT_EQ(client().confirm_transaction(signature), (types::ConfirmedTransaction{signature, true, std::nullopt}));
    EXPECT_EQ(lookups(), 1u);
    EXPECT_EQ(node().last_params("getTransaction"), R"([{"version":0,"signature":")" + signature + R"("}])");
    EXPECT_EQ(clock().sleeps(), pauses(0));
}

// Each knob without a count answers one lookup, and "notExecuted" with count 2 answers two: 1 + 2
// + 1 + 1 + 1 = 6 lookups that fail or find nothing, each followed by a 200 ms pause. The seventh
// lookup finds the transaction.
TEST_F(ClientConfirmTest, LookupsThatFindNothingYetOrFailArePausedAndRepeated) {
    const std::string signature = taken();
    // A null result, block height 0 without error, an HTTP failure, a JSON-RPC error, a body that is no JSON.
    node().add_knob({{"kind", "pending"}, {"method", "getTransaction"}});
    node().add_knob({{"kind", "notExecuted"}, {"method", "getTransaction"}, {"count", 2}});
    node().add_knob({{"kind", "http"}, {"method", "getTransaction"}, {"status", 502}, {"body", "Bad Gateway"}});
    node().add_knob({{"kind", "rpcError"}, {"method", "getTransaction"}, {"code", -32004}, {"message", "busy"}});
    node().add_knob({{"kind", "http"}, {"method", "getTransaction"}, {"status", 200}, {"body", "{"}});
    EXPECT_EQ(client().confirm_transaction(signature), (types::ConfirmedTransaction{signature, true, std::nullopt}));
    EXPECT_EQ(lookups(), 7u);
    EXPECT_EQ(clock().sleeps(), pauses(6));
}

// A transaction that failed on the chain ends the loop at its first lookup, with no pause and
// executed false. err is the chain's error as raw JSON text, not the readable form the status call
// gives.
TEST_F(ClientConfirmTest, AFailedTransactionEndsTheLoopWithItsErrorText) {
    node().add_knob({{"kind", "transactionError"},
                     {"method", "requestAirdrop"},
                     {"error", {{"InstructionError", {0, {{"Custom", 1}}}}}}});
    const std::string signature = client().request_airdrop(fresh_key(), 5).to_string();
    EXPECT_EQ(client().confirm_transaction(signature),
              (types::ConfirmedTransaction{signature, false, R"({"InstructionError":[0,{"Custom":1}]})"}));
    EXPECT_EQ(clock().sleeps(), pauses(0));

    // The error is seen before the block height: at height 0 it ends the loop all the same.
    const std::string signature_text(64, '1');
    // The scripted reply has block_height 0 and meta.err "AccountInUse". The err comes back as the
    // JSON text "\"AccountInUse\"", quotes included.
    node().answer("getTransaction", R"({"context":{"slot":3},"block_height":0,"transaction":{"signatures":[],)"
                                    R"("message":{"accountKeys":[],"header":{"numRequiredSignatures":0,)"
                                    R"("numReadonlySignedAccounts":0,"numReadonlyUnsignedAccounts":0},)"
                                    R"("instructions":[]},"validFrom":0},"meta":{"err":"AccountInUse","fee":0}})");
    EXPECT_EQ(client().confirm_transaction(signature_text),
              (types::ConfirmedTransaction{signature_text, false, R"("AccountInUse")"}));
}

// Traced through the rows: the settings are attempts, then pause in milliseconds. {3, 15} makes 3
// lookups and 2 pauses of 15 ms, since no pause follows the last lookup. {0, 200} makes no lookup
// and reports 0 attempts. Absent settings and default-made ones both mean 10 attempts and 200 ms
// pauses.
TEST_F(ClientConfirmTest, RunningOutOfAttemptsFailsAfterTheLastLookupWithoutAPauseAfterIt) {
    const std::string signature = taken();
    struct Case {
        const char* name;
        std::optional<ConfirmationSettings> settings;
        std::size_t lookups;
        std::vector<Milliseconds> pauses;
        std::uint32_t attempts;
    };
    const Case cases[] = {
        {"defaults", std::nullopt, 10, pauses(9), 10},
        {"default-made", ConfirmationSettings{}, 10, pauses(9), 10},
        {"one-attempt", ConfirmationSettings{1, 200}, 1, pauses(0), 1},
        {"three-short-pauses", ConfirmationSettings{3, 15}, 3, pauses(2, Milliseconds(15)), 3},
        {"no-attempt", ConfirmationSettings{0, 200}, 0, pauses(0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the node's log at each row, so lookups() counts only this row's requests.
        node().reset();
        // A hundred "pending" answers cover every lookup of every row, so no row finds the
        // transaction.
        node().add_knob({{"kind", "pending"}, {"method", "getTransaction"}, {"count", 100}});
        // Each row gets its own virtual clock and a client built on it, so the sleeps checked are
        // this row's alone and not the fixture clock's.
        runtime::VirtualClock virtual_time;
        HttpRpcClient timed(node_url(), virtual_time);
        EXPECT_EQ(failure_of([&] { (void)timed.confirm_transaction(signature, c.settings); }),
                  client_failure("Transaction confirmation timed out after " + std::to_string(c.attempts) +
                                 " attempts: " + signature));
        EXPECT_EQ(lookups(), c.lookups);
        EXPECT_EQ(virtual_time.sleeps(), c.pauses);
    }
}

// A header line over the 100 KiB that libcurl takes, as the node's knob sends it.
const nlohmann::ordered_json LONG_HEAD_LINE =
    nlohmann::ordered_json::array({nlohmann::ordered_json::array({"X-Long", std::string(200'000, 'a')})});

// The time-out's cause is the last lookup's failure, and there is none where the node answered that lookup, with null
// or with a transaction not yet run. Each row: the node's answer to the one lookup, and the cause's text ("" for
// none).
TEST_F(ClientConfirmTest, TheTimeOutsCauseIsTheLastLookupWhenItFailed) {
    using Json = nlohmann::ordered_json;
    struct Case {
        const char* name;
        Json knob;
        std::string cause;
    };
    const Case cases[] = {
        {"not-run-yet", {{"kind", "notExecuted"}}, ""},
        {"not-shown-yet", {{"kind", "pending"}}, ""},
        {"http-status", {{"kind", "http"}, {"status", 502}, {"body", "Bad Gateway"}}, "RPC error: Bad Gateway"},
        {"json-rpc-error", {{"kind", "rpcError"}, {"code", -32004}, {"message", "busy"}}, "RPC error: busy"},
        {"body-that-is-no-json", {{"kind", "http"}, {"status", 200}, {"body", "{"}},
         "Network error: error decoding response body: EOF while parsing an object at line 1 column 1"},
        {"result-that-does-not-read", {{"kind", "result"}, {"result", 7}},
         "RPC error: Failed to parse result: invalid type: integer `7`, expected struct GetTransactionResponse"},
        {"head-line-refused", {{"kind", "http"}, {"status", 200}, {"body", "{}"}, {"headers", LONG_HEAD_LINE}},
         "Network error: Reply head refused: one of its lines is longer than the kit accepts (100 KiB or more, line "
         "end included)"},
    };
    // One taken signature serves every row. Each row's settings of one attempt and no pause make
    // its knob answer exactly the single lookup.
    const std::string signature = taken();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json knob = c.knob;
        // The rows name only the answer, and the lookup's method is added here.
        knob["method"] = "getTransaction";
        node().add_knob(knob);
        // velmo_error_of returns the error the call threw, or nothing if it threw none. The ASSERT
        // below stops the row if nothing was thrown.
        const std::optional<error::VelmoError> timed_out =
            velmo::test::velmo_error_of([&] { (void)client().confirm_transaction(signature, ConfirmationSettings{1, 0}); });
        ASSERT_TRUE(timed_out);
        // The outer text is the same for every row. Only the cause differs.
        EXPECT_EQ(timed_out->text(), "RPC error: Transaction confirmation timed out after 1 attempts: " + signature);
        // A lookup the node answered, with null or with a transaction not yet run, leaves no
        // cause, compared here as "".
        EXPECT_EQ(timed_out->cause() ? timed_out->cause()->text() : "", c.cause);
    }
}

// A reply whose head libcurl refuses fails its lookup as any failed request does: the loop goes on to its last
// attempt.
TEST_F(ClientConfirmTest, RefusedReplyHeadsAreWaitedOut) {
    // Ten refused heads match the default ten attempts, so every lookup fails and the loop times
    // out after the tenth.
    const std::string signature = taken();
    node().add_knob({{"kind", "http"},
                     {"method", "getTransaction"},
                     {"count", 10},
                     {"status", 200},
                     {"body", "{}"},
                     {"headers", LONG_HEAD_LINE}});
    // The refused head never becomes the outcome itself: the call fails with the time-out.
    EXPECT_EQ(failure_of([&] { (void)client().confirm_transaction(signature); }),
              client_failure("Transaction confirmation timed out after 10 attempts: " + signature));
    EXPECT_EQ(lookups(), 10u);
}

// The signature text is parsed before the loop starts, so a bad text fails with "Invalid
// signature" and no request is made.
TEST_F(ClientConfirmTest, ATextThatIsNoSignatureFailsBeforeAnyRequest) {
    struct Case {
        const char* name;
        std::string text;
        std::string parse_error;
    };
    // "0OIl" is not base58. The other rows decode, but to a byte count other than a signature's,
    // the empty text to no bytes at all.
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
    // No request of any kind reached the node across all the rows.
    EXPECT_EQ(node().requests().size(), 0u);
}

// Four threads confirm on one client and one shared clock. The four "pending" answers may fall to
// any threads, but each one costs one lookup and one pause, and each thread then finds its
// transaction. So the totals are 4 + 4 = 8 lookups and 4 pauses, however the answers were shared.
TEST_F(ClientConfirmTest, ConfirmationsRunSideBySideOnOneClient) {
    constexpr std::size_t COUNT = 4;
    std::vector<std::string> signatures;
    for (std::size_t i = 0; i < COUNT; ++i) signatures.push_back(taken());
    // Four lookups, whichever confirmations they fall to, find nothing yet.
    node().add_knob({{"kind", "pending"}, {"method", "getTransaction"}, {"count", COUNT}});
    std::vector<types::ConfirmedTransaction> confirmed(COUNT);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < COUNT; ++i) {
        // Each thread writes only its own element of confirmed, so no two threads touch the same
        // slot.
        threads.emplace_back([&, i] { confirmed[i] = client().confirm_transaction(signatures[i]); });
    }
    // Joined before any result is read, so every write is finished when the checks run.
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < COUNT; ++i) {
        EXPECT_EQ(confirmed[i], (types::ConfirmedTransaction{signatures[i], true, std::nullopt}));
    }
    EXPECT_EQ(lookups(), 2 * COUNT);
    EXPECT_EQ(clock().sleeps(), pauses(COUNT));
}

// The settings are traced as maxRetries 4, attempts 2, pause 35 ms, and skipPreflight false. The
// sent config shows maxRetries 4 and skipPreflight false, while waitForExecution stays false in
// both sends. The two lookups with one 35 ms pause between them show the attempts and pause passed
// on to the loop.
TEST_F(ClientConfirmTest, SendAndConfirmPassesItsSettingsOnAndNeverWaitsForExecution) {
    const keyring::Keyring payer = fresh_keyring();
    (void)client().request_airdrop(payer.pubkey(), 1'000'000);

    // The first send, with no settings, is confirmed at its first lookup. That is why the clock
    // holds only the one 35 ms pause at the end.
    const crypto::Bytes first = signed_transfer(client(), payer, fresh_key(), 1);
    EXPECT_EQ(client().send_and_confirm_transaction(first),
              (types::ConfirmedTransaction{first_signature(first).to_string(), true, std::nullopt}));
    EXPECT_EQ(sent_config(), R"({"encoding":"base64","maxRetries":0,"minContextSlot":null,"skipPreflight":true,)"
                             R"("waitForExecution":false})");

    const crypto::Bytes second = signed_transfer(client(), payer, fresh_key(), 2);
    node().add_knob({{"kind", "pending"}, {"method", "getTransaction"}, {"count", 100}});
    const std::string signature = first_signature(second).to_string();
    const SendAndConfirmSettings settings{4, 2, 35, false};
    EXPECT_EQ(failure_of([&] { (void)client().send_and_confirm_transaction(second, settings); }),
              client_failure("Transaction confirmation timed out after 2 attempts: " + signature));
    EXPECT_EQ(sent_config(), R"({"encoding":"base64","maxRetries":4,"minContextSlot":null,"skipPreflight":false,)"
                             R"("waitForExecution":false})");
    EXPECT_EQ(clock().sleeps(), pauses(1, Milliseconds(35)));
}

// request_airdrop_and_confirm takes no settings, and the default limits show in the failing case:
// 10 lookups, 9 pauses of 200 ms.
TEST_F(ClientConfirmTest, AirdropAndConfirmUsesTheDefaultLimits) {
    const ledger::Pubkey recipient = fresh_key();
    const types::ConfirmedTransaction confirmed = client().request_airdrop_and_confirm(recipient, 777);
    EXPECT_TRUE(confirmed.executed);
    EXPECT_EQ(confirmed.err, std::nullopt);
    // The returned signature text parses and prints back unchanged, so it is the canonical text of
    // a signature.
    EXPECT_EQ(ledger::Signature::from_str(confirmed.signature).to_string(), confirmed.signature);
    EXPECT_EQ(node().last_params("getTransaction"), R"([{"version":0,"signature":")" + confirmed.signature + R"("}])");
    EXPECT_EQ(client().get_balance(recipient), 777u);

    node().add_knob({{"kind", "notExecuted"}, {"method", "getTransaction"}, {"count", 100}});
    const Failure timed_out = failure_of([&] { (void)client().request_airdrop_and_confirm(fresh_key(), 778); });
    // rfind at position 0 checks only the prefix, because the signature of the second airdrop is
    // not known ahead.
    EXPECT_EQ(timed_out.text.rfind("RPC error: Transaction confirmation timed out after 10 attempts: ", 0), 0u)
        << timed_out;
    // The first airdrop was confirmed without a pause, so all nine sleeps come from the second
    // one.
    EXPECT_EQ(clock().sleeps(), pauses(9));
}

// A send the node refuses comes back as the node's error, field for field: kind Rpc, its message,
// no status, code −32002. No lookup follows it.
TEST_F(ClientConfirmTest, AFailedSendIsReturnedUnchangedAndNothingIsLookedUp) {
    node().add_knob({{"kind", "rpcError"}, {"method", "sendTransaction"}, {"code", -32002}, {"message", "refused"}});
    const Failure failure = failure_of([&] { (void)client().send_and_confirm_transaction(crypto::Bytes{1}); });
    EXPECT_EQ(failure, (Failure{error::ErrorKind::Rpc, "RPC error: refused", std::nullopt, -32002}));
    EXPECT_EQ(lookups(), 0u);
}

}  // namespace
}  // namespace velmo::rpc::test
