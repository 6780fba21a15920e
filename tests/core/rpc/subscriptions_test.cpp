// Subscriptions, the workflows they trigger and REX requests, "getSubscription", "getTriggeredTransactions",
// "getWorkflowLineage", "getRexRequests" and "getRexMissedDuties": their request records as they go on the wire, their
// kit records as Python receives them, the node's replies read and refused, and against the local node what each
// operation sends, the value it takes out of a scripted answer, and the lists it reads back in the node's order.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client_test_support.hpp"
#include "core/rpc/subscriptions.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc::wire {
namespace {

using testing::expect_texts;
using testing::written;

// Every request record is written with all its keys in declaration order, even when unset. An
// unset optional becomes null, while an empty string stays "" and is not folded into null: compare
// the rex-requests and rex-missed-duties cases. A default-constructed request still writes version
// 0.
TEST(RequestWriterTest, SubscriptionRecordsAsTheyGoOnTheWire) {
    // Each case gives a label, the text the writer produced and the text expected, so a failure
    // names the case that broke.
    expect_texts({
        {"subscription-both-set", written(get_subscription::GetSubscriptionRequest{0, "S", "N"}),
         R"({"version":0,"subscriber":"S","nonce":"N"})"},
        {"subscription-both-unset", written(get_subscription::GetSubscriptionRequest{}),
         R"({"version":0,"subscriber":null,"nonce":null})"},
        {"rex-requests-no-nonce", written(get_rex_requests::GetRexRequestsRequest{0, "C", std::nullopt}),
         R"({"version":0,"creator":"C","nonce":null})"},
        {"rex-missed-duties-empty-nonce", written(get_rex_missed_duties::GetRexMissedDutiesRequest{0, "C", ""}),
         R"({"version":0,"creator":"C","nonce":""})"},
        {"workflow-lineage-depth-unset-events-false",
         written(get_workflow_lineage::GetWorkflowLineageRequest{0, "Sig", std::nullopt, false}),
         R"({"version":0,"signature":"Sig","maxDepth":null,"includeEvents":false})"},
    });
}

}  // namespace
}  // namespace velmo::rpc::wire

namespace velmo::rpc::types {
namespace {

using testing::expect_texts;
using testing::written;

// The subscription and workflow-lineage records are read and written with the node's replies below.
TEST(KitWriterTest, SubscriptionResultsAsPythonReceivesThem) {
    using testing::U64_MAX;
    // Kit records are written with camelCase keys for Python. U64_MAX comes out as the full
    // integer 18446744073709551615 and validatorsPerDuty as 4294967295, so neither is rounded
    // through a float. The second request, with every text empty, every number zero and no duties,
    // still writes every key, with "" and [] rather than dropping them.
    expect_texts({
        {"get_triggered_transactions", written(std::vector<TriggeredTransaction>{{"S", U64_MAX}}),
         R"([{"signature":"S","blockNumber":18446744073709551615}])"},
        {"get_rex_requests",
         written(std::vector<RexInfoAndDuties>{
             {"C", "n", true, "d", "hourly", "t0", "t1", 4294967295, 250, {{"t2", {"V1", "V2"}}}},
             {"C", "m", false, "", "", "", "", 0, 0, {}}}),
         R"([{"creator":"C","nonce":"n","isActive":true,"description":"d","updateFrequency":"hourly",)"
         R"("startingTimestamp":"t0","createdAt":"t1","validatorsPerDuty":4294967295,"rexRequestDelayMs":250,)"
         R"("duties":[{"targetTimestamp":"t2","assignedValidators":["V1","V2"]}]},{"creator":"C","nonce":"m",)"
         R"("isActive":false,"description":"","updateFrequency":"","startingTimestamp":"","createdAt":"",)"
         R"("validatorsPerDuty":0,"rexRequestDelayMs":0,"duties":[]}])"},
    });
}

}  // namespace
}  // namespace velmo::rpc::types

namespace velmo::rpc::test {
namespace {

using testing::expect_errors;
using testing::expect_round_trips;
using types::GetWorkflowLineageResponse;
using types::TruncationReason;
using wire::get_rex_missed_duties::GetRexMissedDutiesResponse;
using wire::get_rex_requests::GetRexRequestsResponse;
using wire::get_subscription::GetSubscriptionResponse;
using wire::get_triggered_transactions::GetTriggeredTransactionsResponse;

// Subscriptions in both families: the "getSubscription" result with the records shared with the chain, and the
// kit's twins, which read the same JSON but name themselves differently in their errors.

// The body of a subscription, in either family.
constexpr std::string_view FULL_SUBSCRIPTION =
    R"({"kind": "OneShot", "topic": "transfers", "instructions": [{"program_id": "Prog1", "accounts": [)"
    R"({"pubkey": "Acc1", "is_signer": true, "is_writable": false}, ["Acc2", false, true]], "data": [0, 1, 255]}],)"
    R"( "subscriber": "Sub1", "event_account": "Ev1", "timestamp_range": [5, 10]})";
// The reply text mixes an account object with the positional account ["Acc2", false, true]. On the
// way out every account becomes an object with pubkey, is_signer and is_writable in that order.
// Spacing is dropped and the snake_case keys are kept.
constexpr std::string_view FULL_SUBSCRIPTION_WRITTEN =
    R"({"kind":"OneShot","topic":"transfers","instructions":[{"program_id":"Prog1","accounts":[)"
    R"({"pubkey":"Acc1","is_signer":true,"is_writable":false},{"pubkey":"Acc2","is_signer":false,"is_writable":true}],)"
    R"("data":[0,1,255]}],"subscriber":"Sub1","event_account":"Ev1","timestamp_range":[5,10]})";

// Splices a subscription body, unchecked, into a reply carrying version 1 and context slot 10.
// Malformed bodies therefore reach the reader as they are, which the refusal cases rely on. For
// example, with_subscription("[]") gives {"version": 1, "context": {"slot": 10}, "subscription":
// []}.
std::string with_subscription(std::string_view subscription) {
    std::string reply = R"({"version": 1, "context": {"slot": 10}, "subscription": )";
    reply += subscription;
    reply += '}';
    return reply;
}

// The same subscription can arrive as an object, with a tagged kind, or as a positional array.
// Each is checked against the one object form written back.
TEST(WireSubscriptionTest, ResultRoundTrip) {
    const std::string full = with_subscription(FULL_SUBSCRIPTION);
    // The reply has no api_version, yet the written context carries "api_version":null. The
    // context record always writes that member.
    std::string full_written = R"({"version":1,"context":{"slot":10,"api_version":null},"subscription":)";
    full_written += FULL_SUBSCRIPTION_WRITTEN;
    full_written += '}';
    // A kind given as the map {"Persistent": null} reads the same as the text "Persistent". The
    // camelCase keys eventAccount and timestampRange are not the record's keys, so they are
    // skipped without error, and both members are written as null.
    const std::string tagged_kind = with_subscription(
        R"({"kind": {"Persistent": null}, "topic": "t", "instructions": [], "subscriber": "S",)"
        R"( "eventAccount": "camel case is not the key", "timestampRange": [1, 2]})");
    // The positional subscription holds six elements in declaration order: kind, topic,
    // instructions, subscriber, event_account and timestamp_range. Its one instruction is the
    // positional [program_id, accounts, data], with empty accounts and data.
    const std::string positional = with_subscription(R"(["OneShot", "t", [["P", [], []]], "S", null, null])");
    // Each case is read as a GetSubscriptionResponse and written back, and the written text must
    // equal the third string exactly.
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

// The kit's Subscription reads the same body and writes the same text as the wire record. The
// direct member checks show that data byte 255 is held as a uint8 and the range as a pair of u64
// values, 5 to 10.
TEST(WireSubscriptionTest, KitTwinReadsAndWritesTheSameJson) {
    EXPECT_EQ(testing::round_trip<types::Subscription>(FULL_SUBSCRIPTION), FULL_SUBSCRIPTION_WRITTEN);
    const auto kit = testing::read<types::Subscription>(FULL_SUBSCRIPTION);
    EXPECT_EQ(kit.kind, types::SubscriptionKind::OneShot);
    EXPECT_EQ(kit.timestamp_range, (std::pair<std::uint64_t, std::uint64_t>{5, 10}));
    ASSERT_EQ(kit.instructions.size(), 1u);
    EXPECT_EQ(kit.instructions[0].data, (std::vector<std::uint8_t>{0, 1, 255}));
}

TEST(WireSubscriptionTest, RefusesBadShapes) {
    // Builds a Persistent subscription with its four required keys, then appends one more member.
    // Each case differs from a valid body only in that member. When the member is "instructions",
    // the key repeats one already given as [], and the expected error comes from the repeated
    // value.
    const auto bad = [](std::string_view member) {
        std::string subscription = R"({"kind": "Persistent", "topic": "t", "instructions": [], "subscriber": "S", )";
        subscription += member;
        subscription += '}';
        return with_subscription(subscription);
    };
    // The kind text must match a variant name exactly in case. A tagged kind must map its variant
    // to null, because the variants carry no value. A map naming two variants and a bare number
    // are both refused.
    const std::string kind_lower = with_subscription(R"({"kind": "oneshot"})");
    const std::string kind_unit = with_subscription(R"({"kind": {"OneShot": 1}})");
    const std::string kind_two_keys = with_subscription(R"({"kind": {"OneShot": null, "Persistent": null}})");
    const std::string kind_number = with_subscription(R"({"kind": 1})");
    // timestamp_range is exactly two u64 values. One value and three values fail with different
    // messages, and a negative start or a start/end object is refused.
    const std::string range_short = bad(R"("timestamp_range": [1])");
    const std::string range_long = bad(R"("timestamp_range": [1, 2, 3])");
    const std::string range_negative = bad(R"("timestamp_range": [-1, 2])");
    const std::string range_object = bad(R"("timestamp_range": {"start": 1, "end": 2})");
    // Each data element must fit a u8, so 256 fails. Data given as a string instead of a number
    // array is refused.
    const std::string data_byte = bad(R"("instructions": [{"program_id": "P", "accounts": [], "data": [256]}])");
    const std::string data_text = bad(R"("instructions": [{"program_id": "P", "accounts": [], "data": "AQID"}])");
    // Account keys are snake_case. A camelCase isSigner is not read, so is_signer is reported
    // missing.
    const std::string no_is_signer =
        bad(R"("instructions": [{"program_id": "P", "accounts": [{"pubkey": "A", "is_writable": true,)"
            R"( "isSigner": true}], "data": []}])");
    const std::string instruction_text = bad(R"("instructions": ["P"])");
    // A positional account needs all three elements; the two-element ["A", true] is refused.
    const std::string account_short = bad(R"("instructions": [["P", [["A", true]], []]])");
    // A positional subscription needs all six elements, even though its last two may be null.
    const std::string four_elements = with_subscription(R"(["OneShot", "t", [], "S"])");
    // The last case puts the subscription under "value" instead of at the top level. This is
    // refused as a missing subscription, so the reply is not unwrapped from a value member.
    expect_errors<GetSubscriptionResponse>({
        {"empty-array", "[]", "invalid length 1, expected struct GetSubscriptionResponse with 3 elements"},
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

// The transactions a subscription triggered.

TEST(WireTriggeredTransactionsTest, ResultRoundTrip) {
    // The context key is skipped, and version, which the reply lacks, is written as 0. A
    // transaction reads from either {"signature", "blockNumber"} or the positional [signature,
    // blockNumber], and is always written as an object.
    expect_round_trips<GetTriggeredTransactionsResponse>({
        {"context-key-skipped",
         R"({"context": {"slot": 1}, "transactions": [{"signature": "S1", "blockNumber": 3}, ["S2", 4]]})",
         R"({"version":0,"transactions":[{"signature":"S1","blockNumber":3},{"signature":"S2","blockNumber":4}]})"},
    });
}

// transactions is required. Each element must be an object or an array, never a bare signature
// text.
TEST(WireTriggeredTransactionsTest, RefusesBadShapes) {
    expect_errors<GetTriggeredTransactionsResponse>({
        {"empty-array", "[]", "invalid length 1, expected struct GetTriggeredTransactionsResponse with 2 elements"},
        {"no-transactions", R"({"context": {"slot": 1}})", "missing field `transactions`"},
        {"element-text", R"({"transactions": ["S"]})", "invalid type: string \"S\", expected struct TriggeredTransaction"},
    });
}

// The workflow lineage, read straight into the kit's records and written back for Python: every record an object
// with all its keys in declaration order, unset members null, the truncation reason as its text.

constexpr std::string_view NODE =
    R"({"id": "tx1", "depth": 0, "data": {"blockHeight": 10, "timestamp": -1, "success": true,)"
    R"( "instructionCount": 2, "instructionProgramIds": ["P1", "P2"]}, "subscriptions": [{"kind": "Persistent",)"
    R"( "topic": "t", "instructions": [{"program_id": "P1", "accounts": [{"pubkey": "A", "is_signer": false,)"
    R"( "is_writable": true}], "data": [1, 2, 255]}], "subscriber": "S"}], "triggeredBy": {"event": {"topic": "t"},)"
    R"( "subscriptionPubkey": "Sub", "timestampRange": {"start": -5, "end": -10}}, "workflowChildren": ["tx2"],)"
    R"( "hasMoreChildren": false, "extra": {"any": [null]}})";
// The written node drops the unknown "extra" key. It adds event_account and timestamp_range as
// null to the subscription and eventAccount as null to triggeredBy. The negative timestamp -1 and
// the range from -5 to -10 are accepted and written unchanged, start above end included.
constexpr std::string_view NODE_WRITTEN =
    R"({"id":"tx1","depth":0,"data":{"blockHeight":10,"timestamp":-1,"success":true,"instructionCount":2,)"
    R"("instructionProgramIds":["P1","P2"]},"subscriptions":[{"kind":"Persistent","topic":"t","instructions":[)"
    R"({"program_id":"P1","accounts":[{"pubkey":"A","is_signer":false,"is_writable":true}],"data":[1,2,255]}],)"
    R"("subscriber":"S","event_account":null,"timestamp_range":null}],"triggeredBy":{"event":{"topic":"t"},)"
    R"("subscriptionPubkey":"Sub","timestampRange":{"start":-5,"end":-10},"eventAccount":null},)"
    R"("workflowChildren":["tx2"],"hasMoreChildren":false})";

// Wraps nodes in a lineage reply that is truncated, with leaf tx2 and hint h1. The reason is
// spliced raw, defaulting to the text form "maxNodes", so callers can pass the tagged form or a
// bad value instead.
std::string with_nodes(std::string_view nodes, std::string_view reason = R"("maxNodes")") {
    std::string reply = R"({"lineage": {"workflowNodes": [)";
    reply += nodes;
    reply += R"(]}, "leaves": ["tx2"], "truncated": true, "truncationReason": )";
    reply += reason;
    reply += R"(, "continuationHints": ["h1"]})";
    return reply;
}

// The written reply always ends with the reason as the text "maxNodes". A reply carrying the
// tagged {"maxNodes": null} must therefore write the same text as one carrying "maxNodes".
std::string written_with_nodes(std::string_view nodes) {
    std::string written = R"({"lineage":{"workflowNodes":[)";
    written += nodes;
    written += R"(]},"leaves":["tx2"],"truncated":true,"truncationReason":"maxNodes","continuationHints":["h1"]})";
    return written;
}

TEST(WireWorkflowTest, LineageRoundTrip) {
    // A positional node has seven elements: id, depth, data, subscriptions, triggeredBy,
    // workflowChildren and hasMoreChildren. data is itself positional: blockHeight, timestamp,
    // success, instructionCount and instructionProgramIds. The depth 4294967295 is the largest
    // u32, and a null trigger is written as "triggeredBy":null.
    const std::string untriggered_node =
        R"(["tx3", 4294967295, [1, 2, false, 0, []], [], null, [], true])";
    const std::string untriggered_written =
        R"({"id":"tx3","depth":4294967295,"data":{"blockHeight":1,"timestamp":2,"success":false,)"
        R"("instructionCount":0,"instructionProgramIds":[]},"subscriptions":[],"triggeredBy":null,)"
        R"("workflowChildren":[],"hasMoreChildren":true})";
    // One array holds an object node and a positional node; both are written back as objects, in
    // the order given.
    std::string two_nodes(NODE);
    two_nodes += ", ";
    two_nodes += untriggered_node;
    std::string two_written(NODE_WRITTEN);
    two_written += ',';
    two_written += untriggered_written;
    // A positional trigger is [event, subscriptionPubkey, timestampRange, eventAccount], with the
    // event itself the one-element positional ["t"]. Both trailing nulls are written as null under
    // their camelCase keys.
    const std::string trigger_array_with_nulls = R"(["tx4", 1, [1, 2, true, 1, ["P"]], [],)"
                                                 R"( [["t"], "Sub", null, null], [], false])";
    const std::string trigger_array_written =
        R"({"id":"tx4","depth":1,"data":{"blockHeight":1,"timestamp":2,"success":true,"instructionCount":1,)"
        R"("instructionProgramIds":["P"]},"subscriptions":[],"triggeredBy":{"event":{"topic":"t"},)"
        R"("subscriptionPubkey":"Sub","timestampRange":null,"eventAccount":null},"workflowChildren":[],)"
        R"("hasMoreChildren":false})";
    // In the positional-response case, [[[]], [], false, "none", []] gives lineage, leaves,
    // truncated, truncationReason and continuationHints. The lineage is a one-element array whose
    // element is the empty node list.
    expect_round_trips<GetWorkflowLineageResponse>({
        {"nodes-in-both-forms", with_nodes(two_nodes), written_with_nodes(two_written)},
        {"tagged-reason", with_nodes("", R"({"maxNodes": null})"), written_with_nodes("")},
        {"trigger-as-array-with-nulls", with_nodes(trigger_array_with_nulls),
         written_with_nodes(trigger_array_written)},
        {"positional-response", R"([[[]], [], false, "none", []])",
         R"({"lineage":{"workflowNodes":[]},"leaves":[],"truncated":false,"truncationReason":"none",)"
         R"("continuationHints":[]})"},
    });
    // Read alone, the reason texts map to their enum values: "maxDepth" to MaxDepth and "none" to
    // None.
    EXPECT_EQ(testing::read<TruncationReason>(R"("maxDepth")"), TruncationReason::MaxDepth);
    EXPECT_EQ(testing::read<TruncationReason>(R"("none")"), TruncationReason::None);
}

TEST(WireWorkflowTest, RefusesBadShapes) {
    // Wraps a single node, which is often a partial object, in a reply with the default "maxNodes"
    // reason. Each partial node fails on its one bad member before any missing member is reported.
    const auto with_node = [](std::string_view node) { return with_nodes(node); };
    // The accepted reason spellings, which the unknown-variant errors list in full.
    const std::string reasons = "one of `maxDepth`, `maxNodes`, `none`";
    // With both leaves and continuationHints absent, only leaves is reported. depth must fit a
    // u32, so -1 and 4294967296 both fail. The timestamp must fit an i64, and the instruction
    // count refuses 1.5 even though the other members are valid. A positional trigger needs four
    // elements and a positional range two. eventAccount must be a text, and a null children list
    // is refused.
    expect_errors<GetWorkflowLineageResponse>({
        {"empty-array", "[]", "invalid length 0, expected struct GetWorkflowLineageResponse with 5 elements"},
        {"null-result", "null", "invalid type: null, expected struct GetWorkflowLineageResponse"},
        {"no-leaves-nor-hints", R"({"lineage": [[]], "truncated": false, "truncationReason": "none"})",
         "missing field `leaves`"},
        {"reason-capitalised", with_nodes("", R"("MaxNodes")"), "unknown variant `MaxNodes`, expected " + reasons},
        {"reason-number", with_nodes("", "1"), "invalid type: integer `1`, expected string or map"},
        {"reason-key-unknown", with_nodes("", R"({"other": null})"), "unknown variant `other`, expected " + reasons},
        {"short-response", "[[[]], []]", "invalid length 2, expected struct GetWorkflowLineageResponse with 5 elements"},
        {"lineage-empty-array", R"([[], [], false, "none", []])",
         "invalid length 0, expected struct WorkflowLineage with 1 element"},
        {"depth-negative", with_node(R"({"depth": -1})"), "invalid value: integer `-1`, expected u32"},
        {"depth-above-u32", with_node(R"({"depth": 4294967296})"), "invalid value: integer `4294967296`, expected u32"},
        {"node-null", with_node("null"), "invalid type: null, expected struct WorkflowNode"},
        {"node-short", with_node(R"(["id", 1, [1, 2, true, 1, []], [], null, []])"),
         "invalid length 6, expected struct WorkflowNode with 7 elements"},
        {"count-float", with_node(R"({"data": [1, 2, true, 1.5, []]})"),
         "invalid type: floating point `1.5`, expected u32"},
        {"timestamp-above-i64", with_node(R"({"data": [1, 9223372036854775808, true, 1, []]})"),
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"data-text", with_node(R"({"data": "d"})"), "invalid type: string \"d\", expected struct TransactionNodeData"},
        {"event-empty-array", with_node(R"({"triggeredBy": {"event": []}})"),
         "invalid length 0, expected struct EventData with 1 element"},
        {"event-two-texts", with_node(R"({"triggeredBy": {"event": ["a", "b"]}})"),
         "invalid length 2, expected fewer elements in array"},
        {"trigger-two-elements", with_node(R"({"triggeredBy": [["t"], "Sub"]})"),
         "invalid length 2, expected struct TriggerInfo with 4 elements"},
        {"trigger-text", with_node(R"({"triggeredBy": "t"})"), "invalid type: string \"t\", expected struct TriggerInfo"},
        {"range-short", with_node(R"({"triggeredBy": [["t"], "Sub", [1], null]})"),
         "invalid length 1, expected struct TimestampRange with 2 elements"},
        {"range-number", with_node(R"({"triggeredBy": [["t"], "Sub", 5, null]})"),
         "invalid type: integer `5`, expected struct TimestampRange"},
        {"event-account-number", with_node(R"({"triggeredBy": [["t"], "Sub", null, 1]})"),
         "invalid type: integer `1`, expected a string"},
        {"subscription-instruction-text", with_node(R"({"subscriptions": [["OneShot", "t", ["P"], "S", null, null]]})"),
         "invalid type: string \"P\", expected struct SubscriptionInstruction"},
        {"children-null", with_node(R"({"workflowChildren": null})"), "invalid type: null, expected a sequence"},
    });
}

// The REX results: requests with their duties, texts where numbers might be expected, one-member records that
// say "1 element", and the missed rounds kept in order with repeats.

TEST(WireRexTest, ResultsRoundTrip) {
    // The REX request dates and frequencies are texts, so "60000" and "1700000000000" stay
    // strings. rexRequestDelayMs takes the full u64 and validatorsPerDuty the full u32. Duties
    // read from objects or [targetTimestamp, assignedValidators], and the second request is fully
    // positional with ten elements. The context key is skipped and not written back.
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
    // The rounds come back in the node's order with the repeat kept: [9,3,9] is neither sorted nor
    // deduplicated. The version key is read past and not written.
    expect_round_trips<GetRexMissedDutiesResponse>({
        {"order-and-repeats-kept", R"({"missedDutiesAtProposalRounds": [9, 3, 9], "version": 1})",
         R"({"missedDutiesAtProposalRounds":[9,3,9]})"},
    });
}

TEST(WireRexTest, RefusesBadShapes) {
    // Wraps one request, often a partial object, in the rex_requests list. Each case then fails on
    // its single mistyped member.
    const auto with_request = [](std::string_view request) {
        std::string reply = R"({"rex_requests": [)";
        reply += request;
        reply += "]}";
        return reply;
    };
    // nonce and createdAt must be texts even when they hold digits, and isActive must be a real
    // boolean, not "true" or 1.
    const std::string nonce_number = with_request(R"({"nonce": 7})");
    const std::string created_number = with_request(R"({"createdAt": 5})");
    const std::string active_text = with_request(R"({"isActive": "true"})");
    const std::string active_number = with_request(R"(["c", "n", 1])");
    // validatorsPerDuty must fit a u32 and rexRequestDelayMs a u64, so 4294967296 and -1 fail.
    const std::string per_duty = with_request(R"({"validatorsPerDuty": 4294967296})");
    const std::string delay = with_request(R"({"rexRequestDelayMs": -1})");
    // Every member except duties is present and valid, so the only error is the missing duties.
    const std::string no_duties =
        with_request(R"({"creator": "c", "nonce": "n", "isActive": true, "description": "d", "updateFrequency": "f",)"
                     R"( "startingTimestamp": "s", "createdAt": "a", "validatorsPerDuty": 1, "rexRequestDelayMs": 1})");
    const std::string duties_null = with_request(R"({"duties": null})");
    // Position counts in the positional form. Element two must be the isActive boolean, so a
    // description placed there fails on its text.
    const std::string active_at_element_two =
        with_request(R"(["c", "n", "description", true, "f", "s", "a", 1, 1, []])");
    const std::string validator_number = with_request(R"({"duties": [["t", ["a", 5]]]})");
    const std::string duty_short = with_request(R"({"duties": [["t"]]})");
    // The key must be snake_case rex_requests; rexRequests leaves it missing. A positional
    // response has exactly one element, so two fail with "fewer elements".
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
    // A round must be an integer u64, and 1.0 is refused even though its value is whole.
    expect_errors<GetRexMissedDutiesResponse>({
        {"round-float", R"({"missedDutiesAtProposalRounds": [1.0]})",
         "invalid type: floating point `1.0`, expected u64"},
        {"rounds-null", R"({"missedDutiesAtProposalRounds": null})", "invalid type: null, expected a sequence"},
        {"empty-array", "[]", "invalid length 0, expected struct GetRexMissedDutiesResponse with 1 element"},
    });
}

// Against the local node.

const ParamsCase SUBSCRIPTION_PARAMS[] = {
    {"subscription", [](HttpRpcClient& c) { c.get_subscription(KEY, "n-1"); }, "getSubscription",
     R"([{"version":0,"subscriber":")" + K + R"(","nonce":"n-1"}])"},
    {"workflow-lineage-largest-depth",
     [](HttpRpcClient& c) { c.get_workflow_lineage({Z, 4294967295u, true}); }, "getWorkflowLineage",
     R"([{"version":0,"signature":")" + Z + R"(","maxDepth":4294967295,"includeEvents":true}])"},
    {"workflow-lineage-unset", [](HttpRpcClient& c) { c.get_workflow_lineage({"sig", std::nullopt, std::nullopt}); },
     "getWorkflowLineage", R"([{"version":0,"signature":"sig","maxDepth":null,"includeEvents":null}])"},
    {"rex-requests-no-nonce", [](HttpRpcClient& c) { c.get_rex_requests(KEY, std::nullopt); }, "getRexRequests",
     R"([{"version":0,"creator":")" + K + R"(","nonce":null}])"},
    {"rex-requests-nonce", [](HttpRpcClient& c) { c.get_rex_requests(KEY, "7"); }, "getRexRequests",
     R"([{"version":0,"creator":")" + K + R"(","nonce":"7"}])"},
    {"rex-missed-duties", [](HttpRpcClient& c) { c.get_rex_missed_duties(KEY, ""); }, "getRexMissedDuties",
     R"([{"version":0,"creator":")" + K + R"(","nonce":""}])"},
    {"triggered-no-limit", [](HttpRpcClient& c) { c.get_triggered_transactions(KEY, std::nullopt); },
     "getTriggeredTransactions", R"([")" + K + R"("])"},
    {"triggered-limit-0", [](HttpRpcClient& c) { c.get_triggered_transactions(KEY, 0); },
     "getTriggeredTransactions", R"([")" + K + R"(","0"])"},
    {"triggered-limit-25", [](HttpRpcClient& c) { c.get_triggered_transactions(KEY, 25); },
     "getTriggeredTransactions", R"([")" + K + R"(","25"])"},
    {"triggered-largest-limit", [](HttpRpcClient& c) { c.get_triggered_transactions(KEY, 4294967295u); },
     "getTriggeredTransactions", R"([")" + K + R"(","4294967295"])"},
};

// In the table above, each operation sends a one-element params array holding its request object
// with version 0 and all keys present. KEY appears in the params as the text K.
// getTriggeredTransactions instead sends positional params: the key, then the limit as a decimal
// string. The limit is left out when unset, and 0 is still sent as "0".
TEST_F(ClientParamsTest, SubscriptionOperationsSendTheirMethodAndParams) { expect_sent(SUBSCRIPTION_PARAMS); }

// Each case scripts the node's answer for one method and checks what the operation returns. Most
// operations return only the inner value: the subscription, the transaction list, the request list
// or the rounds. getWorkflowLineage returns the whole response.
const AnswerCase SUBSCRIPTION_VALUES[] = {
    {"subscription", "getSubscription",
     R"({"context":{"slot":1},"subscription":{"kind":"Persistent","topic":"t","subscriber":"s",)"
     R"("event_account":"e","timestamp_range":null,"instructions":[]}})",
     [](HttpRpcClient& c) {
         // The answer lists its keys out of declaration order and gives timestamp_range as null.
         // The result is still the aggregate with std::nullopt for the range and "e" as the event
         // account.
         EXPECT_EQ(c.get_subscription(KEY, "n"),
                   (types::Subscription{types::SubscriptionKind::Persistent, "t", {}, "s", "e", std::nullopt}));
     }},
    {"triggered-transactions", "getTriggeredTransactions", R"({"transactions":[{"signature":"b","blockNumber":9}]})",
     [](HttpRpcClient& c) {
         // The limit 2 shapes only what is sent; the result is the one transaction the node gave.
         EXPECT_EQ(c.get_triggered_transactions(KEY, 2), (std::vector<types::TriggeredTransaction>{{"b", 9}}));
     }},
    {"workflow-lineage", "getWorkflowLineage",
     R"({"lineage":{"workflowNodes":[]},"leaves":["a"],"truncated":true,"truncationReason":"maxDepth",)"
     R"("continuationHints":["h"]})",
     [](HttpRpcClient& c) {
         // The full response is compared: no nodes, leaf "a", truncated, MaxDepth and hint "h".
         EXPECT_EQ(c.get_workflow_lineage({Z, std::nullopt, std::nullopt}),
                   (types::GetWorkflowLineageResponse{{}, {"a"}, true, types::TruncationReason::MaxDepth, {"h"}}));
     }},
    {"rex-requests", "getRexRequests",
     R"({"rex_requests":[{"creator":"c","nonce":"1","isActive":false,"description":"d","updateFrequency":"f",)"
     R"("startingTimestamp":"s","createdAt":"a","validatorsPerDuty":2,"rexRequestDelayMs":9,"duties":[]}]})",
     [](HttpRpcClient& c) {
         // The nonce "1" in the request matches the record's own nonce, and the duties come back
         // empty.
         EXPECT_EQ(c.get_rex_requests(KEY, "1"),
                   (std::vector<types::RexInfoAndDuties>{{"c", "1", false, "d", "f", "s", "a", 2, 9, {}}}));
     }},
    {"rex-missed-duties", "getRexMissedDuties", R"({"missedDutiesAtProposalRounds":[5,3,5]})",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_rex_missed_duties(KEY, "n"), (std::vector<std::uint64_t>{5, 3, 5})); }},
};

// Runs every case of SUBSCRIPTION_VALUES against the client, each with its own scripted answer.
TEST_F(ClientValuesTest, SubscriptionValuesComeOutOfTheirRecords) { expect_values(SUBSCRIPTION_VALUES); }

// Reuses the transfer node fixture for its node(), client(), fresh_key() and send_transfer().
class ClientSubscriptionsTest : public TransferNodeTest {};

TEST_F(ClientSubscriptionsTest, ListsOfTheNodesRecordsKeepTheirOrder) {
    // Instructions come as p2 before p1, and p2's accounts as b before a. The expected record
    // keeps both orders, so nothing is sorted on the way in.
    node().answer("getSubscription", R"({
        "context": {"slot": 1},
        "subscription": {"kind": "OneShot", "topic": "t", "subscriber": "s", "event_account": null,
            "timestamp_range": [3, 9], "instructions": [
                {"program_id": "p2", "accounts": [{"pubkey": "b", "is_signer": true, "is_writable": false},
                                                  {"pubkey": "a", "is_signer": false, "is_writable": true}],
                 "data": [1, 2]},
                {"program_id": "p1", "accounts": [], "data": []}]}})");
    // Members are in declaration order: kind, topic, instructions, subscriber, event_account,
    // timestamp_range. The null event_account becomes std::nullopt and [3, 9] becomes the pair {3,
    // 9}.
    const types::Subscription expected{types::SubscriptionKind::OneShot,
                                       "t",
                                       {{"p2", {{"b", true, false}, {"a", false, true}}, {1, 2}}, {"p1", {}, {}}},
                                       "s",
                                       std::nullopt,
                                       std::pair<std::uint64_t, std::uint64_t>{3, 9}};
    EXPECT_EQ(client().get_subscription(fresh_key(), "n"), expected);

    // Builds one active request for the given creator. Its duties are listed t2 before t1, with
    // validators v2 before v1, so any reordering would show.
    auto rex = [](const char* creator) {
        return R"({"creator":")" + std::string(creator) +
               R"(","nonce":"1","isActive":true,"description":"d","updateFrequency":"f",)"
               R"("startingTimestamp":"s","createdAt":"a","validatorsPerDuty":2,"rexRequestDelayMs":9,)"
               R"("duties":[{"targetTimestamp":"t2","assignedValidators":["v2","v1"]},)"
               R"({"targetTimestamp":"t1","assignedValidators":[]}]})";
    };
    // The two requests are answered as c2 before c1, the reverse of alphabetical order.
    node().answer("getRexRequests", R"({"rex_requests":[)" + rex("c2") + "," + rex("c1") + "]}");
    const std::vector<types::RexInfoAndDuties> requests = client().get_rex_requests(fresh_key(), "1");
    // ASSERT stops the test here if the count is wrong, so the indexing below never runs past the
    // end.
    ASSERT_EQ(requests.size(), 2u);
    // The first record is compared whole, with its duties and validators still in the node's
    // order.
    EXPECT_EQ(requests[0], (types::RexInfoAndDuties{"c2", "1", true, "d", "f", "s", "a", 2, 9,
                                                    {{"t2", {"v2", "v1"}}, {"t1", {}}}}));
    EXPECT_EQ(requests[1].creator, "c1");
}

// No answer is scripted for getRexRequests here, and the result for a fresh key with no nonce is
// an empty list.
TEST_F(ClientSubscriptionsTest, RexRequestsOfACreatorWithoutAnyAreEmpty) {
    EXPECT_EQ(client().get_rex_requests(fresh_key(), std::nullopt), std::vector<types::RexInfoAndDuties>{});
}

// The first call comes before any scripted answer and yields an empty list. The second comes after
// the answer and returns b before a, as the node gave them.
TEST_F(ClientSubscriptionsTest, TriggeredTransactionsKeepTheNodesOrder) {
    EXPECT_EQ(client().get_triggered_transactions(fresh_key(), std::nullopt),
              std::vector<types::TriggeredTransaction>{});
    node().answer("getTriggeredTransactions", R"({"transactions":[{"signature":"b","blockNumber":9},)"
                                            R"({"signature":"a","blockNumber":3}]})");
    EXPECT_EQ(client().get_triggered_transactions(fresh_key(), 2),
              (std::vector<types::TriggeredTransaction>{{"b", 9}, {"a", 3}}));
}

// A transfer just sent is the whole of its own lineage: one root node whose id is its signature,
// which is also its only leaf, with None as the truncation reason.
TEST_F(ClientSubscriptionsTest, LineageOfATakenTransaction) {
    const Sent sent = send_transfer();
    const types::GetWorkflowLineageResponse lineage =
        client().get_workflow_lineage({sent.signature.to_string(), std::nullopt, std::nullopt});
    ASSERT_EQ(lineage.lineage.workflow_nodes.size(), 1u);
    const types::WorkflowNode& root = lineage.lineage.workflow_nodes[0];
    EXPECT_EQ(root.id, sent.signature.to_string());
    EXPECT_TRUE(root.data.success);
    // The transfer's single instruction program id is expected as the text of a
    // default-constructed ledger::Pubkey.
    EXPECT_EQ(root.data.instruction_program_ids, std::vector<std::string>{ledger::Pubkey().to_string()});
    EXPECT_EQ(lineage.leaves, std::vector<std::string>{sent.signature.to_string()});
    EXPECT_EQ(lineage.truncation_reason, types::TruncationReason::None);
}

}  // namespace
}  // namespace velmo::rpc::test
