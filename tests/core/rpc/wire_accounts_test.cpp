// The account and balance results as a node writes them: read, written back, and every way a reply is refused.
#include <gtest/gtest.h>

#include "core/rpc/accounts.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc {
namespace {

using wire::get_account_info::AccountInfoResponse;
using wire::get_accounts_by_owner::GetAccountsByOwnerResponse;
using wire::get_all_accounts::GetAllAccountsResponse;
using wire::get_balance::GetBalanceResponse;
using wire::get_multiple_accounts::MultipleAccountsResponse;
using wire::get_token_account_balance::GetTokenAccountBalanceResponse;
using testing::expect_errors;
using testing::expect_round_trips;

// Owner key text used in every full account below; it is copied unchanged into both the input and
// the expected written form, so the test checks only that the owner string passes through as is.
constexpr std::string_view OWNER = "11111111111111111111111111111111";

// Each case gives a name, the reply as a node sends it, and the exact compact text expected after
// reading it and writing it back. The written form is always an object with keys in a fixed order,
// whatever shape or key order came in.
TEST(WireAccountsTest, BalanceAndContextRoundTrip) {
    // A reply may be an object or a positional array in the order version, context, value. A
    // missing version is written as 0 and a missing api_version as null. Unknown keys are skipped
    // at any depth, and key names are matched case-sensitively, so "Slot" with a string value is
    // ignored rather than refused. The value and version limits (2^64-1 and 65535) survive
    // exactly.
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

// Account replies are written without a version key, unlike the balance reply, so whole strings
// are compared here instead of using the case table.
TEST(WireAccountsTest, AccountResultsRoundTrip) {
    // One full account in object form, reused inside the larger replies below so that every result
    // type is checked against the same record.
    const std::string account = R"({"kelvin": 5000000000, "owner": ")" + std::string(OWNER) +
                                R"(", "data": ["AQID", "base64"], "executable": false, "rentEpoch": 18,)"
                                R"( "space": 3})";
    // The same account as it is written back: whitespace removed, keys in the order kelvin, owner,
    // data, executable, rentEpoch, space.
    const std::string account_written = R"({"kelvin":5000000000,"owner":")" + std::string(OWNER) +
                                        R"(","data":["AQID","base64"],"executable":false,"rentEpoch":18,"space":3})";
    const std::string info = R"({"context": {"slot": 77, "api_version": "1.0"}, "value": )" + account + "}";
    EXPECT_EQ(testing::round_trip<AccountInfoResponse>(info),
              R"({"context":{"slot":77,"api_version":"1.0"},"value":)" + account_written + "}");
    // An explicit null value and an absent value (next check) both read as no account and are
    // written as null. An absent value is accepted here, while GetBalanceResponse refuses it.
    EXPECT_EQ(testing::round_trip<AccountInfoResponse>(R"({"context": {"slot": 1}, "value": null})"),
              R"({"context":{"slot":1,"api_version":null},"value":null})");
    EXPECT_EQ(testing::round_trip<AccountInfoResponse>(R"({"context": {"slot": 1}})"),
              R"({"context":{"slot":1,"api_version":null},"value":null})");

    // Entries may mix object and positional forms. The positional account follows the written key
    // order, so [1, "o", [], true, 0, 0] becomes kelvin 1, owner "o", empty data, executable true,
    // rentEpoch 0 and space 0.
    const std::string all = R"({"context": {"slot": 2}, "value": [{"pubkey": "A1", "account": )" + account +
                            R"(}, ["B2", [1, "o", [], true, 0, 0]]]})";
    EXPECT_EQ(testing::round_trip<GetAllAccountsResponse>(all),
              R"({"context":{"slot":2,"api_version":null},"value":[{"pubkey":"A1","account":)" + account_written +
                  R"(},{"pubkey":"B2","account":{"kelvin":1,"owner":"o","data":[],"executable":true,"rentEpoch":0,)"
                  R"("space":0}}]})");

    // Null slots among the accounts keep their positions and are written back as null.
    const std::string multiple = R"({"context": {"slot": 3}, "value": [null, )" + account + ", null]}";
    EXPECT_EQ(testing::round_trip<MultipleAccountsResponse>(multiple),
              R"({"context":{"slot":3,"api_version":null},"value":[null,)" + account_written + ",null]}");
    // A direct read confirms the nulls become empty optionals rather than being dropped. The
    // kelvin of 5000000000 is above 2^32, so it shows the field holds the full 64-bit amount.
    const auto read = testing::read<MultipleAccountsResponse>(multiple);
    ASSERT_EQ(read.value.size(), 3u);
    EXPECT_FALSE(read.value[0].has_value());
    EXPECT_EQ(read.value[1]->kelvin, 5000000000u);
    EXPECT_FALSE(read.value[2].has_value());
}

TEST(WireAccountsTest, OwnerAndTokenResultsRoundTrip) {
    // Pagination is optional at both levels: a null next_cursor and a null pagination object are
    // each written back as null. The positional form lists version, context, value and pagination.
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
    // uiAmount is a floating-point field, so the integer 5 is written as 5.0. An absent uiAmount
    // becomes null, while amount stays a string exactly as received.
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

// Each case gives a name, a malformed reply, and the exact error message the reader must report,
// so any change in wording or in which check fires first breaks the test.
TEST(WireAccountsTest, RefusesBadShapes) {
    // Integers must be non-negative and within the width of their field. Floats, including -0 and
    // numbers above the u64 range (which are read as rounded floats), are refused. Positional
    // arrays must be neither short nor long. The last case shows that a bad value is reported as
    // soon as it is read, before the missing context is noticed at the end of the object.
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
    // Wraps a value in a reply with a valid context, so that each failure below can only come from
    // the value part.
    const auto with_value = [](std::string_view value) {
        std::string reply = R"({"context": {"slot": 1}, "value": )";
        reply += value;
        reply += '}';
        return reply;
    };
    // The snake-case key is skipped as unknown, which leaves the camel-case rentEpoch missing.
    const std::string rent_snake = with_value(
        R"({"kelvin": 1, "owner": "o", "data": [], "executable": true, "rent_epoch": 1, "space": 1})");
    // In positional order the sixth element is space, so -1 fails the unsigned-size check.
    const std::string space_negative = with_value(R"([1, "o", [], true, 1, -1])");
    // The first positional element is kelvin, which must be an integer.
    const std::string kelvin_float = with_value(R"([1.5, "o", [], true, 1, 1])");
    // executable accepts only a JSON boolean; 1 is not treated as true.
    const std::string executable_number = with_value(R"([1, "o", [], 1, 1, 1])");
    // data must be an array, so a bare base64 string is refused even though the object form
    // carries the same text inside an array.
    const std::string data_string = with_value(R"([1, "o", "AQID", true, 1, 1])");
    const std::string value_string = with_value(R"("account")");
    // The missing context check confirms that an absent value is allowed here but an absent
    // context is not.
    expect_errors<AccountInfoResponse>({
        {"rent-epoch-snake-case", rent_snake, "missing field `rentEpoch`"},
        {"space-negative", space_negative, "invalid value: integer `-1`, expected usize"},
        {"kelvin-float", kelvin_float, "invalid type: floating point `1.5`, expected u64"},
        {"executable-number", executable_number, "invalid type: integer `1`, expected a boolean"},
        {"data-string", data_string, "invalid type: string \"AQID\", expected a sequence"},
        {"value-string", value_string, "invalid type: string \"account\", expected struct AccountInfoResponseValue"},
        {"no-context", R"({"value": null})", "missing field `context`"},
    });
    // A null value is allowed for each element, but not for the list as a whole.
    expect_errors<MultipleAccountsResponse>({
        {"element-number", R"({"context": {"slot": 1}, "value": [null, 5]})",
         "invalid type: integer `5`, expected struct AccountInfoResponseValue"},
        {"value-null", R"({"context": {"slot": 1}, "value": null})", "invalid type: null, expected a sequence"},
    });
    // Positional entries need both pubkey and account, and a null entry is refused even though the
    // multiple-accounts list accepts nulls.
    expect_errors<GetAllAccountsResponse>({
        {"entry-null", R"({"context": {"slot": 1}, "value": [null]})",
         "invalid type: null, expected struct AllAccountsEntry"},
        {"entry-short", R"({"context": {"slot": 1}, "value": [["P"]]})",
         "invalid length 1, expected struct AllAccountsEntry with 2 elements"},
        {"account-missing", R"({"context": {"slot": 1}, "value": [{"pubkey": "P"}]})", "missing field `account`"},
    });
    // Pagination keys are snake_case, unlike the camel-case account keys. The positional form must
    // have all four elements, even though the pagination value may be null.
    expect_errors<GetAccountsByOwnerResponse>({
        {"has-more-camel-case", R"({"context": {"slot": 1}, "value": [], "pagination": {"hasMore": true}})",
         "missing field `has_more`"},
        {"positional-without-pagination", "[0, [1, null], []]",
         "invalid length 3, expected struct GetAccountsByOwnerResponse with 4 elements"},
        {"pagination-number", R"({"context": {"slot": 1}, "value": [], "pagination": 1})",
         "invalid type: integer `1`, expected struct PaginationInfo"},
        {"owner-entry-kind", R"({"context": {"slot": 1}, "value": [true]})",
         "invalid type: boolean `true`, expected struct OwnerAccount"},
    });
    // decimals is an 8-bit field, so 256 is one above its limit. uiAmountString is required, even
    // though uiAmount may be left out.
    expect_errors<GetTokenAccountBalanceResponse>({
        {"ui-amount-string", R"({"context": {"slot": 1}, "value": ["1", 1, "1", "1"]})",
         "invalid type: string \"1\", expected f64"},
        {"decimals-too-big", R"({"context": {"slot": 1}, "value": ["1", 256, 1, "1"]})",
         "invalid value: integer `256`, expected u8"},
        {"value-missing-key", R"({"context": {"slot": 1}, "value": {"amount": "1", "decimals": 1}})",
         "missing field `uiAmountString`"},
    });
}

}  // namespace
}  // namespace velmo::rpc
