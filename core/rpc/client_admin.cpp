// The administrative epoch change: the caller's request is checked validator by validator and only then sent, so
// that a rejected address never reaches the node.
#include "core/rpc/client_admin.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/multiaddr.hpp"
#include "core/rpc/conversions.hpp"
#include "core/rpc/messages.hpp"
#include "core/rpc/request_params.hpp"
#include "core/text/fill.hpp"

namespace velmo::rpc {

namespace {

namespace wire = messages::submit_epoch_change;

// This wraps Multiaddr::from_str. Only a MultiaddrError is translated: it becomes client_error
// with `failure` followed by the parser's own message, for example the invalid-consensus prefix
// and then the parser's text. Any other exception passes through unchanged.
Multiaddr parse_address(std::string_view text, std::string_view failure) {
    try {
        return Multiaddr::from_str(text);
    } catch (const MultiaddrError& error) {
        throw client_error(std::string(failure) + error.what());
    }
}

// This copies the six consensus members one to one into the wire record. An absent config yields
// nullopt, so the request carries no consensus configuration.
std::optional<wire::EpochConsensusConfigRequest> wire_consensus_config(
    const std::optional<types::EpochConsensusConfigRequest>& config) {
    if (!config) return std::nullopt;
    return wire::EpochConsensusConfigRequest{config->num_leaders_per_round, config->max_transactions_in_block_bytes,
                                             config->max_num_transactions_in_block,
                                             config->max_transaction_size_bytes, config->gc_depth,
                                             config->zstd_compression};
}

}  // namespace

wire::ValidatorInfoRequest convert_validator_info_request(const types::ValidatorInfoRequest& validator) {
    // Subdag sync is checked before consensus, whatever order the members are declared in.
    Multiaddr network_service =
        parse_address(validator.network_service_address, messages::INVALID_NETWORK_SERVICE_ADDRESS);
    if (!is_tcp_host_multiaddr(network_service)) {
        // The text is filled with the parsed address's to_string, so it shows the canonical form
        // rather than the caller's original text.
        throw client_error(text::fill(messages::NOT_A_TCP_HOST, {network_service.to_string()}));
    }
    Multiaddr subdag_sync = parse_address(validator.subdag_sync_address, messages::INVALID_SUBDAG_SYNC_ADDRESS);
    Multiaddr consensus = parse_address(validator.consensus_address, messages::INVALID_CONSENSUS_ADDRESS);
    // The wire record takes the addresses in the order consensus, subdag sync, network service,
    // which is the reverse of the order in which they are checked above. The keys and hostname are
    // copied unchanged.
    return {validator.stake,          std::move(consensus),    std::move(subdag_sync),
            std::move(network_service), validator.hostname,    validator.authority_key,
            validator.protocol_key,     validator.network_key, validator.signing_key};
}

types::SubmitEpochChangeResponse HttpRpcClient::send_admin_transaction(const types::SubmitEpochChangeRequest& request) {
    // Validators are converted in request order before anything is sent. The first one that throws
    // ends the call, and none of the converted entries are kept.
    std::vector<wire::ValidatorInfoRequest> validators;
    validators.reserve(request.validators.size());
    for (const types::ValidatorInfoRequest& validator : request.validators) {
        validators.push_back(convert_validator_info_request(validator));
    }
    const wire::SubmitEpochChangeRequest wire_request{0, request.new_epoch, std::move(validators),
                                                      wire_consensus_config(request.consensus_config)};
    // The reply is read straight into the caller-facing response type, with no separate wire
    // record or conversion step.
    return call_with<types::SubmitEpochChangeResponse>("submitEpochChange", wire_request);
}

}  // namespace velmo::rpc
