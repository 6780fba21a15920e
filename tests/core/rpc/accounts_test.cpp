// The account lookups, "getAccountInfo", "getMultipleAccounts", "getAllAccounts" and "getAccountsByOwner": their
// request records as they go on the wire, their kit records as Python receives them, the node's replies read and
// refused, the conversions into the kit's records (the owner and address texts parsed), and against the local node
// what each operation sends, the value it takes out of a scripted answer, and the accounts it reads back as the node
// holds them (an airdrop's recipient, accounts seeded with data, owner and flag). The family's balances are in
// accounts_balances_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client_test_support.hpp"
#include "core/rpc/accounts.hpp"
#include "core/rpc/conversions.hpp"
#include "kit_test_support.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc::wire {
namespace {

using testing::expect_texts;
using testing::U64_MAX;
using testing::written;

// Each row gives a case name, the text `written` makes of a wire request record, and the JSON that
// text must equal. The rows cover each lookup's request with its optional config absent, empty and
// filled, plus the three forms of the stake filter.
TEST(RequestWriterTest, AccountLookupRecordsAsTheyGoOnTheWire) {
    using namespace get_accounts_by_owner;
    // The optional members are written two ways. An unset get_account_info config becomes
    // "config":null, and an empty one still writes its unset dataSlice and minContextSlot as null.
    // get_all_accounts and get_accounts_by_owner instead leave out every unset member, so an empty
    // GetAccountsByOwnerConfig becomes "config":{}. U64_MAX goes out as the full number
    // 18446744073709551615, while the slot "5" stays a text. Addresses keep their order, and an
    // empty address is kept.
    expect_texts({
        {"account-info-as-the-client-sends-it",
         written(get_account_info::GetAccountInfoRequest{0, "A", get_account_info::GetAccountInfoConfig{}}),
         R"({"version":0,"address":"A","config":{"dataSlice":null,"minContextSlot":null}})"},
        {"account-info-without-config", written(get_account_info::GetAccountInfoRequest{0, "A", std::nullopt}),
         R"({"version":0,"address":"A","config":null})"},
        {"account-info-slice-and-text-slot",
         written(get_account_info::GetAccountInfoRequest{
             0, "A", get_account_info::GetAccountInfoConfig{get_account_info::DataSliceConfig{1, U64_MAX}, "5"}}),
         R"({"version":0,"address":"A","config":{"dataSlice":{"offset":1,"length":18446744073709551615},)"
         R"("minContextSlot":"5"}})"},
        {"all-accounts-without-config", written(get_all_accounts::GetAllAccountsRequest{}), R"({"version":0})"},
        {"all-accounts-include-data-false",
         written(get_all_accounts::GetAllAccountsRequest{0, get_all_accounts::GetAllAccountsConfig{std::nullopt, false}}),
         R"({"version":0,"config":{"includeData":false}})"},
        {"all-accounts-full-config",
         written(get_all_accounts::GetAllAccountsRequest{0, get_all_accounts::GetAllAccountsConfig{"base64", true}}),
         R"({"version":0,"config":{"encoding":"base64","includeData":true}})"},
        {"multiple-accounts-none", written(get_multiple_accounts::GetMultipleAccountsRequest{}),
         R"({"version":0,"addresses":[]})"},
        {"multiple-accounts-in-order", written(get_multiple_accounts::GetMultipleAccountsRequest{0, {"B", "A", ""}}),
         R"({"version":0,"addresses":["B","A",""]})"},
        {"by-owner-program-filter-no-config",
         written(GetAccountsByOwnerRequest{0, "O", ProgramAccounts{}, std::nullopt}),
         R"({"version":0,"owner":"O","filter":{"type":"programAccounts"}})"},
        {"by-owner-config-with-nothing-set",
         written(GetAccountsByOwnerRequest{0, "O", TokenAccounts{"M"}, GetAccountsByOwnerConfig{}}),
         R"({"version":0,"owner":"O","filter":{"type":"tokenAccounts","mint":"M"},"config":{}})"},
        {"by-owner-token-filter-without-mint",
         written(GetAccountsByOwnerRequest{0, "O", TokenAccounts{}, GetAccountsByOwnerConfig{10, "C"}}),
         R"({"version":0,"owner":"O","filter":{"type":"tokenAccounts"},"config":{"limit":10,"after":"C"}})"},
        {"by-owner-only-after",
         written(GetAccountsByOwnerRequest{0, "O", ProgramAccounts{}, GetAccountsByOwnerConfig{std::nullopt, "C"}}),
         R"({"version":0,"owner":"O","filter":{"type":"programAccounts"},"config":{"after":"C"}})"},
        {"stake-filter-authority-only",
         written(AccountFilter{StakeAccounts{StakeAuthority::Withdrawer, std::nullopt}}),
         R"({"type":"stakeAccounts","authority":"withdrawer"})"},
        {"stake-filter-validator-only", written(AccountFilter{StakeAccounts{std::nullopt, "V"}}),
         R"({"type":"stakeAccounts","validator":"V"})"},
        {"stake-filter-both", written(AccountFilter{StakeAccounts{StakeAuthority::Staker, "V"}}),
         R"({"type":"stakeAccounts","authority":"staker","validator":"V"})"},
    });
}

}  // namespace
}  // namespace velmo::rpc::wire

namespace velmo::rpc::types {
namespace {

using testing::account;
using testing::account_json;
using testing::cat;
using testing::expect_texts;
using testing::key_of;
using testing::KEY_7;
using testing::written;

// get_account_info has no row: the Python class turns its record into a dict itself.
TEST(KitWriterTest, AccountLookupResultsAsPythonReceivesThem) {
    using testing::U64_MAX;
    // A missing account in MultipleAccounts is written as null at its own place, so positions
    // still match the request. AccountsByOwnerPage is written as a two-element array of accounts
    // and pagination, with null when there is no pagination. Its pagination members are camelCase
    // (hasMore, nextCursor), unlike the snake_case has_more and next_cursor read from the node
    // further down.
    expect_texts({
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
    });
}

}  // namespace
}  // namespace velmo::rpc::types

namespace velmo::rpc::test {
namespace {

using testing::expect_errors;
using testing::expect_round_trips;
using testing::read;
using wire::get_account_info::AccountInfoResponse;
using wire::get_accounts_by_owner::GetAccountsByOwnerResponse;
using wire::get_all_accounts::GetAllAccountsResponse;
using wire::get_multiple_accounts::MultipleAccountsResponse;

// The node's replies.

constexpr std::string_view OWNER = "11111111111111111111111111111111";

// Reading a reply and writing it back makes the spacing compact and fills an absent api_version
// with null. An account may arrive as an object or as a positional array, and it is always written
// back as an object.
TEST(WireAccountsTest, AccountResultsRoundTrip) {
    // The same account appears twice: once with spaces, as a reply may carry it, and once in the
    // compact form that writing produces.
    const std::string account = R"({"kelvin": 5000000000, "owner": ")" + std::string(OWNER) +
                                R"(", "data": ["AQID", "base64"], "executable": false, "rentEpoch": 18,)"
                                R"( "space": 3})";
    const std::string account_written = R"({"kelvin":5000000000,"owner":")" + std::string(OWNER) +
                                        R"(","data":["AQID","base64"],"executable":false,"rentEpoch":18,"space":3})";
    const std::string info = R"({"context": {"slot": 77, "api_version": "1.0"}, "value": )" + account + "}";
    EXPECT_EQ(testing::round_trip<AccountInfoResponse>(info),
              R"({"context":{"slot":77,"api_version":"1.0"},"value":)" + account_written + "}");
    EXPECT_EQ(testing::round_trip<AccountInfoResponse>(R"({"context": {"slot": 1}, "value": null})"),
              R"({"context":{"slot":1,"api_version":null},"value":null})");
    // A reply with no "value" member reads the same as one with "value":null, meaning no account.
    EXPECT_EQ(testing::round_trip<AccountInfoResponse>(R"({"context": {"slot": 1}})"),
              R"({"context":{"slot":1,"api_version":null},"value":null})");

    // The second entry is fully positional, [pubkey, [kelvin, owner, data, executable, rentEpoch,
    // space]], so the array order matches the member order of the written object.
    const std::string all = R"({"context": {"slot": 2}, "value": [{"pubkey": "A1", "account": )" + account +
                            R"(}, ["B2", [1, "o", [], true, 0, 0]]]})";
    EXPECT_EQ(testing::round_trip<GetAllAccountsResponse>(all),
              R"({"context":{"slot":2,"api_version":null},"value":[{"pubkey":"A1","account":)" + account_written +
                  R"(},{"pubkey":"B2","account":{"kelvin":1,"owner":"o","data":[],"executable":true,"rentEpoch":0,)"
                  R"("space":0}}]})");

    const std::string multiple = R"({"context": {"slot": 3}, "value": [null, )" + account + ", null]}";
    EXPECT_EQ(testing::round_trip<MultipleAccountsResponse>(multiple),
              R"({"context":{"slot":3,"api_version":null},"value":[null,)" + account_written + ",null]}");
    // Reading keeps the nulls in place, so element 1 is the only account present.
    const auto read = testing::read<MultipleAccountsResponse>(multiple);
    ASSERT_EQ(read.value.size(), 3u);
    EXPECT_FALSE(read.value[0].has_value());
    // 5000000000 is above the 32-bit range, so kelvin must hold a 64-bit value for this to compare
    // equal.
    EXPECT_EQ(read.value[1]->kelvin, 5000000000u);
    EXPECT_FALSE(read.value[2].has_value());
}

// Pagination is read and written in snake_case, and the written form starts with "version":0. In
// the positional form [0, [4, null], [], null] the elements are version, context as [slot,
// api_version], value and pagination.
TEST(WireAccountsTest, OwnerResultsRoundTrip) {
    expect_round_trips<GetAccountsByOwnerResponse>({
        {"with-pagination",
         R"({"context": {"slot": 4}, "value": [{"pubkey": "P", "account": [1, "o", ["d"], false, 2, 3]}],)"
         R"( "pagination": {"has_more": true, "next_cursor": "c1"}})",
         R"({"version":0,"context":{"slot":4,"api_version":null},"value":[{"pubkey":"P","account":{"kelvin":1,)"
         R"("owner":"o","data":["d"],"executable":false,"rentEpoch":2,"space":3}}],)"
         R"("pagination":{"has_more":true,"next_cursor":"c1"}})"},
        {"cursor-null",
         R"({"context": {"slot": 4}, "value": [], "pagination": {"has_more": false, "next_cursor": null}})",
         R"({"version":0,"context":{"slot":4,"api_version":null},"value":[],)"
         R"("pagination":{"has_more":false,"next_cursor":null}})"},
        {"pagination-null", R"({"context": {"slot": 4}, "value": [], "pagination": null})",
         R"({"version":0,"context":{"slot":4,"api_version":null},"value":[],"pagination":null})"},
        {"positional-null-pagination", R"([0, [4, null], [], null])",
         R"({"version":0,"context":{"slot":4,"api_version":null},"value":[],"pagination":null})"},
    });
}

// Each row pairs a malformed reply with the exact message the reader gives for it. The message
// names the member or element type that failed to read.
TEST(WireAccountsTest, AccountResultsRefuseBadShapes) {
    // Wraps one account value in an object reply that has a context at slot 1, so each case
    // changes only the value.
    const auto with_value = [](std::string_view value) {
        std::string reply = R"({"context": {"slot": 1}, "value": )";
        reply += value;
        reply += '}';
        return reply;
    };
    // Only the camelCase member name is accepted, so "rent_epoch" is ignored and rentEpoch counts
    // as missing.
    const std::string rent_snake = with_value(
        R"({"kelvin": 1, "owner": "o", "data": [], "executable": true, "rent_epoch": 1, "space": 1})");
    // Positional accounts check each element's type: space must be a non-negative integer, kelvin
    // an integer, executable a boolean and data an array.
    const std::string space_negative = with_value(R"([1, "o", [], true, 1, -1])");
    const std::string kelvin_float = with_value(R"([1.5, "o", [], true, 1, 1])");
    const std::string executable_number = with_value(R"([1, "o", [], 1, 1, 1])");
    const std::string data_string = with_value(R"([1, "o", "AQID", true, 1, 1])");
    const std::string value_string = with_value(R"("account")");
    // An empty positional reply is refused because this record needs two elements, context and
    // value.
    expect_errors<AccountInfoResponse>({
        {"empty-array", "[]", "invalid length 0, expected struct AccountInfoResponse with 2 elements"},
        {"rent-epoch-snake-case", rent_snake, "missing field `rentEpoch`"},
        {"space-negative", space_negative, "invalid value: integer `-1`, expected usize"},
        {"kelvin-float", kelvin_float, "invalid type: floating point `1.5`, expected u64"},
        {"executable-number", executable_number, "invalid type: integer `1`, expected a boolean"},
        {"data-string", data_string, "invalid type: string \"AQID\", expected a sequence"},
        {"value-string", value_string, "invalid type: string \"account\", expected struct AccountInfoResponseValue"},
        {"no-context", R"({"value": null})", "missing field `context`"},
    });
    // Unlike get_account_info, where a null value means no account, the list here may hold nulls
    // but may not itself be null.
    expect_errors<MultipleAccountsResponse>({
        {"empty-array", "[]", "invalid length 0, expected struct MultipleAccountsResponse with 2 elements"},
        {"element-number", R"({"context": {"slot": 1}, "value": [null, 5]})",
         "invalid type: integer `5`, expected struct AccountInfoResponseValue"},
        {"value-null", R"({"context": {"slot": 1}, "value": null})", "invalid type: null, expected a sequence"},
    });
    // Entries of getAllAccounts may not be null. A positional entry needs both of its members,
    // pubkey and account.
    expect_errors<GetAllAccountsResponse>({
        {"empty-array", "[]", "invalid length 0, expected struct GetAllAccountsResponse with 2 elements"},
        {"entry-null", R"({"context": {"slot": 1}, "value": [null]})",
         "invalid type: null, expected struct AllAccountsEntry"},
        {"entry-short", R"({"context": {"slot": 1}, "value": [["P"]]})",
         "invalid length 1, expected struct AllAccountsEntry with 2 elements"},
        {"account-missing", R"({"context": {"slot": 1}, "value": [{"pubkey": "P"}]})", "missing field `account`"},
    });
    // Pagination is read only under snake_case names. The positional form needs all four elements,
    // even though the object form accepts a missing pagination.
    expect_errors<GetAccountsByOwnerResponse>({
        {"empty-array", "[]", "invalid length 1, expected struct GetAccountsByOwnerResponse with 4 elements"},
        {"has-more-camel-case", R"({"context": {"slot": 1}, "value": [], "pagination": {"hasMore": true}})",
         "missing field `has_more`"},
        {"positional-without-pagination", "[0, [1, null], []]",
         "invalid length 3, expected struct GetAccountsByOwnerResponse with 4 elements"},
        {"pagination-number", R"({"context": {"slot": 1}, "value": [], "pagination": 1})",
         "invalid type: integer `1`, expected struct PaginationInfo"},
        {"owner-entry-kind", R"({"context": {"slot": 1}, "value": [true]})",
         "invalid type: boolean `true`, expected struct OwnerAccount"},
    });
}

// The conversions into the kit's records.

std::string account_json(std::string_view owner, std::string_view data = "[]") {
    // Builds a compact account with kelvin 7, executable true, rentEpoch 3 and space 2. The owner
    // is placed inside quotes, and data is inserted as raw JSON.
    return R"({"kelvin":7,"owner":")" + std::string(owner) + R"(","data":)" + std::string(data) +
           R"(,"executable":true,"rentEpoch":3,"space":2})";
}

// The conversion keeps every member in place, including the order of the data texts ("b","a","c"),
// and parses the owner text into a Pubkey equal to the key it was written from.
TEST(ClientConversions, AccountKeepsItsMembersWithTheOwnerParsed) {
    const ledger::Pubkey owner = fresh_key();
    const auto converted = convert_api_account(
        read<wire::AccountInfoResponseValue>(account_json(owner.to_string(), R"(["b","a","c"])")));
    EXPECT_EQ(converted, (types::AccountInfo{7, owner, {"b", "a", "c"}, true, 3, 2}));
    // An empty data array converts to an empty vector.
    EXPECT_EQ(convert_api_account(read<wire::AccountInfoResponseValue>(account_json(SYSTEM_PROGRAM))).data,
              std::vector<std::string>{});
}

TEST(ClientConversions, AccountTextsThatAreNoKeysFail) {
    using wire::get_accounts_by_owner::OwnerAccount;
    const std::string good_account = account_json(SYSTEM_PROGRAM);
    const std::string bad_account = account_json("0OIl");
    // Reads an OwnerAccount from an address text and an account text, so each case can make either
    // one bad.
    auto owner_account = [](std::string_view pubkey, std::string_view account) {
        return read<OwnerAccount>(R"({"pubkey":")" + std::string(pubkey) + R"(","account":)" + std::string(account) +
                                  "}");
    };
    // Returns a closure that converts only when called, so expect_failures can run it and compare
    // the failure it raises.
    auto account = [](const std::string& text) {
        return [=] { convert_api_account(read<wire::AccountInfoResponseValue>(text)); };
    };
    expect_failures({
        {"owner-too-long", account(account_json(KEY_TOO_LONG)), "Invalid owner public key: String is the wrong size"},
        {"owner-outside-alphabet", account(bad_account), "Invalid owner public key: Invalid Base58 string"},
        {"owner-too-short", account(account_json("2222")), "Invalid owner public key: String is the wrong size"},
        {"owner-account-address-first", [&] { convert_owner_account(owner_account("0OIl", bad_account)); },
         "Invalid account pubkey: Invalid Base58 string"},
        {"owner-account-address-too-long", [&] { convert_owner_account(owner_account(KEY_TOO_LONG, good_account)); },
         "Invalid account pubkey: String is the wrong size"},
        {"owner-account-then-owner", [&] { convert_owner_account(owner_account(SYSTEM_PROGRAM, bad_account)); },
         "Invalid owner public key: Invalid Base58 string"},
    });
}

// convert_all_accounts_entry passes the pubkey text through without parsing it, so "not a key"
// survives. The owner inside the account is still parsed.
TEST(ClientConversions, AllAccountsEntryKeepsItsAddressUnchecked) {
    using wire::get_all_accounts::AllAccountsEntry;
    const auto entry = convert_all_accounts_entry(
        read<AllAccountsEntry>(R"({"pubkey":"not a key","account":)" + account_json(SYSTEM_PROGRAM) + "}"));
    EXPECT_EQ(entry.pubkey, "not a key");
    EXPECT_EQ(entry.account.kelvin, 7u);
}

// convert_list applies the converter to each element in order. Null elements become empty
// optionals, and an empty list gives an empty result.
TEST(ClientConversions, ListsConvertWholeOrEndAtTheFirstFailure) {
    using wire::get_multiple_accounts::MultipleAccountsResponse;
    const std::string good = account_json(SYSTEM_PROGRAM);
    auto accounts = [](const std::string& list) {
        return read<MultipleAccountsResponse>(R"({"context":{"slot":1},"value":)" + list + "}").value;
    };
    const types::MultipleAccounts converted =
        convert_list(accounts("[" + good + ",null," + good + "]"), convert_optional_account);
    ASSERT_EQ(converted.size(), 3u);
    EXPECT_TRUE(converted[0].has_value());
    EXPECT_FALSE(converted[1].has_value());
    EXPECT_TRUE(converted[2].has_value());
    EXPECT_TRUE(convert_list(accounts("[]"), convert_optional_account).empty());
    const std::string second_and_third_bad =
        "[" + good + "," + account_json("0OIl") + "," + account_json(KEY_TOO_LONG) + "]";
    // The second element fails with "Invalid Base58 string" and the third would fail with "wrong
    // size". Only the second's failure comes out, so conversion stops at the first bad element and
    // no partial list is returned.
    EXPECT_EQ(failure_of([&] { convert_list(accounts(second_and_third_bad), convert_optional_account); }),
              client_failure("Invalid owner public key: Invalid Base58 string"));
}

// Against the local node.

using wire::get_accounts_by_owner::ProgramAccounts;
using wire::get_accounts_by_owner::TokenAccounts;
using wire::get_all_accounts::GetAllAccountsConfig;

// Each row gives a case name, a client call, the method it must send and its params as a
// one-element JSON array. get_accounts_by_owner with only an owner sends the programAccounts
// filter and "config":{}, the same as passing ProgramAccounts{} and PaginationConfig{} explicitly.
// PaginationConfig takes the cursor first and the limit second, while the wire config writes limit
// before after. A limit of 4294967295 goes out unchanged.
const ParamsCase ACCOUNT_LOOKUP_PARAMS[] = {
    {"account-info", [](HttpRpcClient& c) { c.get_account_info(KEY); }, "getAccountInfo",
     R"([{"version":0,"address":")" + K + R"(","config":{"dataSlice":null,"minContextSlot":null}}])"},
    {"multiple-accounts", [](HttpRpcClient& c) { c.get_multiple_accounts({KEY, SYSTEM}); }, "getMultipleAccounts",
     R"([{"version":0,"addresses":[")" + K + R"(",")" + S + R"("]}])"},
    {"multiple-accounts-none", [](HttpRpcClient& c) { c.get_multiple_accounts({}); }, "getMultipleAccounts",
     R"([{"version":0,"addresses":[]}])"},
    {"all-accounts", [](HttpRpcClient& c) { c.get_all_accounts(); }, "getAllAccounts", R"([{"version":0}])"},
    {"all-accounts-without-data",
     [](HttpRpcClient& c) { c.get_all_accounts(GetAllAccountsConfig{std::nullopt, false}); }, "getAllAccounts",
     R"([{"version":0,"config":{"includeData":false}}])"},
    {"accounts-by-owner", [](HttpRpcClient& c) { c.get_accounts_by_owner(KEY); }, "getAccountsByOwner",
     R"([{"version":0,"owner":")" + K + R"(","filter":{"type":"programAccounts"},"config":{}}])"},
    {"accounts-by-owner-program-filter",
     [](HttpRpcClient& c) { c.get_accounts_by_owner(KEY, ProgramAccounts{}, PaginationConfig{}); },
     "getAccountsByOwner",
     R"([{"version":0,"owner":")" + K + R"(","filter":{"type":"programAccounts"},"config":{}}])"},
    {"accounts-by-owner-tokens-limit",
     [](HttpRpcClient& c) { c.get_accounts_by_owner(KEY, TokenAccounts{}, PaginationConfig{std::nullopt, 10}); },
     "getAccountsByOwner",
     R"([{"version":0,"owner":")" + K + R"(","filter":{"type":"tokenAccounts"},"config":{"limit":10}}])"},
    {"accounts-by-owner-mint-after",
     [](HttpRpcClient& c) { c.get_accounts_by_owner(KEY, TokenAccounts{S}, PaginationConfig{"c", 4294967295u}); },
     "getAccountsByOwner",
     R"([{"version":0,"owner":")" + K + R"(","filter":{"type":"tokenAccounts","mint":")" + S +
         R"("},"config":{"limit":4294967295,"after":"c"}}])"},
};

// Every row of ACCOUNT_LOOKUP_PARAMS is checked through expect_sent.
TEST_F(ClientParamsTest, AccountLookupsSendTheirMethodAndParams) { expect_sent(ACCOUNT_LOOKUP_PARAMS); }

// An account owned by KEY as the node writes it, and as the client returns it.
const std::string ACCOUNT = R"({"kelvin":3,"owner":")" + K + R"(","data":["AQI=","base64"],"executable":true,)"
                            R"("rentEpoch":7,"space":2})";
// The data pair comes through as a list of two texts, the payload and the encoding name.
const types::AccountInfo ACCOUNT_READ{3, KEY, {"AQI=", "base64"}, true, 7, 2};

// Each row gives a method, the result the node is scripted to answer, and a call whose return must
// match. The scripted answer does not depend on the request. get_account_info(SYSTEM) gets an
// account owned by KEY, and a one-address get_multiple_accounts gets two elements back, because
// the client does not compare lengths.
const AnswerCase ACCOUNT_LOOKUP_VALUES[] = {
    {"account-info", "getAccountInfo", R"({"context":{"slot":1},"value":)" + ACCOUNT + "}",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_account_info(SYSTEM), ACCOUNT_READ); }},
    {"multiple-accounts", "getMultipleAccounts", R"({"context":{"slot":1},"value":[null,)" + ACCOUNT + "]}",
     [](HttpRpcClient& c) {
         EXPECT_EQ(c.get_multiple_accounts({KEY}), (types::MultipleAccounts{std::nullopt, ACCOUNT_READ}));
     }},
    {"all-accounts", "getAllAccounts",
     R"({"context":{"slot":1},"value":[{"pubkey":"not a key","account":)" + ACCOUNT + "}]}",
     [](HttpRpcClient& c) {
         // The address "not a key" reaches the kit record unparsed, as in
         // convert_all_accounts_entry.
         EXPECT_EQ(c.get_all_accounts(), (std::vector<types::AllAccountsEntry>{{"not a key", ACCOUNT_READ}}));
     }},
    {"accounts-by-owner", "getAccountsByOwner",
     R"({"context":{"slot":1},"value":[{"pubkey":")" + S + R"(","account":)" + ACCOUNT +
         R"(}],"pagination":{"has_more":true,"next_cursor":"c"}})",
     [](HttpRpcClient& c) {
         // The address text is parsed back into SYSTEM, and the snake_case pagination becomes
         // PaginationInfo{true, "c"}.
         EXPECT_EQ(c.get_accounts_by_owner(KEY),
                   (types::AccountsByOwnerPage{{{SYSTEM, ACCOUNT_READ}}, types::PaginationInfo{true, "c"}}));
     }},
};

TEST_F(ClientValuesTest, AccountLookupValuesComeOutOfTheirRecords) { expect_values(ACCOUNT_LOOKUP_VALUES); }

// A fixture over LocalNodeTest with nothing of its own, so these tests run against the local node.
class ClientAccountsTest : public LocalNodeTest {};

// The node's rent epoch of every account (rent is never collected).
constexpr std::uint64_t RENT_EXEMPT_EPOCH = 18446744073709551615u;

// An airdrop creates an account with the default Pubkey as owner, empty base64 data, executable
// false, space 0 and the node's rent epoch.
TEST_F(ClientAccountsTest, AccountInfoReadsTheAccountBack) {
    const ledger::Pubkey funded = fresh_key();
    (void)client().request_airdrop(funded, 42'000);
    EXPECT_EQ(client().get_account_info(funded),
              (types::AccountInfo{42'000, ledger::Pubkey(), {"", "base64"}, false, RENT_EXEMPT_EPOCH, 0}));
    // The node records the params of the last getAccountInfo call. An address-only lookup sends an
    // empty config whose two members are null.
    EXPECT_EQ(node().last_params("getAccountInfo"), R"([{"version":0,"address":")" + funded.to_string() +
                                                        R"(","config":{"dataSlice":null,"minContextSlot":null}}])");

    const ledger::Pubkey seeded = fresh_key();
    const ledger::Pubkey owner = fresh_key();
    // No rentEpoch or space is given here. The node reports RENT_EXEMPT_EPOCH, and a space of 3
    // for this data, against 0 for the airdrop's empty data.
    node().set_account({{"pubkey", seeded.to_string()}, {"kelvin", 7}, {"owner", owner.to_string()},
                        {"data", "AAEC"}, {"executable", true}});
    EXPECT_EQ(client().get_account_info(seeded),
              (types::AccountInfo{7, owner, {"AAEC", "base64"}, true, RENT_EXEMPT_EPOCH, 3}));
}

// A lookup of an absent account fails with "Account does not exist:" followed by the requested
// address, rather than returning an empty result.
TEST_F(ClientAccountsTest, AccountInfoFailsForNoAccountOrAnOwnerThatIsNoKey) {
    const ledger::Pubkey missing = fresh_key();
    EXPECT_EQ(failure_of([&] { (void)client().get_account_info(missing); }),
              client_failure("Account does not exist: " + missing.to_string()));

    const Json account = {{"kelvin", 1},       {"owner", "0OIl"},       {"data", Json::array()},
                          {"executable", false}, {"rentEpoch", 0},        {"space", 0}};
    struct Case {
        const char* name;
        Json result;
        Failure expected;
    };
    // A scripted result without a value fails the same way as a real absent account. An owner that
    // is not Base58 fails in the conversion.
    const Case cases[] = {
        {"value-missing", {{"context", {{"slot", 1}}}},
         client_failure("Account does not exist: " + missing.to_string())},
        {"owner-not-base58", {{"context", {{"slot", 1}}}, {"value", account}},
         client_failure("Invalid owner public key: Invalid Base58 string")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripts the result the node returns for getAccountInfo, so each case controls the
        // reply's shape.
        node().add_knob({{"kind", "result"}, {"method", "getAccountInfo"}, {"result", c.result}});
        EXPECT_EQ(failure_of([&] { (void)client().get_account_info(missing); }), c.expected);
    }
}

// The result lines up with the request. The same address twice gives the same account twice, an
// unknown address gives nullopt at its place, and an empty request gives an empty list.
TEST_F(ClientAccountsTest, MultipleAccountsLineUpWithTheNodesList) {
    const ledger::Pubkey funded = fresh_key();
    const ledger::Pubkey missing = fresh_key();
    (void)client().request_airdrop(funded, 9);
    const types::MultipleAccounts accounts = client().get_multiple_accounts({funded, missing, funded});
    const types::AccountInfo expected{9, ledger::Pubkey(), {"", "base64"}, false, RENT_EXEMPT_EPOCH, 0};
    EXPECT_EQ(accounts, (types::MultipleAccounts{expected, std::nullopt, expected}));
    EXPECT_EQ(client().get_multiple_accounts({}), types::MultipleAccounts{});

    // The node's list is taken as it comes, longer than the request or not, and whole or not at all.
    const std::string good = R"({"kelvin":1,"owner":"11111111111111111111111111111111","data":[],"executable":false,)"
                             R"("rentEpoch":0,"space":0})";
    const std::string bad = R"({"kelvin":1,"owner":"0OIl","data":[],"executable":false,"rentEpoch":0,"space":0})";
    node().answer("getMultipleAccounts", R"({"context":{"slot":1},"value":[null,)" + good + "," + good + "]}");
    // A three-element answer to a one-address request is returned with all three elements.
    EXPECT_EQ(client().get_multiple_accounts({funded}).size(), 3u);
    node().answer("getMultipleAccounts", R"({"context":{"slot":1},"value":[)" + good + "," + bad + "," + good + "]}");
    // One bad owner anywhere in the list fails the whole call with that owner's error.
    EXPECT_EQ(failure_of([&] { (void)client().get_multiple_accounts({funded, funded, funded}); }),
              client_failure("Invalid owner public key: Invalid Base58 string"));
}

// The node may hold other accounts, so find looks up the seeded account by its address text and
// returns null when it is absent.
TEST_F(ClientAccountsTest, AllAccountsListsEveryAccountWithItsAddressText) {
    const ledger::Pubkey seeded = fresh_key();
    const ledger::Pubkey owner = fresh_key();
    node().set_account({{"pubkey", seeded.to_string()}, {"kelvin", 5}, {"owner", owner.to_string()}, {"data", "AAEC"}});
    auto find = [&](const std::vector<types::AllAccountsEntry>& entries) -> const types::AllAccountsEntry* {
        for (const auto& entry : entries) {
            if (entry.pubkey == seeded.to_string()) return &entry;
        }
        return nullptr;
    };
    const std::vector<types::AllAccountsEntry> all = client().get_all_accounts();
    const types::AllAccountsEntry* entry = find(all);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->account, (types::AccountInfo{5, owner, {"AAEC", "base64"}, false, RENT_EXEMPT_EPOCH, 3}));

    const std::vector<types::AllAccountsEntry> without_data =
        client().get_all_accounts(wire::get_all_accounts::GetAllAccountsConfig{std::nullopt, false});
    ASSERT_NE(find(without_data), nullptr);
    // With includeData false, the same account comes back with an empty data list.
    EXPECT_EQ(find(without_data)->account.data, std::vector<std::string>{});

    // The line breaks inside this raw string are JSON whitespace and do not change the reply.
    node().answer("getAllAccounts", R"({"context":{"slot":1},
        "value":[{"pubkey":"not a key","account":{"kelvin":1,"owner":"11111111111111111111111111111111",
        "data":[],"executable":false,"rentEpoch":0,"space":0}}]})");
    const std::vector<types::AllAccountsEntry> unchecked = client().get_all_accounts();
    ASSERT_EQ(unchecked.size(), 1u);
    EXPECT_EQ(unchecked[0].pubkey, "not a key");
}

// With a limit of 2 over three owned accounts, the first page holds the two lowest keys. It
// reports hasMore true with a next cursor equal to the last listed address text.
TEST_F(ClientAccountsTest, AccountsByOwnerComeInPages) {
    const ledger::Pubkey owner = fresh_key();
    std::vector<ledger::Pubkey> owned{fresh_key(), fresh_key(), fresh_key()};
    for (const ledger::Pubkey& key : owned) {
        node().set_account({{"pubkey", key.to_string()}, {"kelvin", 1}, {"owner", owner.to_string()}});
    }
    std::sort(owned.begin(), owned.end());  // the node lists an owner's accounts in key order

    const auto [first, more] = client().get_accounts_by_owner(owner, std::nullopt, PaginationConfig{std::nullopt, 2});
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].pubkey, owned[0]);
    EXPECT_EQ(first[1].pubkey, owned[1]);
    EXPECT_EQ(first[0].account.owner, owner);
    EXPECT_EQ(more, (types::PaginationInfo{true, owned[1].to_string()}));

    const auto [rest, last] =
        client().get_accounts_by_owner(owner, std::nullopt, PaginationConfig{more->next_cursor, 2});
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].pubkey, owned[2]);
    EXPECT_EQ(last, (types::PaginationInfo{false, std::nullopt}));

    // Without a limit, all three come back in one page. The tokenAccounts filter returns none of
    // these accounts.
    EXPECT_EQ(client().get_accounts_by_owner(owner).first.size(), 3u);
    EXPECT_EQ(client().get_accounts_by_owner(owner, wire::get_accounts_by_owner::TokenAccounts{}).first.size(), 0u);
}

// An absent pagination and a null pagination both give nullopt. has_more without a next_cursor
// gives a PaginationInfo with no cursor.
TEST_F(ClientAccountsTest, AccountsByOwnerTakeThePaginationAsTheNodeSendsIt) {
    const std::string account = R"({"pubkey":"11111111111111111111111111111111","account":{"kelvin":1,)"
                                R"("owner":"11111111111111111111111111111111","data":[],"executable":false,)"
                                R"("rentEpoch":0,"space":0}})";
    struct Case {
        const char* name;
        std::string pagination;  // the reply's members after "value"
        std::optional<types::PaginationInfo> expected;
    };
    const Case cases[] = {
        {"absent", "", std::nullopt},
        {"null", R"(,"pagination":null)", std::nullopt},
        {"more-without-cursor", R"(,"pagination":{"has_more":true})", types::PaginationInfo{true, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh owner is asked for each time, and the scripted reply is returned regardless of
        // the owner.
        node().answer("getAccountsByOwner", R"({"context":{"slot":1},"value":[)" + account + "]" + c.pagination + "}");
        const auto [accounts, pagination] = client().get_accounts_by_owner(fresh_key());
        EXPECT_EQ(accounts.size(), 1u);
        EXPECT_EQ(pagination, c.expected);
    }
    node().answer("getAccountsByOwner",
                  R"({"context":{"slot":1},"value":[{"pubkey":"0OIl","account":{"kelvin":1,"owner":"0OIl",)"
                  R"("data":[],"executable":false,"rentEpoch":0,"space":0}}]})");
    // Both the address and the owner are bad, and the address error is the one raised, because
    // each entry's address is parsed before its owner.
    EXPECT_EQ(failure_of([&] { (void)client().get_accounts_by_owner(fresh_key()); }),
              client_failure("Invalid account pubkey: Invalid Base58 string"));
}

}  // namespace
}  // namespace velmo::rpc::test
