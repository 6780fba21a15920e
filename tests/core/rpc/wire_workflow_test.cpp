// The workflow lineage, read straight into the kit's records and written back for Python: every record an
// object with all its keys in declaration order, unset members null, the truncation reason as its text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/rpc/subscriptions.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc {
namespace {

using testing::expect_errors;
using testing::expect_round_trips;
using types::GetWorkflowLineageResponse;
using types::TruncationReason;

// One node in object form covering every nested shape: snake_case subscription and instruction
// keys inside camelCase node keys, instruction data as a byte array, and a timestampRange whose
// start lies after its end. The unknown "extra" member is present too.
constexpr std::string_view NODE =
    R"({"id": "tx1", "depth": 0, "data": {"blockHeight": 10, "timestamp": -1, "success": true,)"
    R"( "instructionCount": 2, "instructionProgramIds": ["P1", "P2"]}, "subscriptions": [{"kind": "Persistent",)"
    R"( "topic": "t", "instructions": [{"program_id": "P1", "accounts": [{"pubkey": "A", "is_signer": false,)"
    R"( "is_writable": true}], "data": [1, 2, 255]}], "subscriber": "S"}], "triggeredBy": {"event": {"topic": "t"},)"
    R"( "subscriptionPubkey": "Sub", "timestampRange": {"start": -5, "end": -10}}, "workflowChildren": ["tx2"],)"
    R"( "hasMoreChildren": false, "extra": {"any": [null]}})";
// NODE as written back. The subscription's absent event_account and timestamp_range and the
// trigger's absent eventAccount appear as null, and "extra" is gone.
constexpr std::string_view NODE_WRITTEN =
    R"({"id":"tx1","depth":0,"data":{"blockHeight":10,"timestamp":-1,"success":true,"instructionCount":2,)"
    R"("instructionProgramIds":["P1","P2"]},"subscriptions":[{"kind":"Persistent","topic":"t","instructions":[)"
    R"({"program_id":"P1","accounts":[{"pubkey":"A","is_signer":false,"is_writable":true}],"data":[1,2,255]}],)"
    R"("subscriber":"S","event_account":null,"timestamp_range":null}],"triggeredBy":{"event":{"topic":"t"},)"
    R"("subscriptionPubkey":"Sub","timestampRange":{"start":-5,"end":-10},"eventAccount":null},)"
    R"("workflowChildren":["tx2"],"hasMoreChildren":false})";

// Wraps `nodes` in a full response. `reason` is raw JSON, by default the text "maxNodes", so
// callers can pass a tagged form or an invalid value instead.
std::string with_nodes(std::string_view nodes, std::string_view reason = R"("maxNodes")") {
    std::string reply = R"({"lineage": {"workflowNodes": [)";
    reply += nodes;
    reply += R"(]}, "leaves": ["tx2"], "truncated": true, "truncationReason": )";
    reply += reason;
    reply += R"(, "continuationHints": ["h1"]})";
    return reply;
}

// Always writes "maxNodes" as text, so any input reason paired with it must be read back as that
// value.
std::string written_with_nodes(std::string_view nodes) {
    std::string written = R"({"lineage":{"workflowNodes":[)";
    written += nodes;
    written += R"(]},"leaves":["tx2"],"truncated":true,"truncationReason":"maxNodes","continuationHints":["h1"]})";
    return written;
}

TEST(WireWorkflowTest, LineageRoundTrip) {
    // A node in seven-element array form: id, depth at the u32 maximum, data as a five-element
    // array, subscriptions, a null trigger, children and hasMoreChildren.
    const std::string untriggered_node =
        R"(["tx3", 4294967295, [1, 2, false, 0, []], [], null, [], true])";
    const std::string untriggered_written =
        R"({"id":"tx3","depth":4294967295,"data":{"blockHeight":1,"timestamp":2,"success":false,)"
        R"("instructionCount":0,"instructionProgramIds":[]},"subscriptions":[],"triggeredBy":null,)"
        R"("workflowChildren":[],"hasMoreChildren":true})";
    // Puts an object node and an array node in the same list.
    std::string two_nodes(NODE);
    two_nodes += ", ";
    two_nodes += untriggered_node;
    std::string two_written(NODE_WRITTEN);
    two_written += ',';
    two_written += untriggered_written;
    // A trigger in four-element array form, with nulls for the timestamp range and the event
    // account.
    const std::string trigger_array_with_nulls = R"(["tx4", 1, [1, 2, true, 1, ["P"]], [],)"
                                                 R"( [["t"], "Sub", null, null], [], false])";
    const std::string trigger_array_written =
        R"({"id":"tx4","depth":1,"data":{"blockHeight":1,"timestamp":2,"success":true,"instructionCount":1,)"
        R"("instructionProgramIds":["P"]},"subscriptions":[],"triggeredBy":{"event":{"topic":"t"},)"
        R"("subscriptionPubkey":"Sub","timestampRange":null,"eventAccount":null},"workflowChildren":[],)"
        R"("hasMoreChildren":false})";
    // In the positional response the lineage is itself a one-element array holding the node list,
    // and its five elements run: lineage, leaves, truncated, reason, hints.
    expect_round_trips<GetWorkflowLineageResponse>({
        {"nodes-in-both-forms", with_nodes(two_nodes), written_with_nodes(two_written)},
        {"tagged-reason", with_nodes("", R"({"maxNodes": null})"), written_with_nodes("")},
        {"trigger-as-array-with-nulls", with_nodes(trigger_array_with_nulls),
         written_with_nodes(trigger_array_written)},
        {"positional-response", R"([[[]], [], false, "none", []])",
         R"({"lineage":{"workflowNodes":[]},"leaves":[],"truncated":false,"truncationReason":"none",)"
         R"("continuationHints":[]})"},
    });
    // The reason names are camelCase text, matched exactly.
    EXPECT_EQ(testing::read<TruncationReason>(R"("maxDepth")"), TruncationReason::MaxDepth);
    EXPECT_EQ(testing::read<TruncationReason>(R"("none")"), TruncationReason::None);
}

TEST(WireWorkflowTest, RefusesBadShapes) {
    // Most node cases pass an object holding only the offending member, because the bad value is
    // reported before any missing field.
    const auto with_node = [](std::string_view node) { return with_nodes(node); };
    const std::string reasons = "one of `maxDepth`, `maxNodes`, `none`";
    // A missing "leaves" is refused, so leaves and hints are required. An empty lineage array
    // lacks its one element, and a node array of six falls short of seven. A trigger array needs
    // all four elements, even though the object form may omit eventAccount. An instruction must be
    // a struct, not text.
    expect_errors<GetWorkflowLineageResponse>({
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

}  // namespace
}  // namespace velmo::rpc
