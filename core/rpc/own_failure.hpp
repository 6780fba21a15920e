#pragma once
// The error of every failure that the client finds itself, in a reply it received or in a request it was given,
// as opposed to the node's errors and the transport's: `Rpc` with code 0 and no HTTP status.
#include <optional>
#include <string>
#include <utility>

#include "core/error/velmo_error.hpp"

namespace velmo::rpc {

[[nodiscard]] inline error::VelmoError own_failure(std::string message) {
    return error::VelmoError::rpc({std::nullopt, 0, std::move(message)});
}

}  // namespace velmo::rpc
