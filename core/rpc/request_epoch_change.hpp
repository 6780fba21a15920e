#pragma once
// The params element of the administrative method "submitEpochChange": the new epoch, its validators with their
// parsed multiaddresses, and optional consensus parameters. Every key is written; an unset member as null. The
// kit's own request (types::SubmitEpochChangeRequest), read from the caller's text, is a different record.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"
#include "core/json/writer.hpp"
#include "core/rpc/multiaddr.hpp"

namespace velmo::rpc::messages::submit_epoch_change {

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

}  // namespace velmo::rpc::messages::submit_epoch_change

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
