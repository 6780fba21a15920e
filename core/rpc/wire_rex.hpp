#pragma once
// The node's results about REX requests: "getRexRequests" (a creator's requests with their settings and duties)
// and "getRexMissedDuties" (the proposal rounds at which duties were missed). Every member is required. The
// nonce, the frequency and the times are texts on the wire, not numbers.
#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"
#include "core/rpc/twin_records.hpp"

namespace velmo::rpc::messages {

namespace get_rex_requests {

// The node's and the kit's twin, declared once (twin_records.hpp).
using RexDuty = detail::RexDutyRecord<detail::WireFamily>;
using RexInfoAndDuties = detail::RexInfoAndDutiesRecord<detail::WireFamily>;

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
