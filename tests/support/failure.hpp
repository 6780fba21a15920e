#pragma once
// What a kit call threw, in the two forms the tests compare:
//
//   EXPECT_EQ(failure_of([&] { client.get_balance(key); }), client_failure("Account does not exist: ..."));
//   EXPECT_EQ(own_failure_message([&] { ... }), "Invalid epoch field in getSecretSharingPubkey response");
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "core/error/velmo_error.hpp"

namespace velmo::test {

/// What a failed call threw: the error's kind and display text, and the HTTP status and code of an `Rpc` error.
struct Failure {
    error::ErrorKind kind = error::ErrorKind::Io;
    std::string text;
    std::optional<std::uint16_t> status;
    std::int64_t code = 0;

    friend bool operator==(const Failure&, const Failure&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Failure& failure) {
    return out << error::error_kind_name(failure.kind) << " \"" << failure.text << "\" status "
               << (failure.status ? std::to_string(*failure.status) : "none") << " code " << failure.code;
}

/// The VelmoError that `operation` threw; nothing when it threw none. Any other exception passes through.
inline std::optional<error::VelmoError> velmo_error_of(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const error::VelmoError& error) {
        return error;
    }
    return std::nullopt;
}

/// The failure of the client's own finding: `Rpc`, code 0, no status, "RPC error: " and `message`.
inline Failure client_failure(std::string message) {
    return {error::ErrorKind::Rpc, "RPC error: " + message, std::nullopt, 0};
}

/// What `operation` threw; a failure of the test when it threw nothing.
inline Failure failure_of(const std::function<void()>& operation) {
    const std::optional<error::VelmoError> error = velmo_error_of(operation);
    if (!error) {
        ADD_FAILURE() << "the operation succeeded";
        return {};
    }
    Failure failure{error->kind(), error->text(), std::nullopt, 0};
    if (const auto& details = error->rpc_details()) {
        failure.status = details->status;
        failure.code = details->code;
    }
    return failure;
}

/// The message of the failure that `operation` throws, which must be the client's own (`Rpc`, code 0, no
/// status); "no error" when it throws nothing, so that a table can hold results and failures side by side.
inline std::string own_failure_message(const std::function<void()>& operation) {
    const std::optional<error::VelmoError> error = velmo_error_of(operation);
    if (!error) return "no error";
    EXPECT_EQ(error->kind(), error::ErrorKind::Rpc);
    EXPECT_EQ(error->rpc_details()->code, 0);
    EXPECT_FALSE(error->rpc_details()->status.has_value());
    return std::string(error->detail());
}

}  // namespace velmo::test
