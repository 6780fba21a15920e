// The epoch-change request as its caller hands it over in JSON text, and the check of its validators before it is
// sent. Invariants: a refusal of the text is json::ReadError only; a request that reads writes out (its canonical
// form) to text that reads back to the same request and writes out the same again; checking a validator ends in
// the node's form of it or in VelmoError `Rpc`, and the addresses it sends are the canonical texts of the ones
// given, each of which parses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error/velmo_error.hpp"
#include "core/json/read_error.hpp"
#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/rpc/network.hpp"
#include "core/rpc/multiaddr.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using namespace velmo;
using fuzz::require;
using rpc::types::SubmitEpochChangeRequest;

std::optional<SubmitEpochChangeRequest> read(std::string_view text) {
    try {
        return json::from_json_text<SubmitEpochChangeRequest>(text);
    } catch (const json::ReadError&) {
        return std::nullopt;
    }
}

void require_sent_as_canonical(const rpc::Multiaddr& sent, const std::string& given) {
    require(sent.to_string() == rpc::Multiaddr::from_str(given).to_string(),
            "an address is sent otherwise than in the canonical form of the one given");
}

void check_validator(const rpc::types::ValidatorInfoRequest& validator) {
    try {
        const auto checked = rpc::convert_validator_info_request(validator);
        require(rpc::is_tcp_host_multiaddr(checked.network_service_address),
                "a network service address that names no TCP host passed");
        require_sent_as_canonical(checked.network_service_address, validator.network_service_address);
        require_sent_as_canonical(checked.consensus_address, validator.consensus_address);
        require_sent_as_canonical(checked.subdag_sync_address, validator.subdag_sync_address);
    } catch (const error::VelmoError& error) {
        require(error.kind() == error::ErrorKind::Rpc, "a validator refused with another error kind than Rpc");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<SubmitEpochChangeRequest> request = read(fuzz::text_of(data, size));
    if (!request) return 0;
    // What the reader accepted holds only UTF-8 texts and numbers in range: writing it cannot fail.
    const std::string written = json::to_json_value(*request).dump();
    const std::optional<SubmitEpochChangeRequest> again = read(written);
    require(again == request, "the written request reads back to another request");
    require(json::to_json_value(*again).dump() == written, "the canonical form is not stable");
    for (const auto& validator : request->validators) check_validator(validator);
    return 0;
}
