#include "core/rpc/json_rpc.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <limits>

#include "core/json/member.hpp"
#include "core/json/source_node.hpp"
#include "core/json/tree_teardown.hpp"
#include "core/json/writer.hpp"
#include "core/rpc/messages.hpp"
#include "core/text/fill.hpp"
#include "core/text/utf8.hpp"

namespace velmo::rpc {

namespace {

using Json = nlohmann::ordered_json;
using json::LocatedTreeNode;
using error::RpcErrorDetails;
using error::VelmoError;

constexpr std::uint16_t FIRST_SUCCESS_STATUS = 200;
constexpr std::uint16_t LAST_SUCCESS_STATUS = 299;
constexpr std::string_view ENVELOPE_HEAD = R"({"jsonrpc":"2.0","id":)";
constexpr std::string_view ENVELOPE_METHOD = R"(,"method":)";
constexpr std::string_view ENVELOPE_PARAMS = R"(,"params":)";
// Room for the method's quotes and the closing brace.
constexpr std::size_t ENVELOPE_SLACK = 3;

bool is_success(std::uint16_t status) { return status >= FIRST_SUCCESS_STATUS && status <= LAST_SUCCESS_STATUS; }

// The error object's "code" when it is an integer within signed 64 bits; anything else counts as 0.
std::int64_t error_code(const LocatedTreeNode& error) {
    return json::signed_integer(error.find("code")).value_or(0);
}

std::string error_message(const LocatedTreeNode& error) {
    const std::optional<LocatedTreeNode> message = error.find("message");
    if (message && message->kind() == json::ValueKind::String) return message->take_string();
    return std::string(messages::UNKNOWN_ERROR);
}

// " (data: <compact JSON>)" for a present "data", unless it is the JSON text "null".
void append_data_suffix(std::string& message, const LocatedTreeNode& error) {
    const std::optional<LocatedTreeNode> data = error.find("data");
    if (!data) return;
    if (data->kind() == json::ValueKind::String && data->take_string() == messages::DATA_WITHOUT_SUFFIX) return;
    message += text::fill(messages::DATA_SUFFIX, {json::OwnedTree(data->take_tree())->dump()});
}

[[noreturn]] void throw_network(std::string detail) { throw VelmoError::network(std::move(detail)); }

// The located value of a whole body, or nothing when the body is no JSON text.
std::optional<json::LocatedValue> parse_if_json(std::string_view text) {
    try {
        json::LocatedValue value = json::parse_located_value(text);
        json::expect_only_white_space_after(text, value.end);
        return value;
    } catch (const json::ReadError&) {
        return std::nullopt;
    }
}

// Any status outside 200-299: the body's "error" when the body is JSON holding one, else the body text. A body
// that is UTF-8 already becomes the message as it is, without a copy.
[[noreturn]] void throw_failure_status(std::uint16_t status, HttpReply& reply) {
    std::string text;
    if (!reply.error.empty()) {
        text = messages::UNREADABLE_BODY;
    } else if (text::is_utf8(reply.body)) {
        text = std::move(reply.body);
    } else {
        text = text::utf8_lossy(reply.body);
        std::string().swap(reply.body);
    }
    if (std::optional<json::LocatedValue> value = parse_if_json(text)) {
        if (const std::optional<LocatedTreeNode> error = LocatedTreeNode(*value).find("error")) {
            throw VelmoError::rpc({status, error_code(*error), error_message(*error)});
        }
    }
    throw VelmoError::rpc({status, status, std::move(text)});
}

}  // namespace

namespace detail {

std::string request_body_head(std::uint64_t id, std::string_view method) {
    std::array<char, std::numeric_limits<std::uint64_t>::digits10 + 1> digits{};
    const std::string_view id_text(digits.data(),
                                   std::to_chars(digits.data(), digits.data() + digits.size(), id).ptr);
    std::string body;
    body.reserve(ENVELOPE_HEAD.size() + id_text.size() + ENVELOPE_METHOD.size() + method.size() +
                 ENVELOPE_PARAMS.size() + ENVELOPE_SLACK);
    body += ENVELOPE_HEAD;
    body += id_text;
    body += ENVELOPE_METHOD;
    json::TextSink(body).string(method);
    body += ENVELOPE_PARAMS;
    return body;
}

void throw_unwritable_request(const std::exception& error) {
    throw Panic(std::string(messages::FAILED_TO_WRITE_REQUEST) + error.what());
}

}  // namespace detail

std::string write_request_body(std::uint64_t id, std::string_view method, const nlohmann::ordered_json& params) {
    return write_request_body(id, method, [&params](json::TextSink& sink) { json::write_value(params, sink); });
}

ReplyResult::ReplyResult(HttpReply reply) {
    if (!reply.status) throw_network(std::move(reply.error));
    if (!is_success(*reply.status)) throw_failure_status(*reply.status, reply);
    if (!reply.error.empty()) throw_network(std::move(reply.error));
    m_body = std::move(reply.body);
    try {
        m_value = json::parse_located_value(m_body);
        json::expect_only_white_space_after(m_body, m_value.end);
    } catch (const json::ReadError& error) {
        throw_network(std::string(messages::UNDECODABLE_BODY) + error.text());
    }
    const LocatedTreeNode body(m_value);
    if (const std::optional<LocatedTreeNode> error = body.find("error")) {
        RpcErrorDetails details{std::nullopt, error_code(*error), error_message(*error)};
        append_data_suffix(details.message, *error);
        throw VelmoError::rpc(std::move(details));
    }
    const std::optional<LocatedTreeNode> result = body.find("result");
    if (!result) throw VelmoError::rpc({std::nullopt, 0, std::string(messages::MISSING_RESULT)});
    m_node = result->index();
}

nlohmann::ordered_json read_reply_result(HttpReply reply) {
    ReplyResult result(std::move(reply));
    return decode_result<nlohmann::ordered_json>(result);
}

void throw_result_parse_error(const json::ReadError& error) {
    throw VelmoError::rpc({std::nullopt, 0, std::string(messages::FAILED_TO_PARSE_RESULT) + error.text()});
}

}  // namespace velmo::rpc
