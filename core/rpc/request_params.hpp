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

/// Writes the params of a request made of its record alone: a JSON array of exactly one element, the record's
/// object.
template <json::Record R, class Sink>
void write_record_params(const R& request, Sink& sink) {
    static_assert(std::get<0>(R::fields()).key == "version", "a params record begins with \"version\"");
    sink.begin_array(1);
    json::write_value(request, sink);
    sink.end_array();
}

/// The params [null] of the methods whose request has no record.
template <class Sink>
void write_null_params(Sink& sink) {
    sink.begin_array(1);
    sink.null();
    sink.end_array();
}

/// The params of a request made of its record alone, as a value tree.
template <json::Record R>
nlohmann::ordered_json to_json_params(const R& request) {
    json::TreeSink sink;
    write_record_params(request, sink);
    return sink.take();
}

}  // namespace velmo::rpc
