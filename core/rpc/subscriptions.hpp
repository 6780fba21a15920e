#pragma once
// The methods about subscriptions, the workflows they trigger and REX requests: "getSubscription",
// "getTriggeredTransactions", "getWorkflowLineage", "getRexRequests" and "getRexMissedDuties". types:: holds what
// the client returns, wire:: what goes to the node and comes back, one namespace per method (see accounts.hpp).
// Keys, program ids and ids stay base58 text; no relation between members is checked.
//
// Subscriptions come in two families with the same keys, kinds, order and presences: wire::Subscription, the record
// shared with the chain in the "getSubscription" result, and types::Subscription, the kit's twin, read straight from
// the wire as the subscriptions of a workflow node and returned by the client. Each family nests only its own
// records, distinct types whose names differ, and so do their error texts ("struct Instruction" against
// "struct SubscriptionInstruction"). Keys are snake case; instruction data is a list of byte values.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/json/record.hpp"
#include "core/rpc/response_context.hpp"

namespace velmo::rpc {

namespace detail {

/// The subscription records of one family. The two families read and write the same JSON; they differ only in
/// the names of their instruction and account records, which their error texts carry.
template <class Names>
struct SubscriptionFamily {
    enum class Kind : std::uint8_t { Persistent, OneShot };
    friend constexpr std::array<std::string_view, 2> json_enum_texts(Kind) { return {"Persistent", "OneShot"}; }

    struct AccountMeta {
        std::string pubkey;  // base58
        bool is_signer = false;
        bool is_writable = false;

        static constexpr std::string_view kName = Names::ACCOUNT_META;
        static constexpr auto fields() {
            using S = AccountMeta;
            return std::tuple{json::field("pubkey", &S::pubkey), json::field("is_signer", &S::is_signer),
                              json::field("is_writable", &S::is_writable)};
        }
        friend bool operator==(const AccountMeta&, const AccountMeta&) = default;
    };

    struct Instruction {
        std::string program_id;  // base58
        std::vector<AccountMeta> accounts;
        std::vector<std::uint8_t> data;

        static constexpr std::string_view kName = Names::INSTRUCTION;
        static constexpr auto fields() {
            using S = Instruction;
            return std::tuple{json::field("program_id", &S::program_id), json::field("accounts", &S::accounts),
                              json::field("data", &S::data)};
        }
        friend bool operator==(const Instruction&, const Instruction&) = default;
    };

    struct Subscription {
        Kind kind = Kind::Persistent;
        std::string topic;
        std::vector<Instruction> instructions;
        std::string subscriber;  // base58
        std::optional<std::string> event_account;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> timestamp_range;  // [start, end]

        static constexpr std::string_view kName = "Subscription";
        static constexpr auto fields() {
            using S = Subscription;
            return std::tuple{json::field("kind", &S::kind),
                              json::field("topic", &S::topic),
                              json::field("instructions", &S::instructions),
                              json::field("subscriber", &S::subscriber),
                              json::field("event_account", &S::event_account),
                              json::field("timestamp_range", &S::timestamp_range)};
        }
        friend bool operator==(const Subscription&, const Subscription&) = default;
    };
};

struct SharedSubscriptionNames {
    static constexpr std::string_view ACCOUNT_META = "AccountMeta";
    static constexpr std::string_view INSTRUCTION = "Instruction";
};

struct KitSubscriptionNames {
    static constexpr std::string_view ACCOUNT_META = "SubscriptionAccountMeta";
    static constexpr std::string_view INSTRUCTION = "SubscriptionInstruction";
};

}  // namespace detail

}  // namespace velmo::rpc

namespace velmo::rpc::types {

using SubscriptionFamily = detail::SubscriptionFamily<detail::KitSubscriptionNames>;
using SubscriptionKind = SubscriptionFamily::Kind;
using SubscriptionAccountMeta = SubscriptionFamily::AccountMeta;
using SubscriptionInstruction = SubscriptionFamily::Instruction;
using Subscription = SubscriptionFamily::Subscription;

/// One element of the triggered-transactions result, the node's record and the kit's alike.
struct TriggeredTransaction {
    std::string signature;  // base58
    std::uint64_t block_number = 0;

    static constexpr std::string_view kName = "TriggeredTransaction";
    static constexpr auto fields() {
        using S = TriggeredTransaction;
        return std::tuple{json::field("signature", &S::signature), json::field("blockNumber", &S::block_number)};
    }
    friend bool operator==(const TriggeredTransaction&, const TriggeredTransaction&) = default;
};

/// The nonce, the frequency and the times of REX requests are texts on the wire, not numbers.
struct RexDuty {
    std::string target_timestamp;
    std::vector<std::string> assigned_validators;

    static constexpr std::string_view kName = "RexDuty";
    static constexpr auto fields() {
        using S = RexDuty;
        return std::tuple{json::field("targetTimestamp", &S::target_timestamp),
                          json::field("assignedValidators", &S::assigned_validators)};
    }
    friend bool operator==(const RexDuty&, const RexDuty&) = default;
};

/// "isActive" is the third member, so element 2 of the positional form.
struct RexInfoAndDuties {
    std::string creator;
    std::string nonce;
    bool is_active = false;
    std::string description;
    std::string update_frequency;
    std::string starting_timestamp;
    std::string created_at;
    std::uint32_t validators_per_duty = 0;
    std::uint64_t rex_request_delay_ms = 0;
    std::vector<RexDuty> duties;

    static constexpr std::string_view kName = "RexInfoAndDuties";
    static constexpr auto fields() {
        using S = RexInfoAndDuties;
        return std::tuple{json::field("creator", &S::creator),
                          json::field("nonce", &S::nonce),
                          json::field("isActive", &S::is_active),
                          json::field("description", &S::description),
                          json::field("updateFrequency", &S::update_frequency),
                          json::field("startingTimestamp", &S::starting_timestamp),
                          json::field("createdAt", &S::created_at),
                          json::field("validatorsPerDuty", &S::validators_per_duty),
                          json::field("rexRequestDelayMs", &S::rex_request_delay_ms),
                          json::field("duties", &S::duties)};
    }
    friend bool operator==(const RexInfoAndDuties&, const RexInfoAndDuties&) = default;
};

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

namespace velmo::rpc::wire {

using SubscriptionFamily = detail::SubscriptionFamily<detail::SharedSubscriptionNames>;
using SubscriptionKind = SubscriptionFamily::Kind;
using AccountMeta = SubscriptionFamily::AccountMeta;
using Instruction = SubscriptionFamily::Instruction;
using Subscription = SubscriptionFamily::Subscription;

namespace get_subscription {

struct GetSubscriptionRequest {
    std::uint16_t version = 0;
    std::optional<std::string> subscriber;
    std::optional<std::string> nonce;

    static constexpr std::string_view kName = "GetSubscriptionRequest";
    static constexpr auto fields() {
        using S = GetSubscriptionRequest;
        return std::tuple{json::field("version", &S::version), json::field("subscriber", &S::subscriber),
                          json::field("nonce", &S::nonce)};
    }
};

/// The subscription sits under "subscription"; there is no "value".
struct GetSubscriptionResponse {
    std::uint16_t version = 0;
    RpcResponseContext context;
    Subscription subscription;

    static constexpr std::string_view kName = "GetSubscriptionResponse";
    static constexpr auto fields() {
        using S = GetSubscriptionResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("context", &S::context),
                          json::field("subscription", &S::subscription)};
    }
    friend bool operator==(const GetSubscriptionResponse&, const GetSubscriptionResponse&) = default;
};

}  // namespace get_subscription

namespace get_triggered_transactions {

/// No context envelope.
struct GetTriggeredTransactionsResponse {
    std::uint16_t version = 0;
    std::vector<types::TriggeredTransaction> transactions;

    static constexpr std::string_view kName = "GetTriggeredTransactionsResponse";
    static constexpr auto fields() {
        using S = GetTriggeredTransactionsResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("transactions", &S::transactions)};
    }
    friend bool operator==(const GetTriggeredTransactionsResponse&, const GetTriggeredTransactionsResponse&) =
        default;
};

}  // namespace get_triggered_transactions

namespace get_workflow_lineage {

struct GetWorkflowLineageRequest {
    std::uint16_t version = 0;
    std::string signature;
    std::optional<std::uint64_t> max_depth;
    std::optional<bool> include_events;

    static constexpr std::string_view kName = "GetWorkflowLineageRequest";
    static constexpr auto fields() {
        using S = GetWorkflowLineageRequest;
        return std::tuple{json::field("version", &S::version), json::field("signature", &S::signature),
                          json::field("maxDepth", &S::max_depth), json::field("includeEvents", &S::include_events)};
    }
};

}  // namespace get_workflow_lineage

namespace get_rex_requests {

struct GetRexRequestsRequest {
    std::uint16_t version = 0;
    std::string creator;
    std::optional<std::string> nonce;

    static constexpr std::string_view kName = "GetRexRequestsRequest";
    static constexpr auto fields() {
        using S = GetRexRequestsRequest;
        return std::tuple{json::field("version", &S::version), json::field("creator", &S::creator),
                          json::field("nonce", &S::nonce)};
    }
};

/// The one key is snake case.
struct GetRexRequestsResponse {
    std::vector<types::RexInfoAndDuties> rex_requests;

    static constexpr std::string_view kName = "GetRexRequestsResponse";
    static constexpr auto fields() {
        return std::tuple{json::field("rex_requests", &GetRexRequestsResponse::rex_requests)};
    }
    friend bool operator==(const GetRexRequestsResponse&, const GetRexRequestsResponse&) = default;
};

}  // namespace get_rex_requests

namespace get_rex_missed_duties {

/// Unlike GetRexRequestsRequest, the nonce is required.
struct GetRexMissedDutiesRequest {
    std::uint16_t version = 0;
    std::string creator;
    std::string nonce;

    static constexpr std::string_view kName = "GetRexMissedDutiesRequest";
    static constexpr auto fields() {
        using S = GetRexMissedDutiesRequest;
        return std::tuple{json::field("version", &S::version), json::field("creator", &S::creator),
                          json::field("nonce", &S::nonce)};
    }
};

/// The rounds in the node's order, repeats kept.
struct GetRexMissedDutiesResponse {
    std::vector<std::uint64_t> missed_duties_at_proposal_rounds;

    static constexpr std::string_view kName = "GetRexMissedDutiesResponse";
    static constexpr auto fields() {
        return std::tuple{json::field("missedDutiesAtProposalRounds",
                                      &GetRexMissedDutiesResponse::missed_duties_at_proposal_rounds)};
    }
    friend bool operator==(const GetRexMissedDutiesResponse&, const GetRexMissedDutiesResponse&) = default;
};

}  // namespace get_rex_missed_duties

}  // namespace velmo::rpc::wire

namespace velmo::rpc {

/// The same subscription in the kit's family; instructions and their accounts keep their order.
types::Subscription convert_subscription(wire::Subscription subscription);

}  // namespace velmo::rpc
