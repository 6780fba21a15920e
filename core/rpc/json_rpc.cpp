#include "core/rpc/json_rpc.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <limits>

#include "core/json/member.hpp"
#include "core/json/strict_parser.hpp"
#include "core/json/tree_teardown.hpp"
#include "core/panic.hpp"
#include "core/rpc/messages.hpp"
#include "core/text/fill.hpp"
#include "core/text/utf8.hpp"

namespace velmo::rpc {

namespace {

using Json = nlohmann::ordered_json;
using error::RpcErrorDetails;
using error::VelmoError;

constexpr std::uint16_t FIRST_SUCCESS_STATUS = 200;
constexpr std::uint16_t LAST_SUCCESS_STATUS = 299;
constexpr std::string_view ENVELOPE_HEAD = R"({"jsonrpc":"2.0","id":)";
constexpr std::string_view ENVELOPE_METHOD = R"(,"method":)";
constexpr std::string_view ENVELOPE_PARAMS = R"(,"params":)";

// Printable ASCII without quote or backslash: written in JSON exactly as it is (every wire method name).
bool is_plain_text(std::string_view text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
    }
    return true;
}

bool is_success(std::uint16_t status) { return status >= FIRST_SUCCESS_STATUS && status <= LAST_SUCCESS_STATUS; }

// The error object's "code" when it is an integer within signed 64 bits; anything else counts as 0.
std::int64_t error_code(const Json& error) {
    return json::signed_integer(json::find_member(error, "code")).value_or(0);
}

std::string error_message(const Json& error) {
    const Json* message = json::find_member(error, "message");
    return message != nullptr && message->is_string() ? message->get<std::string>() : std::string(messages::UNKNOWN_ERROR);
}

// " (data: <compact JSON>)" for a present "data", unless it is the JSON text "null".
void append_data_suffix(std::string& message, const Json& error) {
    const Json* data = json::find_member(error, "data");
    if (data == nullptr || (data->is_string() && data->get_ref<const std::string&>() == messages::DATA_WITHOUT_SUFFIX)) {
        return;
    }
    message += text::fill(messages::DATA_SUFFIX, {data->dump()});
}

[[noreturn]] void throw_network(std::string detail) { throw VelmoError::network(std::move(detail)); }

Json read_success_reply(HttpReply reply) {
    if (!reply.error.empty()) throw_network(std::move(reply.error));
    json::OwnedTree tree;
    try {
        tree = json::OwnedTree(json::parse_strict(reply.body));
    } catch (const json::ReadError& error) {
        throw_network(std::string(messages::UNDECODABLE_BODY) + error.text());
    }
    if (const Json* error = json::find_member(*tree, "error")) {
        RpcErrorDetails details{std::nullopt, error_code(*error), error_message(*error)};
        append_data_suffix(details.message, *error);
        throw VelmoError::rpc(std::move(details));
    }
    if (tree->is_object()) {
        const auto result = tree.get().find("result");
        if (result != tree.get().end()) return std::move(*result);
    }
    throw VelmoError::rpc({std::nullopt, 0, std::string(messages::MISSING_RESULT)});
}

std::optional<json::OwnedTree> parse_if_json(std::string_view text) {
    try {
        return json::OwnedTree(json::parse_strict(text));
    } catch (const json::ReadError&) {
        return std::nullopt;
    }
}

// Any status outside 200-299: the body's "error" when the body is JSON holding one, else the body text.
[[noreturn]] void throw_failure_status(std::uint16_t status, const HttpReply& reply) {
    std::string text = reply.error.empty() ? text::utf8_lossy(reply.body) : std::string(messages::UNREADABLE_BODY);
    const std::optional<json::OwnedTree> tree = parse_if_json(text);
    if (const Json* error = tree ? json::find_member(**tree, "error") : nullptr) {
        throw VelmoError::rpc({status, error_code(*error), error_message(*error)});
    }
    throw VelmoError::rpc({status, status, std::move(text)});
}

}  // namespace

std::string write_request_body(std::uint64_t id, std::string_view method, const nlohmann::ordered_json& params) {
    // The library's public writer makes a text of its own; the body is put together once, at its final size.
    std::string method_text;
    std::string params_text;
    try {
        method_text = is_plain_text(method) ? '"' + std::string(method) + '"' : Json(std::string(method)).dump();
        params_text = params.dump();
    } catch (const nlohmann::json::exception& error) {
        throw Panic(std::string(messages::FAILED_TO_WRITE_REQUEST) + error.what());
    }
    std::array<char, std::numeric_limits<std::uint64_t>::digits10 + 1> digits{};
    const std::string_view id_text(digits.data(),
                                   std::to_chars(digits.data(), digits.data() + digits.size(), id).ptr);
    std::string body;
    body.reserve(ENVELOPE_HEAD.size() + id_text.size() + ENVELOPE_METHOD.size() + method_text.size() +
                 ENVELOPE_PARAMS.size() + params_text.size() + 1);
    body += ENVELOPE_HEAD;
    body += id_text;
    body += ENVELOPE_METHOD;
    body += method_text;
    body += ENVELOPE_PARAMS;
    body += params_text;
    body += '}';
    return body;
}

nlohmann::ordered_json read_reply_result(HttpReply reply) {
    if (!reply.status) throw_network(std::move(reply.error));
    if (is_success(*reply.status)) return read_success_reply(std::move(reply));
    throw_failure_status(*reply.status, reply);
}

void throw_result_parse_error(const json::ReadError& error) {
    throw VelmoError::rpc({std::nullopt, 0, std::string(messages::FAILED_TO_PARSE_RESULT) + error.text()});
}

}  // namespace velmo::rpc
