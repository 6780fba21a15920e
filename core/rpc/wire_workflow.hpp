#pragma once
// The lineage of a workflow, the result of "getWorkflowLineage": the kit reads it straight from the wire into
// these kit records (no wire twin in between) and writes them back for Python with the same declarations, every
// record as an object with all its keys and unset members as null. Texts (ids, keys, program ids) stay text; no
// relation between members is checked. No key has a default.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"
#include "core/rpc/wire_subscription.hpp"

namespace velmo::rpc::types {

/// Why a lineage was cut short; its texts are camel case.
enum class TruncationReason : std::uint8_t { MaxDepth, MaxNodes, None };
inline constexpr std::array<std::string_view, 3> TRUNCATION_REASON_TEXTS = {"maxDepth", "maxNodes", "none"};
constexpr std::array<std::string_view, 3> json_enum_texts(TruncationReason) { return TRUNCATION_REASON_TEXTS; }

/// A record of its own with signed bounds, unlike the [start, end] pair of a subscription's "timestamp_range".
struct TimestampRange {
    std::int64_t start = 0;
    std::int64_t end = 0;

    static constexpr std::string_view kName = "TimestampRange";
    static constexpr auto fields() {
        using S = TimestampRange;
        return std::tuple{json::field("start", &S::start), json::field("end", &S::end)};
    }
    friend bool operator==(const TimestampRange&, const TimestampRange&) = default;
};

struct EventData {
    std::string topic;

    static constexpr std::string_view kName = "EventData";
    static constexpr auto fields() { return std::tuple{json::field("topic", &EventData::topic)}; }
    friend bool operator==(const EventData&, const EventData&) = default;
};

struct TriggerInfo {
    EventData event;
    std::string subscription_pubkey;
    std::optional<TimestampRange> timestamp_range;
    std::optional<std::string> event_account;

    static constexpr std::string_view kName = "TriggerInfo";
    static constexpr auto fields() {
        using S = TriggerInfo;
        return std::tuple{json::field("event", &S::event), json::field("subscriptionPubkey", &S::subscription_pubkey),
                          json::field("timestampRange", &S::timestamp_range),
                          json::field("eventAccount", &S::event_account)};
    }
    friend bool operator==(const TriggerInfo&, const TriggerInfo&) = default;
};

struct TransactionNodeData {
    std::uint64_t block_height = 0;
    std::int64_t timestamp = 0;
    bool success = false;
    std::uint32_t instruction_count = 0;
    std::vector<std::string> instruction_program_ids;

    static constexpr std::string_view kName = "TransactionNodeData";
    static constexpr auto fields() {
        using S = TransactionNodeData;
        return std::tuple{json::field("blockHeight", &S::block_height), json::field("timestamp", &S::timestamp),
                          json::field("success", &S::success), json::field("instructionCount", &S::instruction_count),
                          json::field("instructionProgramIds", &S::instruction_program_ids)};
    }
    friend bool operator==(const TransactionNodeData&, const TransactionNodeData&) = default;
};

/// One transaction of the workflow.
struct WorkflowNode {
    std::string id;
    std::uint32_t depth = 0;
    TransactionNodeData data;
    std::vector<Subscription> subscriptions;
    std::optional<TriggerInfo> triggered_by;
    std::vector<std::string> workflow_children;
    bool has_more_children = false;

    static constexpr std::string_view kName = "WorkflowNode";
    static constexpr auto fields() {
        using S = WorkflowNode;
        return std::tuple{json::field("id", &S::id),
                          json::field("depth", &S::depth),
                          json::field("data", &S::data),
                          json::field("subscriptions", &S::subscriptions),
                          json::field("triggeredBy", &S::triggered_by),
                          json::field("workflowChildren", &S::workflow_children),
                          json::field("hasMoreChildren", &S::has_more_children)};
    }
    friend bool operator==(const WorkflowNode&, const WorkflowNode&) = default;
};

struct WorkflowLineage {
    std::vector<WorkflowNode> workflow_nodes;

    static constexpr std::string_view kName = "WorkflowLineage";
    static constexpr auto fields() {
        return std::tuple{json::field("workflowNodes", &WorkflowLineage::workflow_nodes)};
    }
    friend bool operator==(const WorkflowLineage&, const WorkflowLineage&) = default;
};

struct GetWorkflowLineageResponse {
    WorkflowLineage lineage;
    std::vector<std::string> leaves;
    bool truncated = false;
    TruncationReason truncation_reason = TruncationReason::None;
    std::vector<std::string> continuation_hints;

    static constexpr std::string_view kName = "GetWorkflowLineageResponse";
    static constexpr auto fields() {
        using S = GetWorkflowLineageResponse;
        return std::tuple{json::field("lineage", &S::lineage), json::field("leaves", &S::leaves),
                          json::field("truncated", &S::truncated),
                          json::field("truncationReason", &S::truncation_reason),
                          json::field("continuationHints", &S::continuation_hints)};
    }
    friend bool operator==(const GetWorkflowLineageResponse&, const GetWorkflowLineageResponse&) = default;
};

}  // namespace velmo::rpc::types
