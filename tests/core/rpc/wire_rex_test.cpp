// The REX results: requests with their duties, texts where numbers might be expected, one-member records that
// say "1 element", and the missed rounds kept in order with repeats.
#include <gtest/gtest.h>

#include "core/rpc/subscriptions.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc {
namespace {

using wire::get_rex_missed_duties::GetRexMissedDutiesResponse;
using wire::get_rex_requests::GetRexRequestsResponse;
using testing::expect_errors;
using testing::expect_round_trips;

// Each case goes through testing::read, so the reply is read both as the client reads it and from
// its value tree, and the two must agree. The written text then shows which members were kept.
// Requests and duties are read as objects or as positional arrays, and they are always written
// back as objects in the record's member order.
TEST(WireRexTest, ResultsRoundTrip) {
    // The "context" member of the first reply is skipped and not written. 4294967295 and
    // 18446744073709551615 are the largest u32 and u64, and both are kept exactly. The second
    // request uses the ten-element positional form. "[[]]" is the whole result as a one-element
    // array holding an empty list.
    expect_round_trips<GetRexRequestsResponse>({
        {"requests",
         R"({"rex_requests": [{"creator": "Cr1", "nonce": "7", "isActive": true, "description": "price feed",)"
         R"( "updateFrequency": "60000", "startingTimestamp": "1700000000000", "createdAt": "1699999999000",)"
         R"( "validatorsPerDuty": 4294967295, "rexRequestDelayMs": 18446744073709551615, "duties": [)"
         R"({"targetTimestamp": "1700000060000", "assignedValidators": ["V1", "V2"]}, ["1700000120000", []]]},)"
         R"( ["Cr2", "8", false, "", "1", "2", "3", 0, 0, []]], "context": {"slot": 1}})",
         R"({"rex_requests":[{"creator":"Cr1","nonce":"7","isActive":true,"description":"price feed",)"
         R"("updateFrequency":"60000","startingTimestamp":"1700000000000","createdAt":"1699999999000",)"
         R"("validatorsPerDuty":4294967295,"rexRequestDelayMs":18446744073709551615,"duties":[)"
         R"({"targetTimestamp":"1700000060000","assignedValidators":["V1","V2"]},)"
         R"({"targetTimestamp":"1700000120000","assignedValidators":[]}]},)"
         R"({"creator":"Cr2","nonce":"8","isActive":false,"description":"","updateFrequency":"1",)"
         R"("startingTimestamp":"2","createdAt":"3","validatorsPerDuty":0,"rexRequestDelayMs":0,"duties":[]}]})"},
        {"none", R"({"rex_requests": []})", R"({"rex_requests":[]})"},
        {"positional-none", "[[]]", R"({"rex_requests":[]})"},
    });
    // The rounds [9, 3, 9] come back as [9,3,9], neither sorted nor deduplicated, and the
    // "version" member is skipped rather than written.
    expect_round_trips<GetRexMissedDutiesResponse>({
        {"order-and-repeats-kept", R"({"missedDutiesAtProposalRounds": [9, 3, 9], "version": 1})",
         R"({"missedDutiesAtProposalRounds":[9,3,9]})"},
    });
}

TEST(WireRexTest, RefusesBadShapes) {
    // Wraps a single request in the "rex_requests" list, so each case below fails inside the first
    // request.
    const auto with_request = [](std::string_view request) {
        std::string reply = R"({"rex_requests": [)";
        reply += request;
        reply += "]}";
        return reply;
    };
    // These requests lack most members, yet the expected errors name the wrongly typed member, so
    // a present member's type is checked before missing members are reported.
    const std::string nonce_number = with_request(R"({"nonce": 7})");
    const std::string created_number = with_request(R"({"createdAt": 5})");
    const std::string active_text = with_request(R"({"isActive": "true"})");
    // In positional form the third element is isActive, and its type error is reported ahead of
    // the three-element array's short length.
    const std::string active_number = with_request(R"(["c", "n", 1])");
    // 4294967296 is one past the u32 maximum that the round trip accepts.
    const std::string per_duty = with_request(R"({"validatorsPerDuty": 4294967296})");
    const std::string delay = with_request(R"({"rexRequestDelayMs": -1})");
    // Every member but "duties" is present, so the error shows that "duties" has no default.
    const std::string no_duties =
        with_request(R"({"creator": "c", "nonce": "n", "isActive": true, "description": "d", "updateFrequency": "f",)"
                     R"( "startingTimestamp": "s", "createdAt": "a", "validatorsPerDuty": 1, "rexRequestDelayMs": 1})");
    // A null list is refused rather than read as empty.
    const std::string duties_null = with_request(R"({"duties": null})");
    // The positional order starts creator, nonce, isActive. Placing the description text third
    // makes it meet the boolean check.
    const std::string active_at_element_two =
        with_request(R"(["c", "n", "description", true, "f", "s", "a", 1, 1, []])");
    // The duty ["t", ["a", 5]] is positional, and its second validator, 5, is not a string.
    const std::string validator_number = with_request(R"({"duties": [["t", ["a", 5]]]})");
    const std::string duty_short = with_request(R"({"duties": [["t"]]})");
    // The top-level key must be the snake case "rex_requests", while the members inside are camel
    // case. An empty array reports length 0 against one element, and a longer array reports "fewer
    // elements" instead of a count.
    expect_errors<GetRexRequestsResponse>({
        {"null-result", "null", "invalid type: null, expected struct GetRexRequestsResponse"},
        {"camel-case-key", R"({"rexRequests": []})", "missing field `rex_requests`"},
        {"empty-array", "[]", "invalid length 0, expected struct GetRexRequestsResponse with 1 element"},
        {"two-elements", "[[], []]", "invalid length 2, expected fewer elements in array"},
        {"nonce-number", nonce_number, "invalid type: integer `7`, expected a string"},
        {"created-at-number", created_number, "invalid type: integer `5`, expected a string"},
        {"is-active-text", active_text, "invalid type: string \"true\", expected a boolean"},
        {"is-active-number", active_number, "invalid type: integer `1`, expected a boolean"},
        {"validators-per-duty-above-u32", per_duty, "invalid value: integer `4294967296`, expected u32"},
        {"delay-negative", delay, "invalid value: integer `-1`, expected u64"},
        {"no-duties", no_duties, "missing field `duties`"},
        {"duties-null", duties_null, "invalid type: null, expected a sequence"},
        {"is-active-is-element-two", active_at_element_two,
         "invalid type: string \"description\", expected a boolean"},
        {"validator-number", validator_number, "invalid type: integer `5`, expected a string"},
        {"duty-short", duty_short, "invalid length 1, expected struct RexDuty with 2 elements"},
        {"request-short", with_request(R"(["c"])"),
         "invalid length 1, expected struct RexInfoAndDuties with 10 elements"},
    });
    // 1.0 is refused although its value is whole, because a floating point number does not read as
    // u64. A null list is refused, just as for "duties".
    expect_errors<GetRexMissedDutiesResponse>({
        {"round-float", R"({"missedDutiesAtProposalRounds": [1.0]})",
         "invalid type: floating point `1.0`, expected u64"},
        {"rounds-null", R"({"missedDutiesAtProposalRounds": null})", "invalid type: null, expected a sequence"},
        {"empty-array", "[]", "invalid length 0, expected struct GetRexMissedDutiesResponse with 1 element"},
    });
}

}  // namespace
}  // namespace velmo::rpc
