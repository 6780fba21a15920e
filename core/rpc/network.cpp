// The methods about the node and the validators (network.hpp): their operations, the conversions of their
// results, and the check of an epoch change before it is sent.
#include "core/rpc/network.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/member.hpp"
#include "core/rpc/conversions.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/messages.hpp"
#include "core/text/fill.hpp"

namespace velmo::rpc {

namespace {

using Node = json::LocatedTreeNode;
namespace epoch_change = wire::submit_epoch_change;

Multiaddr parse_address(std::string_view text, std::string_view failure) {
    try {
        return Multiaddr::from_str(text);
    } catch (const MultiaddrError& error) {
        throw client_error(std::string(failure) + error.what());
    }
}

// An absent config stays absent. Each member is carried over set or unset, and numLeadersPerRound
// widens from 32 to 64 bits through optional's converting constructor.
std::optional<epoch_change::EpochConsensusConfigRequest> wire_consensus_config(
    const std::optional<types::EpochConsensusConfigRequest>& config) {
    if (!config) return std::nullopt;
    return epoch_change::EpochConsensusConfigRequest{config->num_leaders_per_round, config->max_transactions_in_block_bytes,
                                                     config->max_num_transactions_in_block,
                                                     config->max_transaction_size_bytes, config->gc_depth,
                                                     config->zstd_compression};
}


// An epoch sent as text: an optional "+", then one or more ASCII digits (leading zeros allowed), within 64 bits.
std::optional<std::uint64_t> epoch_from_text(std::string_view text) {
    // std::from_chars takes no sign, so a single "+" is dropped here. "+" alone then becomes empty
    // and is refused, and so is "++5".
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (const char c : text) {
        // This also refuses blanks and a "-", which from_chars would otherwise stop at.
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint64_t epoch = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), epoch);
    // A value beyond 64 bits fails with result_out_of_range. For example, "18446744073709551616"
    // is refused, while "+007" gives 7.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return epoch;
}

std::uint64_t read_epoch(const std::optional<Node>& epoch) {
    // A missing "epoch" member is handled as Null, so it ends in MISSING_EPOCH.
    const json::ValueKind kind = epoch ? epoch->kind() : json::ValueKind::Null;
    switch (kind) {
        case json::ValueKind::Unsigned: return epoch->unsigned_number();
        case json::ValueKind::String:
            if (const auto number = epoch_from_text(epoch->text())) return *number;
            // A text that is not a valid epoch counts as a malformed number, not a missing one.
            [[fallthrough]];
        case json::ValueKind::Negative:
        // A negative number or a fraction such as -1 or 2.5 is an invalid epoch. True, null, an
        // array or an object counts as no epoch at all.
        case json::ValueKind::Float: throw client_error(std::string(messages::INVALID_EPOCH));
        case json::ValueKind::Null:
        case json::ValueKind::Boolean:
        case json::ValueKind::Array:
        case json::ValueKind::Object: break;
    }
    // A network whose key ceremony has not finished has no epoch to report.
    throw client_error(std::string(messages::MISSING_EPOCH));
}

// The threshold key's members are looked up in the result itself: no "value" wrapper here, unlike a block.
secret::SecretSharingPubkey read_secret_sharing_pubkey(const Node& result) {
    const std::optional<Node> pubkey = json::find_member(result, "pubkey");
    // A pubkey that is absent, a number or null is refused before the epoch is looked at. So a
    // reply lacking both reports the pubkey.
    if (!pubkey || pubkey->kind() != json::ValueKind::String) {
        throw client_error(std::string(messages::MISSING_PUBKEY));
    }
    const std::uint64_t epoch = read_epoch(json::find_member(result, "epoch"));
    return {pubkey->take_string(), epoch};
}

}  // namespace

types::ValidatorAccountInfo convert_validator_account_info(
    wire::get_validator_accounts::ValidatorAccountInfo validator) {
    // Only the first seven of the wire record's eighteen members are kept. The hostname, the keys,
    // the times, the unbonding periods and the commission details are dropped.
    return {validator.commission,
            std::move(validator.pubkey),
            std::move(validator.signing_key),
            std::move(validator.withdrawal_key),
            validator.stake,
            std::move(validator.address),
            std::move(validator.subdag_sync_address)};
}

types::ConnectedNode convert_connected_node(wire::get_connected_full_nodes::ConnectedFullNode node) {
    // The millisecond count is the 64-bit value inside json::U128.
    return {std::move(node.first), node.second.value};
}

epoch_change::ValidatorInfoRequest convert_validator_info_request(const types::ValidatorInfoRequest& validator) {
    // Subdag sync is checked before consensus, whatever order the members are declared in.
    Multiaddr network_service =
        parse_address(validator.network_service_address, messages::INVALID_NETWORK_SERVICE_ADDRESS);
    if (!is_tcp_host_multiaddr(network_service)) {
        throw client_error(text::fill(messages::NOT_A_TCP_HOST, {network_service.to_string()}));
    }
    Multiaddr subdag_sync = parse_address(validator.subdag_sync_address, messages::INVALID_SUBDAG_SYNC_ADDRESS);
    Multiaddr consensus = parse_address(validator.consensus_address, messages::INVALID_CONSENSUS_ADDRESS);
    // The members go in the node's declared order, with consensus first, even though consensus was
    // parsed last.
    return {validator.stake,          std::move(consensus),    std::move(subdag_sync),
            std::move(network_service), validator.hostname,    validator.authority_key,
            validator.protocol_key,     validator.network_key, validator.signing_key};
}

std::string HttpRpcClient::get_health() {
    // The request goes with version 0 and "detailed" unset.
    return call_with<std::string>("getHealth", wire::get_health::GetHealthRequest{});
}

types::ValidatorHealth HttpRpcClient::get_validator_health() {
    return call_with<types::ValidatorHealth>("getValidatorHealth",
                                             wire::get_validator_health::GetValidatorHealthRequest{});
}

std::vector<types::ClusterNodeInfo> HttpRpcClient::get_cluster_nodes() {
    using wire::get_cluster_nodes::GetClusterNodesResponse;
    // This method sends null params rather than a request record. Its reply has no context
    // envelope and may leave out "version".
    ReplyResult reply = request("getClusterNodes", write_null_params<json::TextSink>);
    return decode<GetClusterNodesResponse>(reply).nodes;
}

std::vector<types::ConnectedNode> HttpRpcClient::get_connected_full_nodes() {
    using namespace wire::get_connected_full_nodes;
    auto nodes = call_with<GetConnectedFullNodesResponse>("getConnectedFullNodes", GetConnectedFullNodesRequest{});
    // Each [key, milliseconds] pair of the bare list is converted in order.
    return convert_list(std::move(nodes), convert_connected_node);
}

std::vector<std::uint32_t> HttpRpcClient::get_connected_validators() {
    return call_with<std::vector<std::uint32_t>>("getConnectedValidators",
                                                 wire::get_connected_validators::GetConnectedValidatorsRequest{});
}

std::vector<types::ValidatorAccountInfo> HttpRpcClient::get_validator_accounts(bool use_frozen) {
    using namespace wire::get_validator_accounts;
    // The request carries version 0. Of the reply's context, value, epoch and timestamp, only
    // value is returned.
    auto response = call_with<GetValidatorAccountsResponse>("getValidatorAccounts",
                                                            GetValidatorAccountsRequest{0, use_frozen});
    return convert_list(std::move(response.value), convert_validator_account_info);
}

secret::SecretSharingPubkey HttpRpcClient::get_secret_sharing_pubkey() {
    ReplyResult reply = request("getSecretSharingPubkey", write_null_params<json::TextSink>);
    // The result node itself holds pubkey and epoch.
    return read_secret_sharing_pubkey(Node(reply.value(), reply.node()));
}

types::SubmitEpochChangeResponse HttpRpcClient::send_admin_transaction(const types::SubmitEpochChangeRequest& request) {
    std::vector<epoch_change::ValidatorInfoRequest> validators;
    validators.reserve(request.validators.size());
    // Every validator is converted before anything is sent. The first bad address throws, and then
    // no request reaches the node.
    for (const types::ValidatorInfoRequest& validator : request.validators) {
        validators.push_back(convert_validator_info_request(validator));
    }
    // Version 0 leads, and the caller's epoch and config follow unchanged apart from the wider
    // leader count.
    const epoch_change::SubmitEpochChangeRequest wire_request{0, request.new_epoch, std::move(validators),
                                                              wire_consensus_config(request.consensus_config)};
    return call_with<types::SubmitEpochChangeResponse>("submitEpochChange", wire_request);
}

}  // namespace velmo::rpc
