// The account family's balances, "getBalance", "getTokenAccountBalance", "getStakeAccount" and
// "getMinimumBalanceForRentExemption": their request records as they go on the wire, their kit records as Python
// receives them (stake states as their texts), the node's replies read and refused (the response context with them),
// and against the local node what each operation sends, the value it takes out of a scripted answer, and its value
// against what the node holds (its rent rule, README of tools/localnode). The account lookups are in
// accounts_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "client_test_support.hpp"
#include "core/rpc/accounts.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc::wire {
namespace {

using testing::expect_texts;
using testing::U64_MAX;
using testing::written;

// Request records put version 0 first and write the largest u64 data_length as a whole integer,
// not a rounded float.
TEST(RequestWriterTest, BalanceRecordsAsTheyGoOnTheWire) {
    expect_texts({
        {"balance", written(get_balance::GetBalanceRequest{0, "Addr1"}), R"({"version":0,"address":"Addr1"})"},
        {"stake-account", written(get_stake_account::GetStakeAccountRequest{0, "P", false}),
         R"({"version":0,"pubkey":"P","use_frozen":false})"},
        {"token-account-balance", written(get_token_account_balance::GetTokenAccountBalanceRequest{0, "T"}),
         R"({"version":0,"address":"T"})"},
        {"rent-exemption-largest",
         written(get_minimum_balance_for_rent_exemption::GetMinimumBalanceForRentExemptionRequest{0, U64_MAX}),
         R"({"version":0,"data_length":18446744073709551615})"},
    });
}

}  // namespace
}  // namespace velmo::rpc::wire

namespace velmo::rpc::types {
namespace {

using testing::expect_texts;
using testing::written;

// The kit records Python receives use camelCase keys and write absent optionals as null; the token
// balance carries no uiAmount at all, and a StakeAccount holding no info is written as null.
TEST(KitWriterTest, BalanceResultsAsPythonReceivesThem) {
    expect_texts({
        {"get_token_account_balance", written(TokenBalance{"1000", 6, "0.001"}),
         R"({"amount":"1000","decimals":6,"uiAmountString":"0.001"})"},
        {"get_stake_account-unbonding",
         written(StakeAccount{StakeAccountInfo{StakeState::unbonding, 10, 6, 4, 1, std::nullopt, std::nullopt, "Adm",
                                               "Wd", std::nullopt}}),
         R"({"state":"unbonding","kelvins":10,"delegatedBalance":6,"undelegatedBalance":4,"activationRequested":1,)"
         R"("deactivationRequested":null,"validator":null,"adminAuthority":"Adm","withdrawAuthority":"Wd",)"
         R"("rewardReceiver":null})"},
        {"get_stake_account-none", written(StakeAccount{}), "null"},
    });
}

// The enumerators appear in declaration order, so the expected text pins each state's spelling.
TEST(KitWriterTest, StakeStatesAsTheirTexts) {
    const StakeState states[] = {StakeState::inactive, StakeState::activating, StakeState::active,
                                 StakeState::deactivating, StakeState::unbonding};
    std::string texts;
    // Each state is dumped as a JSON string with its quotes, and the texts are joined with no
    // separator.
    for (const StakeState state : states) texts += json::to_json_value(state).dump();
    EXPECT_EQ(texts, R"("inactive""activating""active""deactivating""unbonding")");
}

}  // namespace
}  // namespace velmo::rpc::types

namespace velmo::rpc::test {
namespace {

using testing::expect_errors;
using testing::expect_round_trips;
using types::StakeState;
using wire::get_balance::GetBalanceResponse;
using wire::get_stake_account::GetStakeAccountResponse;
using wire::get_stake_account::StakeAccountInfo;
using wire::get_token_account_balance::GetTokenAccountBalanceResponse;

// The node's replies.

TEST(WireAccountsTest, BalanceAndContextRoundTrip) {
    // Each case gives the reply as read, then the record as written back. A missing version reads
    // as 0 and a missing api_version as null, and the positional form is [version, [slot,
    // api_version], value]. Undeclared keys are skipped at every depth, including "Slot", which
    // differs from "slot" only in case.
    expect_round_trips<GetBalanceResponse>({
        {"only-context-and-value", R"({"context": {"slot": 1}, "value": 10})",
         R"({"version":0,"context":{"slot":1,"api_version":null},"value":10})"},
        {"positional", R"([3, [5, "2.0"], 42])",
         R"({"version":3,"context":{"slot":5,"api_version":"2.0"},"value":42})"},
        {"undeclared-keys-at-every-depth",
         R"({"value": 18446744073709551615, "extra": [1, {"x": null}], "context": {"Slot": "x", "slot": 9,)"
         R"( "api_version": null, "more": {}}, "version": 65535})",
         R"({"version":65535,"context":{"slot":9,"api_version":null},"value":18446744073709551615})"},
        {"context-positional-null-version", R"({"context": [7, null], "value": 0})",
         R"({"version":0,"context":{"slot":7,"api_version":null},"value":0})"},
    });
}

TEST(WireAccountsTest, TokenResultsRoundTrip) {
    // Token keys stay camelCase on the wire. uiAmount is written as a float (5 becomes 5.0), or as
    // null when absent, and the positional order is amount, decimals, uiAmount, uiAmountString.
    expect_round_trips<GetTokenAccountBalanceResponse>({
        {"integer-ui-amount",
         R"({"context": {"slot": 8}, "value": {"amount": "5000", "decimals": 3, "uiAmount": 5,)"
         R"( "uiAmountString": "5"}})",
         R"({"context":{"slot":8,"api_version":null},"value":{"amount":"5000","decimals":3,"uiAmount":5.0,)"
         R"("uiAmountString":"5"}})"},
        {"fraction-and-no-ui-amount", R"({"context": {"slot": 8}, "value": ["1", 1, 0.1, "0.1"]})",
         R"({"context":{"slot":8,"api_version":null},"value":{"amount":"1","decimals":1,"uiAmount":0.1,)"
         R"("uiAmountString":"0.1"}})"},
        {"ui-amount-absent", R"({"context": {"slot": 8}, "value": {"amount": "0", "decimals": 0,)"
                             R"( "uiAmountString": "0"}})",
         R"({"context":{"slot":8,"api_version":null},"value":{"amount":"0","decimals":0,"uiAmount":null,)"
         R"("uiAmountString":"0"}})"},
    });
}

TEST(WireAccountsTest, StakeAccountResultsRoundTrip) {
    // The tagged state {"active": null} is written back as the text "active", and optional fields
    // left out read as null. The positional form follows the ten fields in their written order.
    expect_round_trips<GetStakeAccountResponse>({
        {"stake-account",
         R"({"context": {"slot": 2}, "value": {"state": {"active": null}, "kelvins": 10, "delegated_balance": 6,)"
         R"( "undelegated_balance": 4, "activation_requested": 1, "validator": "Val1", "admin_authority": "Adm",)"
         R"( "withdraw_authority": "Wd"}})",
         R"({"context":{"slot":2,"api_version":null},"value":{"state":"active","kelvins":10,"delegated_balance":6,)"
         R"("undelegated_balance":4,"activation_requested":1,"deactivation_requested":null,"validator":"Val1",)"
         R"("admin_authority":"Adm","withdraw_authority":"Wd","reward_receiver":null}})"},
        {"no-stake-account", R"({"context": {"slot": 2}, "value": null})",
         R"({"context":{"slot":2,"api_version":null},"value":null})"},
        {"positional", R"([[2, null], ["unbonding", 1, 2, 3, null, 4, null, "A", "W", "R"]])",
         R"({"context":{"slot":2,"api_version":null},"value":{"state":"unbonding","kelvins":1,)"
         R"("delegated_balance":2,"undelegated_balance":3,"activation_requested":null,"deactivation_requested":4,)"
         R"("validator":null,"admin_authority":"A","withdraw_authority":"W","reward_receiver":"R"}})"},
    });
}

TEST(WireAccountsTest, StakeStatesByTextOrTaggedForm) {
    const char* const names[] = {"inactive", "activating", "active", "deactivating", "unbonding"};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        std::string text = "\"";
        text += names[i];
        text += '"';
        // The cast maps index i to the ith enumerator, so names must stay in the enumerators'
        // order, starting from 0.
        EXPECT_EQ(testing::read<StakeState>(text), static_cast<StakeState>(i));
        // The same state as a one-key map whose value is null.
        std::string tagged = "{";
        tagged += text;
        tagged += ": null}";
        EXPECT_EQ(testing::read<StakeState>(tagged), static_cast<StakeState>(i));
    }
}

TEST(WireAccountsTest, BalanceResultsRefuseBadShapes) {
    // A number above u64 is read as a float and refused as one, and -0 likewise counts as a float,
    // not as the integer 0. A bad value is reported before the missing context, which is only
    // noticed once the object ends.
    expect_errors<GetBalanceResponse>({
        {"null-result", "null", "invalid type: null, expected struct GetBalanceResponse"},
        {"string-result", R"("10")", "invalid type: string \"10\", expected struct GetBalanceResponse"},
        {"empty-array", "[]", "invalid length 1, expected struct GetBalanceResponse with 3 elements"},
        {"one-element", "[0]", "invalid length 1, expected struct GetBalanceResponse with 3 elements"},
        {"four-elements", "[0, [1, null], 2, 3]", "invalid length 4, expected fewer elements in array"},
        {"no-slot", R"({"context": {}, "value": 1})", "missing field `slot`"},
        {"slot-case", R"({"context": {"Slot": 1}, "value": 1})", "missing field `slot`"},
        {"slot-float", R"({"context": {"slot": 1.0}, "value": 1})",
         "invalid type: floating point `1.0`, expected u64"},
        {"slot-negative", R"({"context": {"slot": -1}, "value": 1})", "invalid value: integer `-1`, expected u64"},
        {"slot-negative-zero", R"({"context": {"slot": -0}, "value": 1})",
         "invalid type: floating point `-0.0`, expected u64"},
        {"slot-string", R"({"context": {"slot": "5"}, "value": 1})", "invalid type: string \"5\", expected u64"},
        {"slot-above-u64", R"({"context": {"slot": 18446744073709551616}, "value": 1})",
         "invalid type: floating point `18446744073709552000.0`, expected u64"},
        {"api-version-number", R"({"context": {"slot": 1, "api_version": 2}, "value": 1})",
         "invalid type: integer `2`, expected a string"},
        {"context-short", R"({"context": [7], "value": 1})",
         "invalid length 1, expected struct RpcResponseContext with 2 elements"},
        {"context-long", R"({"context": [7, null, 1], "value": 1})",
         "invalid length 3, expected fewer elements in array"},
        {"context-null", R"({"context": null, "value": 1})", "invalid type: null, expected struct RpcResponseContext"},
        {"version-null", R"({"version": null, "context": {"slot": 1}, "value": 1})",
         "invalid type: null, expected u16"},
        {"version-too-big", R"({"version": 70000, "context": {"slot": 1}, "value": 1})",
         "invalid value: integer `70000`, expected u16"},
        {"value-missing", R"({"context": {"slot": 1}})", "missing field `value`"},
        {"value-error-before-missing-context", R"({"value": -5})", "invalid value: integer `-5`, expected u64"},
    });
    // uiAmount must be a number but may be absent, uiAmountString must be present, and decimals
    // must fit in a u8, so 256 is refused.
    expect_errors<GetTokenAccountBalanceResponse>({
        {"empty-array", "[]", "invalid length 0, expected struct GetTokenAccountBalanceResponse with 2 elements"},
        {"ui-amount-string", R"({"context": {"slot": 1}, "value": ["1", 1, "1", "1"]})",
         "invalid type: string \"1\", expected f64"},
        {"decimals-too-big", R"({"context": {"slot": 1}, "value": ["1", 256, 1, "1"]})",
         "invalid value: integer `256`, expected u8"},
        {"value-missing-key", R"({"context": {"slot": 1}, "value": {"amount": "1", "decimals": 1}})",
         "missing field `uiAmountString`"},
    });
}

TEST(WireAccountsTest, StakeAccountResultsRefuseBadShapes) {
    // The text given for an unknown state lists every accepted spelling in enumerator order.
    const std::string all_states = "one of `inactive`, `activating`, `active`, `deactivating`, `unbonding`";
    // StakeAccountInfo read on its own, where the positional form starts with the state; keys
    // match by exact case, so "State" leaves state missing.
    expect_errors<StakeAccountInfo>({
        {"state-capitalised", R"(["Active"])", "unknown variant `Active`, expected " + all_states},
        {"state-unit-with-value", R"([{"active": 1}])", "invalid type: integer `1`, expected unit"},
        {"state-empty-map", "[{}]", "invalid value: map, expected map with a single key"},
        {"state-two-keys", R"([{"active": null, "inactive": null}])",
         "invalid value: map, expected map with a single key"},
        {"state-number", "[2]", "invalid type: integer `2`, expected string or map"},
        {"state-key-capitalised", R"({"State": "active", "kelvins": 1})", "missing field `state`"},
    });
    // A value that is a text or a number, rather than null or a record, is refused with the
    // struct's name.
    expect_errors<GetStakeAccountResponse>({
        {"empty-array", "[]", "invalid length 0, expected struct GetStakeAccountResponse with 2 elements"},
        {"value-text", R"({"context": {"slot": 1}, "value": "x"})",
         "invalid type: string \"x\", expected struct StakeAccountInfo"},
        {"value-number", R"({"context": {"slot": 1}, "value": 5})",
         "invalid type: integer `5`, expected struct StakeAccountInfo"},
    });
}

// Against the local node.

const ParamsCase BALANCE_PARAMS[] = {
    {"balance", [](HttpRpcClient& c) { c.get_balance(KEY); }, "getBalance",
     R"([{"version":0,"address":")" + K + R"("}])"},
    {"stake-account", [](HttpRpcClient& c) { c.get_stake_account(KEY); }, "getStakeAccount",
     R"([{"version":0,"pubkey":")" + K + R"(","use_frozen":false}])"},
    {"token-account-balance", [](HttpRpcClient& c) { c.get_token_account_balance(KEY); }, "getTokenAccountBalance",
     R"([{"version":0,"address":")" + K + R"("}])"},
    {"rent-minimum", [](HttpRpcClient& c) { c.get_minimum_balance_for_rent_exemption(18446744073709551615u); },
     "getMinimumBalanceForRentExemption", R"([{"version":0,"data_length":18446744073709551615}])"},
};

// Each BALANCE_PARAMS case pairs a client call with the method and params text it must send: a
// one-element array holding the request record, with the largest u64 data_length kept exact.
TEST_F(ClientParamsTest, BalanceOperationsSendTheirMethodAndParams) { expect_sent(BALANCE_PARAMS); }

// Each case scripts the node's result for one method and checks what the call returns; in the
// balance reply, slot 77 is read and only the value 42 comes back.
const AnswerCase BALANCE_VALUES[] = {
    {"balance", "getBalance", R"({"context":{"slot":77},"value":42})",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_balance(KEY), 42u); }},
    {"stake-account", "getStakeAccount",
     R"({"context":{"slot":1},"value":{"state":"active","kelvins":8,"delegated_balance":6,"undelegated_balance":2,)"
     R"("activation_requested":3,"deactivation_requested":null,"validator":"v","admin_authority":"a",)"
     R"("withdraw_authority":"w","reward_receiver":"r"}})",
     [](HttpRpcClient& c) {
         // Positional StakeAccountInfo: state, kelvins, delegated, undelegated, activation
         // requested, deactivation requested (null here), validator, admin, withdraw, reward
         // receiver.
         EXPECT_EQ(c.get_stake_account(KEY),
                   (types::StakeAccountInfo{types::StakeState::active, 8, 6, 2, 3, std::nullopt, "v", "a", "w", "r"}));
     }},
    {"token-account-balance", "getTokenAccountBalance",
     R"({"context":{"slot":1},"value":{"amount":"25","decimals":0,"uiAmountString":"25"}})",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_token_account_balance(KEY), (types::TokenBalance{"25", 0, "25"})); }},
    // The node's number, not its rent rule's.
    {"rent-minimum", "getMinimumBalanceForRentExemption", "18446744073709551615",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_minimum_balance_for_rent_exemption(0), 18446744073709551615u); }},
};

TEST_F(ClientValuesTest, BalanceValuesComeOutOfTheirRecords) { expect_values(BALANCE_VALUES); }

// The fixture's client talks to the local node, and node() scripts its answers and reports the
// params it last received.
class ClientBalancesTest : public LocalNodeTest {};

TEST_F(ClientBalancesTest, RentMinimumFollowsTheNodesRule) {
    struct Case {
        const char* name;
        std::uint64_t data_length;
        std::uint64_t minimum;  // (128 + n) * 3480 * 2
    };
    // Worked values of (128 + n) x 6960: 128 x 6960 = 890,880; 228 x 6960 = 1,586,880; 1,048,704 x
    // 6960 = 7,298,979,840, which needs more than 32 bits.
    const Case cases[] = {
        {"empty", 0, 890'880}, {"hundred-bytes", 100, 1'586'880}, {"mebibyte", 1 << 20, 7'298'979'840}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The minimum is the local node's own answer, not a number computed by the test.
        EXPECT_EQ(client().get_minimum_balance_for_rent_exemption(c.data_length), c.minimum);
        // The params must carry the length exactly as asked, as an integer.
        EXPECT_EQ(node().last_params("getMinimumBalanceForRentExemption"),
                  R"([{"version":0,"data_length":)" + std::to_string(c.data_length) + "}]");
    }
}

TEST_F(ClientBalancesTest, StakeAccountIsEmptyWhenTheNodeHasNone) {
    // Before anything is scripted, the node has no stake account for a new key, and the client
    // gives nullopt rather than failing.
    EXPECT_EQ(client().get_stake_account(fresh_key()), std::nullopt);
    // From here on, the node answers getStakeAccount with this record whatever the key.
    node().answer("getStakeAccount", R"({"context":{"slot":1},
        "value":{"state":"unbonding","kelvins":9,"delegated_balance":5,"undelegated_balance":4,
        "activation_requested":null,"deactivation_requested":3,"validator":"v","admin_authority":"a",
        "withdraw_authority":"w","reward_receiver":null}})");
    // A null activation_requested and a null reward_receiver come back as nullopt, while
    // deactivation_requested 3 is kept.
    EXPECT_EQ(client().get_stake_account(fresh_key()),
              (types::StakeAccountInfo{types::StakeState::unbonding, 9, 5, 4, std::nullopt, 3, "v", "a", "w",
                                       std::nullopt}));
}

TEST_F(ClientBalancesTest, TokenBalanceIgnoresTheFloatingAmount) {
    // uiAmount is given as a number, as null and left out; all three give the same record, since
    // TokenBalance keeps only amount, decimals and uiAmountString.
    for (const char* ui_amount : {R"(,"uiAmount":1.5)", R"(,"uiAmount":null)", ""}) {
        SCOPED_TRACE(ui_amount);
        node().answer("getTokenAccountBalance", std::string(R"({"context":{"slot":1},"value":{"amount":"1500",)") +
                                                    R"("decimals":3)" + ui_amount + R"(,"uiAmountString":"1.5"}})");
        EXPECT_EQ(client().get_token_account_balance(fresh_key()), (types::TokenBalance{"1500", 3, "1.5"}));
    }
    // Unlike a stake account, a null token balance is not read as none; it is refused as a failure
    // to parse the result.
    node().answer("getTokenAccountBalance", R"({"context":{"slot":1},"value":null})");
    EXPECT_EQ(failure_of([&] { (void)client().get_token_account_balance(fresh_key()); }),
              client_failure("Failed to parse result: invalid type: null, expected struct TokenAccountBalance"));
}

}  // namespace
}  // namespace velmo::rpc::test
