#pragma once
// JSON-RPC 2.0 over HTTP, without the HTTP: the request ids, the request body written straight from the params,
// and the reading of what came back from an exchange into the reply's "result" or the call's error.
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/error/velmo_error.hpp"
#include "core/json/read_error.hpp"
#include "core/json/reader.hpp"
#include "core/json/strict_parser.hpp"
#include "core/json/text_sink.hpp"
#include "core/panic.hpp"

namespace velmo::rpc {

/// The ids of one client's requests: 1 first, then one more per request, wrapping from the largest unsigned
/// 64-bit value to 0. Any number of threads may draw ids at once; each gets a distinct one (until the wrap).
class RequestIdCounter {
public:
    static constexpr std::uint64_t FIRST_ID = 1;

    RequestIdCounter() = default;
    /// A counter whose first id is `first` (tests start near the wrap).
    explicit RequestIdCounter(std::uint64_t first) noexcept : m_next(first) {}

    /// The id for one request. Relaxed: the id orders nothing else.
    std::uint64_t take() noexcept { return m_next.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> m_next{FIRST_ID};
};

namespace detail {
/// `{"jsonrpc":"2.0","id":<id>,"method":<method>,"params":`.
std::string request_body_head(std::uint64_t id, std::string_view method);
[[noreturn]] void throw_unwritable_request(const std::exception& error);
}  // namespace detail

/// The request body: the envelope {"jsonrpc":"2.0","id":…,"method":…,"params":…} as compact JSON, members in that
/// order, the params written by `write_params(json::TextSink&)` straight into it. Throws Panic when the params
/// hold a text that is not UTF-8, which no request of the kit does.
template <class WriteParams>
    requires std::invocable<WriteParams&, json::TextSink&>
std::string write_request_body(std::uint64_t id, std::string_view method, WriteParams&& write_params) {
    std::string body = detail::request_body_head(id, method);
    json::TextSink sink(body);
    try {
        write_params(sink);
    } catch (const nlohmann::json::exception& error) {
        detail::throw_unwritable_request(error);
    }
    body += '}';
    return body;
}

/// The request body of `params`, a value tree (a JSON array).
std::string write_request_body(std::uint64_t id, std::string_view method, const nlohmann::ordered_json& params);

/// What one HTTP exchange brought back.
struct HttpReply {
    /// The final HTTP status; absent when no reply head (status line and headers) arrived.
    std::optional<std::uint16_t> status;
    /// The reply body as received; the whole body only when `error` is empty.
    std::string body;
    /// The HTTP client's error: why no head arrived, or why the body could not be read whole. Empty when the
    /// exchange completed.
    std::string error;
};

/// A reply that carries a result: its body, kept as the text it was read from, and the "result" member in it.
/// Made from the exchange by its constructor, which decides the call's outcome from the reply alone: a reply
/// with a status from 200 to 299 whose body is a JSON object without "error" and with "result" (null included)
/// carries one. Otherwise the constructor throws VelmoError:
/// - `Network` with the HTTP client's error when no head arrived, or when a success body is cut off or no JSON;
/// - `Rpc` without status for a success reply carrying "error" (its code, message and data) or neither member
///   ("Missing 'result' field in response");
/// - `Rpc` with the HTTP status for any other status, from the body's "error" when it has one (a body that is not
///   UTF-8 is read as if U+FFFD stood in place of each ill-formed sequence), else with the status as code and the
///   body as message. Either message keeps the ill-formed UTF-8 it came with, which the exception's text shows as
///   U+FFFD, so that no mended copy of a large body is made or held beside it.
/// The reply's text goes before an error's own text is made from it: a large message costs its size once more at
/// most, and the exception's text no more than that.
/// The body is parsed once into located nodes (json::LocatedValue: each value's kind and place in the text, no value
/// tree), and decode_result reads the records from those nodes as the value tree would hold them (a repeated key
/// keeps its first position and its last value).
class ReplyResult {
public:
    explicit ReplyResult(HttpReply reply);
    ReplyResult(const ReplyResult&) = delete;
    ReplyResult& operator=(const ReplyResult&) = delete;

    json::LocatedValue& value() noexcept { return m_value; }
    /// The node of the result's value in value().
    std::size_t node() const noexcept { return m_node; }

private:
    std::string m_body;
    json::LocatedValue m_value;
    std::size_t m_node = 0;
};

/// The raw "result" of a reply as a value tree (see ReplyResult for the errors).
nlohmann::ordered_json read_reply_result(HttpReply reply);

/// Throws the `Rpc` error "Failed to parse result: {}" with the decoder's error text, code 0, no status.
[[noreturn]] void throw_result_parse_error(const json::ReadError& error);

/// Decodes a reply's "result" value into R by the JSON reading rules (see core/json/reader.hpp); the raw value
/// (R = nlohmann::ordered_json) passes unchanged, null included. Throws the `Rpc` error of
/// throw_result_parse_error when the value does not decode.
template <class R>
R decode_result(ReplyResult& reply) {
    if constexpr (std::is_same_v<R, nlohmann::ordered_json>) {
        return reply.value().release_tree(reply.node());
    } else {
        try {
            return json::from_located_value<R>(reply.value(), reply.node());
        } catch (const json::ReadError& error) {
            throw_result_parse_error(error);
        }
    }
}

}  // namespace velmo::rpc
