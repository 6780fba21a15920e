#pragma once
// The records that the node's results and the kit's results declare alike, member for member: the same members,
// keys, kinds, order and names. Each is declared once, as a class template over its family, and each family names
// its own instance, so that the two stay distinct types (the client converts one into the other) with one
// declaration:
//   WireFamily  messages::get_transaction::MessageHeader, messages::get_triggered_transactions::TriggeredTransaction,
//               messages::get_cluster_nodes::ClusterNodeInfo, messages::get_rex_requests::RexDuty and RexInfoAndDuties
//   KitFamily   types::MessageHeader, TriggeredTransaction, ClusterNodeInfo, RexDuty and RexInfoAndDuties
// A record that differs between the families in any of these (a parsed key against its text, camelCase against
// snake case keys, another order or name) is declared in each family's own file instead.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"

namespace velmo::rpc::detail {

/// The node's records, as read from its replies.
struct WireFamily {};
/// The kit's records, as the client returns them.
struct KitFamily {};

template <class Family>
struct MessageHeaderRecord {
    std::uint8_t num_required_signatures = 0;
    std::uint8_t num_readonly_signed_accounts = 0;
    std::uint8_t num_readonly_unsigned_accounts = 0;

    static constexpr std::string_view kName = "MessageHeader";
    static constexpr auto fields() {
        using S = MessageHeaderRecord;
        return std::tuple{json::field("numRequiredSignatures", &S::num_required_signatures),
                          json::field("numReadonlySignedAccounts", &S::num_readonly_signed_accounts),
                          json::field("numReadonlyUnsignedAccounts", &S::num_readonly_unsigned_accounts)};
    }
    friend bool operator==(const MessageHeaderRecord&, const MessageHeaderRecord&) = default;
};

/// One element of the triggered-transactions result.
template <class Family>
struct TriggeredTransactionRecord {
    std::string signature;  // base58
    std::uint64_t block_number = 0;

    static constexpr std::string_view kName = "TriggeredTransaction";
    static constexpr auto fields() {
        using S = TriggeredTransactionRecord;
        return std::tuple{json::field("signature", &S::signature), json::field("blockNumber", &S::block_number)};
    }
    friend bool operator==(const TriggeredTransactionRecord&, const TriggeredTransactionRecord&) = default;
};

template <class Family>
struct ClusterNodeInfoRecord {
    std::uint64_t stake = 0;
    std::string address;
    std::string hostname;
    std::string authority_pubkey;
    std::string protocol_pubkey;
    std::string network_pubkey;
    std::optional<std::uint32_t> last_committed_round;

    static constexpr std::string_view kName = "ClusterNodeInfo";
    static constexpr auto fields() {
        using S = ClusterNodeInfoRecord;
        return std::tuple{json::field("stake", &S::stake),
                          json::field("address", &S::address),
                          json::field("hostname", &S::hostname),
                          json::field("authorityPubkey", &S::authority_pubkey),
                          json::field("protocolPubkey", &S::protocol_pubkey),
                          json::field("networkPubkey", &S::network_pubkey),
                          json::field("lastCommittedRound", &S::last_committed_round)};
    }
    friend bool operator==(const ClusterNodeInfoRecord&, const ClusterNodeInfoRecord&) = default;
};

/// The nonce, the frequency and the times of REX requests are texts on the wire, not numbers.
template <class Family>
struct RexDutyRecord {
    std::string target_timestamp;
    std::vector<std::string> assigned_validators;

    static constexpr std::string_view kName = "RexDuty";
    static constexpr auto fields() {
        using S = RexDutyRecord;
        return std::tuple{json::field("targetTimestamp", &S::target_timestamp),
                          json::field("assignedValidators", &S::assigned_validators)};
    }
    friend bool operator==(const RexDutyRecord&, const RexDutyRecord&) = default;
};

/// "isActive" is the third member, so element 2 of the positional form. Its duties are of its own family.
template <class Family>
struct RexInfoAndDutiesRecord {
    std::string creator;
    std::string nonce;
    bool is_active = false;
    std::string description;
    std::string update_frequency;
    std::string starting_timestamp;
    std::string created_at;
    std::uint32_t validators_per_duty = 0;
    std::uint64_t rex_request_delay_ms = 0;
    std::vector<RexDutyRecord<Family>> duties;

    static constexpr std::string_view kName = "RexInfoAndDuties";
    static constexpr auto fields() {
        using S = RexInfoAndDutiesRecord;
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
    friend bool operator==(const RexInfoAndDutiesRecord&, const RexInfoAndDutiesRecord&) = default;
};

}  // namespace velmo::rpc::detail
