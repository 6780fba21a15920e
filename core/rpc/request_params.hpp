#pragma once
// How a request record becomes the "params" of a JSON-RPC call. Every record sent as params declares an unsigned
// 16-bit "version" as its first member (the client always sends 0), so "version" is the first key on the wire.
// A record written with json::to_json_value keeps its declaration order and its own policy for unset optional
// members: written as null, or left out when it declares kUnset = json::UnsetMembers::Omit. Nested configuration
// records have no "version".
#include <tuple>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/json/writer.hpp"

namespace velmo::rpc {

/// A JSON array of exactly one element, the request record's object. Cannot fail.
template <json::Record R>
nlohmann::ordered_json to_json_params(const R& request) {
    static_assert(std::get<0>(R::fields()).key == "version", "a params record begins with \"version\"");
    auto params = nlohmann::ordered_json::array();
    params.get_ref<nlohmann::ordered_json::array_t&>().reserve(1);
    params.push_back(json::to_json_value(request));
    return params;
}

}  // namespace velmo::rpc
