#pragma once
// The admin epoch-change request as its caller hands it over, in JSON text, and the node's answer to it.
//
// The request is read straight from the text with json::from_json_text<SubmitEpochChangeRequest>(text): an object
// by key (undeclared keys skipped, a repeated declared key refused), an array by position (every element present,
// null for an unset optional one), integers within their member's width, at most 128 levels of nesting and nothing
// but white space after the value. Every error is a json::ReadError whose text ends with the line and column, as
// in "missing field `newEpoch` at line 1 column 2".
//
// The addresses and keys are taken as texts without any check here; the RPC client checks the addresses when it
// turns the request into the one it sends.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"

namespace velmo::rpc::types {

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
