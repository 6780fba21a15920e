// The kit's result records as Python receives them: one row per operation of the RPC client, written with the
// generic writer and compared with the exact compact JSON. Every key in declaration order, unset optional members
// as null, public keys and signatures as arrays of their bytes, enumerations as text. (get_account_info is turned
// into a dict by the Python class itself; the subscription and workflow-lineage records are declared with the
// node's records and tested there.)
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/json/writer.hpp"
#include "core/rpc/http_rpc_client.hpp"

namespace velmo::rpc::types {
namespace {

// "[v,v,...,v]": the written form of a key or signature whose bytes are all v.
std::string same_bytes(unsigned value, std::size_t count) {
    // For value 7 and count 3 this gives "[7,7,7]". A comma goes before each element after the
    // first, so there is none at the end, and a count of 0 gives "[]".
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        out += std::to_string(value);
    }
    return out + "]";
}

// Fills every byte of the key with one value; the tables expect it written as same_bytes(value,
// PUBKEY_BYTES).
ledger::Pubkey key_of(std::uint8_t value) {
    ledger::Pubkey::Array bytes;
    bytes.fill(value);
    return ledger::Pubkey(bytes);
}

// The same for signatures, whose written form is compared with same_bytes(value, SIGNATURE_BYTES).
ledger::Signature signature_of(std::uint8_t value) {
    ledger::Signature::Array bytes;
    bytes.fill(value);
    return ledger::Signature(bytes);
}

// Joins the parts; the expected texts below are built from pieces of known JSON.
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    // Each part is a string_view, so the loop copies only the view, and each part's characters are
    // appended once.
    for (const auto part : parts) out += part;
    return out;
}

template <class T>
std::string written(const T& result) {
    // Builds the generic JSON value and dumps it with no indent, which nlohmann writes compactly
    // with no spaces, matching the expected texts.
    return json::to_json_value(result).dump();
}

// The expected texts use SYSTEM_KEY wherever a record holds ledger::Pubkey(), and KEY_7 wherever
// it holds key_of(7).
const std::string SYSTEM_KEY = same_bytes(0, ledger::PUBKEY_BYTES);
const std::string KEY_7 = same_bytes(7, ledger::PUBKEY_BYTES);

// The members follow account_json's key order: kelvin, owner, the data pair, executable, rentEpoch
// 18 and space 3. Only kelvin varies, so rows can try the u64 extremes.
AccountInfo account(std::uint64_t kelvin) { return {kelvin, ledger::Pubkey(), {"AQID", "base64"}, true, 18, 3}; }

// kelvin is passed as text so that the 64-bit maximum can be spliced in exactly as it is written,
// "18446744073709551615".
std::string account_json(const std::string& kelvin) {
    return cat({R"({"kelvin":)", kelvin, R"(,"owner":)", SYSTEM_KEY,
                R"(,"data":["AQID","base64"],"executable":true,"rentEpoch":18,"space":3})"});
}

// The header is {1, 0, 1}, the account keys are key_of(7) and then the default key, and there is
// one instruction with program index 1 and accounts {0, 3}. validFrom is negative, so the row
// checks that signed values keep their sign.
TransactionData two_signature_transaction() {
    return {{signature_of(1), signature_of(2)},
            {{1, 0, 1}, {key_of(7), ledger::Pubkey()}, {{1, {0, 3}, "3Bxs"}}},
            -1700000000000};
}

// Mirrors two_signature_transaction field for field, with the nested header and instruction keys
// in declaration order.
std::string transaction_json() {
    return cat({R"({"signatures":[)", same_bytes(1, ledger::SIGNATURE_BYTES), ",",
                same_bytes(2, ledger::SIGNATURE_BYTES),
                R"(],"message":{"header":{"numRequiredSignatures":1,"numReadonlySignedAccounts":0,)"
                R"("numReadonlyUnsignedAccounts":1},"accountKeys":[)",
                KEY_7, ",", SYSTEM_KEY,
                R"(],"instructions":[{"programIdIndex":1,"accounts":[0,3],"data":"3Bxs"}]},"validFrom":-1700000000000})"});
}

// The written form of TransactionStatusMetadata{5000, {}, {}, {}, {}}: the fee kept, and each of
// the four unset optional members written as null rather than left out.
const std::string EMPTY_META = R"({"fee":5000,"err":null,"logMessages":null,"innerInstructions":null,)"
                               R"("computeUnitsConsumed":null})";

TEST(KitWriterTest, EachOperationsResultAsPythonReceivesIt) {
    constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();
    // err already holds quoted text, so the writer escapes it as a string instead of embedding it
    // as JSON. The expected meta therefore contains "\"BlockhashNotFound\"", and the same happens
    // to the object text in get_transactions.
    const TransactionStatusMetadata full_meta{
        5000, R"("BlockhashNotFound")", std::vector<std::string>{"log 1"},
        std::vector<InnerInstruction>{{2, {4, {255}, ""}}}, 150};
    // written is produced while the table is built, and expected is the exact compact text. Both
    // are plain strings, so a mismatch prints the two texts side by side.
    struct Case {
        const char* name;
        std::string written;
        std::string expected;
    };
    // A missing account in the middle stays as null, so positions line up with the request.
    // AccountsByOwnerPage writes as a two-element array, not an object. A default TransactionData
    // writes zeros and empty arrays, and an empty StakeAccount writes as bare null. FeeResponse{}
    // gives {"value":null}, and the account index 255 stays a plain number.
    const Case cases[] = {
        {"get_multiple_accounts-middle-missing",
         written(MultipleAccounts{account(U64_MAX), std::nullopt, account(0)}),
         cat({"[", account_json("18446744073709551615"), ",null,", account_json("0"), "]"})},
        {"get_all_accounts", written(std::vector<AllAccountsEntry>{{"Addr1", account(1)}}),
         cat({R"([{"pubkey":"Addr1","account":)", account_json("1"), "}]"})},
        {"get_all_accounts-empty", written(std::vector<AllAccountsEntry>{}), "[]"},
        {"get_accounts_by_owner-no-pagination",
         written(AccountsByOwnerPage{{{key_of(7), account(1)}}, std::nullopt}),
         cat({R"([[{"pubkey":)", KEY_7, R"(,"account":)", account_json("1"), "}],null]"})},
        {"get_accounts_by_owner-last-page", written(AccountsByOwnerPage{{}, PaginationInfo{false, std::nullopt}}),
         R"([[],{"hasMore":false,"nextCursor":null}])"},
        {"get_accounts_by_owner-more", written(AccountsByOwnerPage{{}, PaginationInfo{true, "c2"}}),
         R"([[],{"hasMore":true,"nextCursor":"c2"}])"},
        {"get_token_account_balance", written(TokenBalance{"1000", 6, "0.001"}),
         R"({"amount":"1000","decimals":6,"uiAmountString":"0.001"})"},
        {"get_transaction-no-block-time",
         written(TransactionResponse{7, std::nullopt, {5000, {}, {}, {}, {}}, two_signature_transaction()}),
         cat({R"({"blockHeight":7,"blockTime":null,"meta":)", EMPTY_META, R"(,"transaction":)", transaction_json(),
              "}"})},
        {"get_transaction-full-meta", written(TransactionResponse{7, -3, full_meta, {}}),
         R"({"blockHeight":7,"blockTime":-3,"meta":{"fee":5000,"err":"\"BlockhashNotFound\"",)"
         R"("logMessages":["log 1"],"innerInstructions":[{"instructionIndex":2,"instruction":{"programIdIndex":4,)"
         R"("accounts":[255],"data":""}}],"computeUnitsConsumed":150},"transaction":{"signatures":[],"message":{)"
         R"("header":{"numRequiredSignatures":0,"numReadonlySignedAccounts":0,"numReadonlyUnsignedAccounts":0},)"
         R"("accountKeys":[],"instructions":[]},"validFrom":0}})"},
        {"get_block-signatures-only",
         written(BlockInfo{"H", 1, -5, std::nullopt, std::vector<std::string>{"S1"}}),
         R"({"blockhash":"H","blockHeight":1,"blockTime":-5,"transactions":null,"signatures":["S1"]})"},
        {"get_block-transactions",
         written(BlockInfo{"H", 1, 2,
                           std::vector<TransactionWithMeta>{{two_signature_transaction(), std::nullopt},
                                                            {{}, TransactionStatusMetadata{5000, {}, {}, {}, {}}}},
                           std::nullopt}),
         cat({R"({"blockhash":"H","blockHeight":1,"blockTime":2,"transactions":[{"transaction":)", transaction_json(),
              R"(,"meta":null},{"transaction":{"signatures":[],"message":{"header":{"numRequiredSignatures":0,)"
              R"("numReadonlySignedAccounts":0,"numReadonlyUnsignedAccounts":0},"accountKeys":[],"instructions":[]},)"
              R"("validFrom":0},"meta":)",
              EMPTY_META, R"(}],"signatures":null})"})},
        {"get_transactions",
         written(std::vector<TransactionInfo>{{"S", 1, std::nullopt, R"({"InstructionError":[0,"Custom"]})", "0"}}),
         R"([{"signature":"S","slot":1,"blockTime":null,"err":"{\"InstructionError\":[0,\"Custom\"]}",)"
         R"("version":"0"}])"},
        {"get_signature_statuses-first-unknown",
         written(SignatureStatuses{std::nullopt, SignatureStatus{9, false, "Blockhash not found"}}),
         R"([null,{"slot":9,"executed":false,"err":"Blockhash not found"}])"},
        {"get_signatures_for_address", written(std::vector<SignatureInfo>{{"S", 3, -1, std::nullopt}}),
         R"([{"signature":"S","blockHeight":3,"blockTime":-1,"err":null}])"},
        {"get_triggered_transactions", written(std::vector<TriggeredTransaction>{{"S", U64_MAX}}),
         R"([{"signature":"S","blockNumber":18446744073709551615}])"},
        {"confirm_transaction-executed", written(ConfirmedTransaction{"S", true, std::nullopt}),
         R"({"signature":"S","executed":true,"err":null})"},
        {"confirm_transaction-failed", written(ConfirmedTransaction{"S", false, "InsufficientFundsForFee"}),
         R"({"signature":"S","executed":false,"err":"InsufficientFundsForFee"})"},
        {"get_fee_for_message-unknown", written(FeeResponse{}), R"({"value":null})"},
        {"get_fee_for_message", written(FeeResponse{5000}), R"({"value":5000})"},
        {"get_epoch_info-no-count", written(EpochInfo{3, 4, 5, 6, 7, std::nullopt}),
         R"({"epoch":3,"slotIndex":4,"slotsInEpoch":5,"absoluteSlot":6,"blockHeight":7,"transactionCount":null})"},
        {"get_stake_account-unbonding",
         written(StakeAccount{StakeAccountInfo{StakeState::unbonding, 10, 6, 4, 1, std::nullopt, std::nullopt, "Adm",
                                               "Wd", std::nullopt}}),
         R"({"state":"unbonding","kelvins":10,"delegatedBalance":6,"undelegatedBalance":4,"activationRequested":1,)"
         R"("deactivationRequested":null,"validator":null,"adminAuthority":"Adm","withdrawAuthority":"Wd",)"
         R"("rewardReceiver":null})"},
        {"get_stake_account-none", written(StakeAccount{}), "null"},
        {"get_validator_accounts",
         written(std::vector<ValidatorAccountInfo>{{5, "Pk", "Sk", "Wk", 100, "/ip4/1.2.3.4/tcp/1", "/dns/s/tcp/2"}}),
         R"([{"commission":5,"pubkey":"Pk","signingKey":"Sk","withdrawalKey":"Wk","stake":100,)"
         R"("address":"/ip4/1.2.3.4/tcp/1","subdagSyncAddress":"/dns/s/tcp/2"}])"},
        {"get_cluster_nodes-round-unset",
         written(std::vector<ClusterNodeInfo>{{1, "A", "h", "Ak", "Pk", "Nk", std::nullopt}}),
         R"([{"stake":1,"address":"A","hostname":"h","authorityPubkey":"Ak","protocolPubkey":"Pk",)"
         R"("networkPubkey":"Nk","lastCommittedRound":null}])"},
        {"get_connected_full_nodes", written(std::vector<ConnectedNode>{{"K1", 5}, {"K2", 0}}),
         R"([{"publicKey":"K1","connectedMs":5},{"publicKey":"K2","connectedMs":0}])"},
        {"get_rex_requests",
         written(std::vector<RexInfoAndDuties>{
             {"C", "n", true, "d", "hourly", "t0", "t1", 4294967295, 250, {{"t2", {"V1", "V2"}}}},
             {"C", "m", false, "", "", "", "", 0, 0, {}}}),
         R"([{"creator":"C","nonce":"n","isActive":true,"description":"d","updateFrequency":"hourly",)"
         R"("startingTimestamp":"t0","createdAt":"t1","validatorsPerDuty":4294967295,"rexRequestDelayMs":250,)"
         R"("duties":[{"targetTimestamp":"t2","assignedValidators":["V1","V2"]}]},{"creator":"C","nonce":"m",)"
         R"("isActive":false,"description":"","updateFrequency":"","startingTimestamp":"","createdAt":"",)"
         R"("validatorsPerDuty":0,"rexRequestDelayMs":0,"duties":[]}])"},
        {"get_validator_health", written(ValidatorHealth{"ok"}), R"({"status":"ok"})"},
        {"send_admin_transaction", written(SubmitEpochChangeResponse{true}), R"({"success":true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Plain text comparison: any reordering, extra space or missing null makes the texts
        // differ.
        EXPECT_EQ(c.written, c.expected);
    }
}

// Each of the five states is written as its lowercase name in quotes.
TEST(KitWriterTest, StakeStatesAsTheirTexts) {
    const StakeState states[] = {StakeState::inactive, StakeState::activating, StakeState::active,
                                 StakeState::deactivating, StakeState::unbonding};
    std::string texts;
    // Appending the dumps with no separator yields a single string, so one comparison checks all
    // five states and their order.
    for (const StakeState state : states) texts += json::to_json_value(state).dump();
    EXPECT_EQ(texts, R"("inactive""activating""active""deactivating""unbonding")");
}

}  // namespace
}  // namespace velmo::rpc::types
