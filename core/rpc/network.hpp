#pragma once
// The methods about the node and the validators: "getHealth", "getValidatorHealth", "getClusterNodes",
// "getConnectedFullNodes", "getConnectedValidators", "getValidatorAccounts", "getSecretSharingPubkey" and the
// administrative "submitEpochChange". types:: holds what the client returns, wire:: what goes to the node and comes
// back, one namespace per method (see accounts.hpp); texts (keys, addresses, host names) are held as sent, numbers
// as read, and no relation between members is checked.
//
// The caller hands an epoch change over in JSON text, read straight from it with
// json::from_json_text<types::SubmitEpochChangeRequest>(text): an object by key (undeclared keys skipped, a repeated
// declared key refused), an array by position (every element present, null for an unset optional one), integers
// within their member's width, at most 128 levels of nesting and nothing but white space after the value; every
// error is a json::ReadError whose text ends with the line and column. Its addresses and keys are texts, unchecked
// there: the client checks the addresses when it turns the request into the one it sends.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/json/record.hpp"
#include "core/rpc/multiaddr.hpp"
#include "core/rpc/response_context.hpp"

namespace velmo::rpc::types {

/// One node of the cluster, the node's record and the kit's alike.
struct ClusterNodeInfo {
    std::uint64_t stake = 0;
    std::string address;
    std::string hostname;
    std::string authority_pubkey;
    std::string protocol_pubkey;
    std::string network_pubkey;
    std::optional<std::uint32_t> last_committed_round;

    static constexpr std::string_view kName = "ClusterNodeInfo";
    static constexpr auto fields() {
        using S = ClusterNodeInfo;
        return std::tuple{json::field("stake", &S::stake),
                          json::field("address", &S::address),
                          json::field("hostname", &S::hostname),
                          json::field("authorityPubkey", &S::authority_pubkey),
                          json::field("protocolPubkey", &S::protocol_pubkey),
                          json::field("networkPubkey", &S::network_pubkey),
                          json::field("lastCommittedRound", &S::last_committed_round)};
    }
    friend bool operator==(const ClusterNodeInfo&, const ClusterNodeInfo&) = default;
};

/// One validator account: the first seven of the node's eighteen members, their keys in camelCase.
struct ValidatorAccountInfo {
    std::uint64_t commission = 0;
    std::string pubkey;
    std::string signing_key;
    std::string withdrawal_key;
    std::uint64_t stake = 0;
    std::string address;
    std::string subdag_sync_address;

    static constexpr std::string_view kName = "ValidatorAccountInfo";
    static constexpr auto fields() {
        using S = ValidatorAccountInfo;
        return std::tuple{json::field("commission", &S::commission),
                          json::field("pubkey", &S::pubkey),
                          json::field("signingKey", &S::signing_key),
                          json::field("withdrawalKey", &S::withdrawal_key),
                          json::field("stake", &S::stake),
                          json::field("address", &S::address),
                          json::field("subdagSyncAddress", &S::subdag_sync_address)};
    }
    friend bool operator==(const ValidatorAccountInfo&, const ValidatorAccountInfo&) = default;
};

/// One connected full node; the node sends it as a [public key, milliseconds] pair.
struct ConnectedNode {
    std::string public_key;
    std::uint64_t connected_ms = 0;

    static constexpr std::string_view kName = "ConnectedNode";
    static constexpr auto fields() {
        using S = ConnectedNode;
        return std::tuple{json::field("publicKey", &S::public_key), json::field("connectedMs", &S::connected_ms)};
    }
    friend bool operator==(const ConnectedNode&, const ConnectedNode&) = default;
};

/// The result of get_validator_health, read straight from the node's JSON; written as {"status": text}.
struct ValidatorHealth {
    std::string status;

    static constexpr std::string_view kName = "ValidatorHealth";
    static constexpr auto fields() { return std::tuple{json::field("status", &ValidatorHealth::status)}; }
    friend bool operator==(const ValidatorHealth&, const ValidatorHealth&) = default;
};

/// One validator of the new epoch; all nine members are required.
struct ValidatorInfoRequest {
    std::uint64_t stake = 0;
    std::string consensus_address;     // multiaddress text
    std::string subdag_sync_address;   // multiaddress text
    std::string network_service_address;  // multiaddress text of a TCP host
    std::string hostname;
    std::string authority_key;
    std::string protocol_key;
    std::string network_key;
    std::string signing_key;

    static constexpr std::string_view kName = "ValidatorInfoRequest";
    static constexpr auto fields() {
        using S = ValidatorInfoRequest;
        return std::tuple{json::field("stake", &S::stake),
                          json::field("consensusAddress", &S::consensus_address),
                          json::field("subdagSyncAddress", &S::subdag_sync_address),
                          json::field("networkServiceAddress", &S::network_service_address),
                          json::field("hostname", &S::hostname),
                          json::field("authorityKey", &S::authority_key),
                          json::field("protocolKey", &S::protocol_key),
                          json::field("networkKey", &S::network_key),
                          json::field("signingKey", &S::signing_key)};
    }
    friend bool operator==(const ValidatorInfoRequest&, const ValidatorInfoRequest&) = default;
};

/// New consensus parameters; each one left out (or null) stays as it is.
struct EpochConsensusConfigRequest {
    std::optional<std::uint32_t> num_leaders_per_round;
    std::optional<std::uint64_t> max_transactions_in_block_bytes;
    std::optional<std::uint64_t> max_num_transactions_in_block;
    std::optional<std::uint64_t> max_transaction_size_bytes;
    std::optional<std::uint32_t> gc_depth;
    std::optional<bool> zstd_compression;

    static constexpr std::string_view kName = "EpochConsensusConfigRequest";
    static constexpr auto fields() {
        using S = EpochConsensusConfigRequest;
        return std::tuple{json::field("numLeadersPerRound", &S::num_leaders_per_round),
                          json::field("maxTransactionsInBlockBytes", &S::max_transactions_in_block_bytes),
                          json::field("maxNumTransactionsInBlock", &S::max_num_transactions_in_block),
                          json::field("maxTransactionSizeBytes", &S::max_transaction_size_bytes),
                          json::field("gcDepth", &S::gc_depth),
                          json::field("zstdCompression", &S::zstd_compression)};
    }
    friend bool operator==(const EpochConsensusConfigRequest&, const EpochConsensusConfigRequest&) = default;
};

struct SubmitEpochChangeRequest {
    std::uint64_t new_epoch = 0;
    std::vector<ValidatorInfoRequest> validators;
    std::optional<EpochConsensusConfigRequest> consensus_config;

    static constexpr std::string_view kName = "SubmitEpochChangeRequest";
    static constexpr auto fields() {
        using S = SubmitEpochChangeRequest;
        return std::tuple{json::field("newEpoch", &S::new_epoch), json::field("validators", &S::validators),
                          json::field("consensusConfig", &S::consensus_config)};
    }
    friend bool operator==(const SubmitEpochChangeRequest&, const SubmitEpochChangeRequest&) = default;
};

/// The node's answer, read straight from its JSON; written for Python as {"success": flag}.
struct SubmitEpochChangeResponse {
    bool success = false;

    static constexpr std::string_view kName = "SubmitEpochChangeResponse";
    static constexpr auto fields() { return std::tuple{json::field("success", &SubmitEpochChangeResponse::success)}; }
    friend bool operator==(const SubmitEpochChangeResponse&, const SubmitEpochChangeResponse&) = default;
};

}  // namespace velmo::rpc::types

namespace velmo::rpc::wire {

namespace get_health {

struct GetHealthRequest {
    std::uint16_t version = 0;
    std::optional<bool> detailed;

    static constexpr std::string_view kName = "GetHealthRequest";
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetHealthRequest;
        return std::tuple{json::field("version", &S::version), json::field("detailed", &S::detailed)};
    }
};

}  // namespace get_health

namespace get_validator_health {

struct GetValidatorHealthRequest {
    std::uint16_t version = 0;

    static constexpr std::string_view kName = "GetValidatorHealthRequest";
    static constexpr auto fields() { return std::tuple{json::field("version", &GetValidatorHealthRequest::version)}; }
};

}  // namespace get_validator_health

namespace get_cluster_nodes {

/// No context envelope.
struct GetClusterNodesResponse {
    std::uint16_t version = 0;
    std::vector<types::ClusterNodeInfo> nodes;

    static constexpr std::string_view kName = "GetClusterNodesResponse";
    static constexpr auto fields() {
        using S = GetClusterNodesResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("nodes", &S::nodes)};
    }
    friend bool operator==(const GetClusterNodesResponse&, const GetClusterNodesResponse&) = default;
};

}  // namespace get_cluster_nodes

namespace get_connected_full_nodes {

struct GetConnectedFullNodesRequest {
    std::uint16_t version = 0;

    static constexpr std::string_view kName = "GetConnectedFullNodesRequest";
    static constexpr auto fields() {
        return std::tuple{json::field("version", &GetConnectedFullNodesRequest::version)};
    }
};

/// One connected full node: its public key text and its connection time in milliseconds, which the node declares
/// as u128 and a reply can only carry in 64 bits (json::U128).
using ConnectedFullNode = std::pair<std::string, json::U128>;

/// The result is a bare list of [text, number] pairs: no keys, no context, no "version".
using GetConnectedFullNodesResponse = std::vector<ConnectedFullNode>;

}  // namespace get_connected_full_nodes

namespace get_connected_validators {

struct GetConnectedValidatorsRequest {
    std::uint16_t version = 0;

    static constexpr std::string_view kName = "GetConnectedValidatorsRequest";
    static constexpr auto fields() {
        return std::tuple{json::field("version", &GetConnectedValidatorsRequest::version)};
    }
};

}  // namespace get_connected_validators

namespace get_validator_accounts {

struct GetValidatorAccountsRequest {
    std::uint16_t version = 0;
    bool use_frozen = false;

    static constexpr std::string_view kName = "GetValidatorAccountsRequest";
    static constexpr auto fields() {
        using S = GetValidatorAccountsRequest;
        return std::tuple{json::field("version", &S::version), json::field("use_frozen", &S::use_frozen)};
    }
};

/// One validator; snake-case keys. "unbonding_periods" maps epochs to amounts, its keys written as number texts.
struct ValidatorAccountInfo {
    std::uint64_t commission = 0;
    std::string pubkey;
    std::string signing_key;
    std::string withdrawal_key;
    std::uint64_t stake = 0;
    std::string address;
    std::string subdag_sync_address;
    std::string hostname;
    std::string authority_key;
    std::string protocol_key;
    std::string network_key;
    std::int64_t registration_time = 0;
    std::int64_t last_update = 0;
    std::map<std::uint64_t, std::uint64_t> unbonding_periods;
    std::uint64_t lockup_period = 0;
    std::uint16_t commission_rate = 0;
    std::optional<std::uint16_t> new_commission_rate;
    std::optional<std::uint64_t> earliest_shutdown;

    static constexpr std::string_view kName = "ValidatorAccountInfo";
    static constexpr auto fields() {
        using S = ValidatorAccountInfo;
        return std::tuple{json::field("commission", &S::commission),
                          json::field("pubkey", &S::pubkey),
                          json::field("signing_key", &S::signing_key),
                          json::field("withdrawal_key", &S::withdrawal_key),
                          json::field("stake", &S::stake),
                          json::field("address", &S::address),
                          json::field("subdag_sync_address", &S::subdag_sync_address),
                          json::field("hostname", &S::hostname),
                          json::field("authority_key", &S::authority_key),
                          json::field("protocol_key", &S::protocol_key),
                          json::field("network_key", &S::network_key),
                          json::field("registration_time", &S::registration_time),
                          json::field("last_update", &S::last_update),
                          json::field("unbonding_periods", &S::unbonding_periods),
                          json::field("lockup_period", &S::lockup_period),
                          json::field("commission_rate", &S::commission_rate),
                          json::field("new_commission_rate", &S::new_commission_rate),
                          json::field("earliest_shutdown", &S::earliest_shutdown)};
    }
    friend bool operator==(const ValidatorAccountInfo&, const ValidatorAccountInfo&) = default;
};

/// In the context envelope, without "version".
struct GetValidatorAccountsResponse {
    RpcResponseContext context;
    std::vector<ValidatorAccountInfo> value;
    std::optional<std::uint64_t> epoch;
    std::optional<std::uint64_t> timestamp;

    static constexpr std::string_view kName = "GetValidatorAccountsResponse";
    static constexpr auto fields() {
        using S = GetValidatorAccountsResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value),
                          json::field("epoch", &S::epoch), json::field("timestamp", &S::timestamp)};
    }
    friend bool operator==(const GetValidatorAccountsResponse&, const GetValidatorAccountsResponse&) = default;
};

}  // namespace get_validator_accounts

namespace submit_epoch_change {

struct ValidatorInfoRequest {
    std::uint64_t stake = 0;
    Multiaddr consensus_address;
    Multiaddr subdag_sync_address;
    Multiaddr network_service_address;
    std::string hostname;
    std::string authority_key;
    std::string protocol_key;
    std::string network_key;
    std::string signing_key;

    static constexpr std::string_view kName = "ValidatorInfoRequest";
    static constexpr auto fields() {
        using S = ValidatorInfoRequest;
        return std::tuple{json::field("stake", &S::stake),
                          json::field("consensusAddress", &S::consensus_address),
                          json::field("subdagSyncAddress", &S::subdag_sync_address),
                          json::field("networkServiceAddress", &S::network_service_address),
                          json::field("hostname", &S::hostname),
                          json::field("authorityKey", &S::authority_key),
                          json::field("protocolKey", &S::protocol_key),
                          json::field("networkKey", &S::network_key),
                          json::field("signingKey", &S::signing_key)};
    }
};

/// The kit's request holds numLeadersPerRound in 32 bits; the node's takes 64.
struct EpochConsensusConfigRequest {
    std::optional<std::uint64_t> num_leaders_per_round;
    std::optional<std::uint64_t> max_transactions_in_block_bytes;
    std::optional<std::uint64_t> max_num_transactions_in_block;
    std::optional<std::uint64_t> max_transaction_size_bytes;
    std::optional<std::uint32_t> gc_depth;
    std::optional<bool> zstd_compression;

    static constexpr std::string_view kName = "EpochConsensusConfigRequest";
    static constexpr auto fields() {
        using S = EpochConsensusConfigRequest;
        return std::tuple{json::field("numLeadersPerRound", &S::num_leaders_per_round),
                          json::field("maxTransactionsInBlockBytes", &S::max_transactions_in_block_bytes),
                          json::field("maxNumTransactionsInBlock", &S::max_num_transactions_in_block),
                          json::field("maxTransactionSizeBytes", &S::max_transaction_size_bytes),
                          json::field("gcDepth", &S::gc_depth),
                          json::field("zstdCompression", &S::zstd_compression)};
    }
};

struct SubmitEpochChangeRequest {
    std::uint16_t version = 0;
    std::uint64_t new_epoch = 0;
    std::vector<ValidatorInfoRequest> validators;
    std::optional<EpochConsensusConfigRequest> consensus_config;

    static constexpr std::string_view kName = "SubmitEpochChangeRequest";
    static constexpr auto fields() {
        using S = SubmitEpochChangeRequest;
        return std::tuple{json::field("version", &S::version), json::field("newEpoch", &S::new_epoch),
                          json::field("validators", &S::validators),
                          json::field("consensusConfig", &S::consensus_config)};
    }
};

}  // namespace submit_epoch_change

}  // namespace velmo::rpc::wire

namespace velmo::json {

/// A multiaddress goes on the wire as its canonical text form, which may differ from the text it was parsed from.
template <>
struct Codec<rpc::Multiaddr> {
    template <class Sink>
    static void write(const rpc::Multiaddr& address, Sink& sink) {
        sink.string(address.to_string());
    }
};

}  // namespace velmo::json

namespace velmo::rpc {

// The caller's epoch change and the one sent hold the same members under the same keys; only the kinds differ.
static_assert(json::field_keys<types::ValidatorInfoRequest>() ==
              json::field_keys<wire::submit_epoch_change::ValidatorInfoRequest>());
static_assert(json::field_keys<types::EpochConsensusConfigRequest>() ==
              json::field_keys<wire::submit_epoch_change::EpochConsensusConfigRequest>());

types::ValidatorAccountInfo convert_validator_account_info(wire::get_validator_accounts::ValidatorAccountInfo validator);
/// A [public key, milliseconds] pair of getConnectedFullNodes.
types::ConnectedNode convert_connected_node(wire::get_connected_full_nodes::ConnectedFullNode node);

/// The validator as the node takes it: the three addresses parsed into multiaddresses, the rest copied as they
/// are. Only the network service address must name a TCP host (/ip4, /ip6, /dns, /dns4 or /dns6 with its host,
/// /tcp with a port, at most one more component); the other two need only parse, the empty text included.
/// Throws `Rpc` VelmoError (code 0, no status), checked in this order: the network service address that does not
/// parse, then one that is no TCP host, then the subdag sync and the consensus addresses (messages.hpp). The input
/// is only read.
[[nodiscard]] wire::submit_epoch_change::ValidatorInfoRequest convert_validator_info_request(
    const types::ValidatorInfoRequest& validator);

}  // namespace velmo::rpc
