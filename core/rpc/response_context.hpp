#pragma once
// The response context that most node results carry under "context": the slot the node answered at and,
// optionally, its API version (the key is written in snake case). A result in this envelope declares its
// defaulted "version" first when it has one, then "context", then its payload members.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/json/record.hpp"

namespace velmo::rpc {

struct RpcResponseContext {
    std::uint64_t slot = 0;
    std::optional<std::string> api_version;

    static constexpr std::string_view kName = "RpcResponseContext";
    static constexpr auto fields() {
        using S = RpcResponseContext;
        return std::tuple{json::field("slot", &S::slot), json::field("api_version", &S::api_version)};
    }
    friend bool operator==(const RpcResponseContext&, const RpcResponseContext&) = default;
};

}  // namespace velmo::rpc
