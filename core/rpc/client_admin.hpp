#pragma once
// The check of one validator of an epoch change, which send_admin_transaction (http_rpc_client.hpp) runs on every
// validator before anything is sent.
#include "core/rpc/kit_epoch_change.hpp"
#include "core/rpc/request_epoch_change.hpp"

namespace velmo::rpc {

/// The validator as the node takes it: the three addresses parsed into multiaddresses, the rest copied as they
/// are. Only the network service address must name a TCP host (/ip4, /ip6, /dns, /dns4 or /dns6 with its host,
/// /tcp with a port, at most one more component); the other two need only parse, the empty text included.
/// Throws `Rpc` VelmoError (code 0, no status), checked in this order: "Invalid network service address: {}"
/// (the parser's text), the TCP-host text ending in "(got '{}')" with the parsed address's canonical form,
/// "Invalid subdag sync address: {}", "Invalid consensus address: {}". The input is only read.
[[nodiscard]] messages::submit_epoch_change::ValidatorInfoRequest convert_validator_info_request(
    const types::ValidatorInfoRequest& validator);

}  // namespace velmo::rpc
