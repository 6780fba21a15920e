// Subscriptions in both families: the "getSubscription" result with the records shared with the chain, and the
// kit's twins, which read the same JSON but name themselves differently in their errors.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/rpc/subscriptions.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc {
namespace {

using wire::get_subscription::GetSubscriptionResponse;
using testing::expect_errors;
using testing::expect_round_trips;

// The body of a subscription, in either family.
constexpr std::string_view FULL_SUBSCRIPTION =
    R"({"kind": "OneShot", "topic": "transfers", "instructions": [{"program_id": "Prog1", "accounts": [)"
    R"({"pubkey": "Acc1", "is_signer": true, "is_writable": false}, ["Acc2", false, true]], "data": [0, 1, 255]}],)"
    R"( "subscriber": "Sub1", "event_account": "Ev1", "timestamp_range": [5, 10]})";
// The positional account ["Acc2", false, true] is written back as an object, with pubkey,
// is_signer and is_writable in that order.
constexpr std::string_view FULL_SUBSCRIPTION_WRITTEN =
    R"({"kind":"OneShot","topic":"transfers","instructions":[{"program_id":"Prog1","accounts":[)"
    R"({"pubkey":"Acc1","is_signer":true,"is_writable":false},{"pubkey":"Acc2","is_signer":false,"is_writable":true}],)"
    R"("data":[0,1,255]}],"subscriber":"Sub1","event_account":"Ev1","timestamp_range":[5,10]})";

// Puts the subscription under "subscription", next to "version" and "context", as a node reply
// carries it.
std::string with_subscription(std::string_view subscription) {
    std::string reply = R"({"version": 1, "context": {"slot": 10}, "subscription": )";
    reply += subscription;
    reply += '}';
    return reply;
}

TEST(WireSubscriptionTest, ResultRoundTrip) {
    const std::string full = with_subscription(FULL_SUBSCRIPTION);
    // "api_version" is absent from every input context, and it is written as null.
    std::string full_written = R"({"version":1,"context":{"slot":10,"api_version":null},"subscription":)";
    full_written += FULL_SUBSCRIPTION_WRITTEN;
    full_written += '}';
    // The kind is given as a map with one key and a null value, and it is written back as the bare
    // name. "eventAccount" and "timestampRange" are not the snake case keys, so they are skipped
    // and both members are written as null.
    const std::string tagged_kind = with_subscription(
        R"({"kind": {"Persistent": null}, "topic": "t", "instructions": [], "subscriber": "S",)"
        R"( "eventAccount": "camel case is not the key", "timestampRange": [1, 2]})");
    // Positional order is kind, topic, instructions, subscriber, event_account, timestamp_range.
    // The instruction ["P", [], []] is program_id, accounts, data.
    const std::string positional = with_subscription(R"(["OneShot", "t", [["P", [], []]], "S", null, null])");
    expect_round_trips<GetSubscriptionResponse>({
        {"full", full, full_written},
        {"tagged-kind-and-camel-case-skipped", tagged_kind,
         R"({"version":1,"context":{"slot":10,"api_version":null},"subscription":{"kind":"Persistent","topic":"t",)"
         R"("instructions":[],"subscriber":"S","event_account":null,"timestamp_range":null}})"},
        {"positional-with-nulls", positional,
         R"({"version":1,"context":{"slot":10,"api_version":null},"subscription":{"kind":"OneShot","topic":"t",)"
         R"("instructions":[{"program_id":"P","accounts":[],"data":[]}],"subscriber":"S","event_account":null,)"
         R"("timestamp_range":null}})"},
    });
}

TEST(WireSubscriptionTest, KitTwinReadsAndWritesTheSameJson) {
    // The kit record reads the chain record's JSON and writes the same compact text.
    EXPECT_EQ(testing::round_trip<types::Subscription>(FULL_SUBSCRIPTION), FULL_SUBSCRIPTION_WRITTEN);
    const auto kit = testing::read<types::Subscription>(FULL_SUBSCRIPTION);
    EXPECT_EQ(kit.kind, types::SubscriptionKind::OneShot);
    // The two-element timestamp_range array reads as a pair, with the start first.
    EXPECT_EQ(kit.timestamp_range, (std::pair<std::uint64_t, std::uint64_t>{5, 10}));
    ASSERT_EQ(kit.instructions.size(), 1u);
    EXPECT_EQ(kit.instructions[0].data, (std::vector<std::uint8_t>{0, 1, 255}));
}

TEST(WireSubscriptionTest, RefusesBadShapes) {
    // Builds a Persistent subscription with its four required members and appends one more. When
    // the appended member is "instructions", the key is repeated. The expected errors come from
    // the appended value, so that value is the one read.
    const auto bad = [](std::string_view member) {
        std::string subscription = R"({"kind": "Persistent", "topic": "t", "instructions": [], "subscriber": "S", )";
        subscription += member;
        subscription += '}';
        return with_subscription(subscription);
    };
    // These hold only "kind", yet the error is about the kind, so it is checked before missing
    // members are reported. Names must match case exactly, which makes "oneshot" unknown.
    const std::string kind_lower = with_subscription(R"({"kind": "oneshot"})");
    // In map form a kind's value must be null, so 1 is refused as not unit.
    const std::string kind_unit = with_subscription(R"({"kind": {"OneShot": 1}})");
    // A map form with two keys is refused whatever the keys are.
    const std::string kind_two_keys = with_subscription(R"({"kind": {"OneShot": null, "Persistent": null}})");
    const std::string kind_number = with_subscription(R"({"kind": 1})");
    // A short range reports its length against a size-2 tuple, while a long one reports "fewer
    // elements" instead.
    const std::string range_short = bad(R"("timestamp_range": [1])");
    const std::string range_long = bad(R"("timestamp_range": [1, 2, 3])");
    const std::string range_negative = bad(R"("timestamp_range": [-1, 2])");
    // The range is read only as an array, so an object with start and end is refused.
    const std::string range_object = bad(R"("timestamp_range": {"start": 1, "end": 2})");
    // Each data byte must fit in u8, 0 to 255.
    const std::string data_byte = bad(R"("instructions": [{"program_id": "P", "accounts": [], "data": [256]}])");
    // Data is read only as an array of numbers, so a string is refused.
    const std::string data_text = bad(R"("instructions": [{"program_id": "P", "accounts": [], "data": "AQID"}])");
    // The camel case "isSigner" does not count as "is_signer", so that field is reported missing.
    const std::string no_is_signer =
        bad(R"("instructions": [{"program_id": "P", "accounts": [{"pubkey": "A", "is_writable": true,)"
            R"( "isSigner": true}], "data": []}])");
    const std::string instruction_text = bad(R"("instructions": ["P"])");
    // An account meta needs all three elements: pubkey, is_signer, is_writable.
    const std::string account_short = bad(R"("instructions": [["P", [["A", true]], []]])");
    // A positional subscription needs all six elements, even when the last two are null.
    const std::string four_elements = with_subscription(R"(["OneShot", "t", [], "S"])");
    // The last case puts the record under "value", as other results do, but this result reads only
    // "subscription".
    expect_errors<GetSubscriptionResponse>({
        {"kind-lower-case", kind_lower, "unknown variant `oneshot`, expected `Persistent` or `OneShot`"},
        {"kind-unit-with-value", kind_unit, "invalid type: integer `1`, expected unit"},
        {"kind-two-keys", kind_two_keys, "invalid value: map, expected map with a single key"},
        {"kind-number", kind_number, "invalid type: integer `1`, expected string or map"},
        {"range-one-number", range_short, "invalid length 1, expected a tuple of size 2"},
        {"range-three-numbers", range_long, "invalid length 3, expected fewer elements in array"},
        {"range-negative", range_negative, "invalid value: integer `-1`, expected u64"},
        {"range-object", range_object, "invalid type: map, expected a tuple of size 2"},
        {"data-byte-too-big", data_byte, "invalid value: integer `256`, expected u8"},
        {"data-as-text", data_text, "invalid type: string \"AQID\", expected a sequence"},
        {"account-without-is-signer", no_is_signer, "missing field `is_signer`"},
        {"instruction-as-text", instruction_text, "invalid type: string \"P\", expected struct Instruction"},
        {"account-short", account_short, "invalid length 2, expected struct AccountMeta with 3 elements"},
        {"subscription-four-elements", four_elements, "invalid length 4, expected struct Subscription with 6 elements"},
        {"under-value", R"({"context": {"slot": 1}, "value": {}})", "missing field `subscription`"},
    });
    // The kit's twins name themselves.
    expect_errors<types::Subscription>({
        {"instruction-as-text", R"({"kind": "OneShot", "topic": "t", "instructions": ["P"], "subscriber": "S"})",
         "invalid type: string \"P\", expected struct SubscriptionInstruction"},
        {"instruction-short", R"(["OneShot", "t", [["P", []]], "S", null, null])",
         "invalid length 2, expected struct SubscriptionInstruction with 3 elements"},
        {"account-as-null", R"(["OneShot", "t", [["P", [null], []]], "S", null, null])",
         "invalid type: null, expected struct SubscriptionAccountMeta"},
        {"account-short", R"(["OneShot", "t", [["P", [["A"]], []]], "S", null, null])",
         "invalid length 1, expected struct SubscriptionAccountMeta with 3 elements"},
        {"kind-lower-case", R"(["persistent", "t", [], "S", null, null])",
         "unknown variant `persistent`, expected `Persistent` or `OneShot`"},
        {"five-elements", R"(["OneShot", "t", [], "S", null])",
         "invalid length 5, expected struct Subscription with 6 elements"},
    });
}

}  // namespace
}  // namespace velmo::rpc
