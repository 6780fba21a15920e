#pragma once
// The node's results about REX requests: "getRexRequests" (a creator's requests with their settings and duties)
// and "getRexMissedDuties" (the proposal rounds at which duties were missed). Every member is required. The
// nonce, the frequency and the times are texts on the wire, not numbers.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"

namespace velmo::rpc::messages {

namespace get_rex_requests {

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

/// The one key is snake case.
struct GetRexRequestsResponse {
    std::vector<RexInfoAndDuties> rex_requests;

    static constexpr std::string_view kName = "GetRexRequestsResponse";
    static constexpr auto fields() {
        return std::tuple{json::field("rex_requests", &GetRexRequestsResponse::rex_requests)};
    }
    friend bool operator==(const GetRexRequestsResponse&, const GetRexRequestsResponse&) = default;
};

}  // namespace get_rex_requests

namespace get_rex_missed_duties {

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

}  // namespace velmo::rpc::messages
