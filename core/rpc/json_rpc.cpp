#include "core/rpc/json_rpc.hpp"

#include <algorithm>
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

// The "data" of an error object, unless it is absent or the JSON text "null": its value tree, and the length of
// its text, which its compact form hardly ever exceeds.
struct ErrorData {
    json::OwnedTree tree;
    std::size_t text_length = 0;
};

std::optional<ErrorData> error_data(const LocatedTreeNode& error) {
    const std::optional<LocatedTreeNode> data = error.find("data");
    if (!data) return std::nullopt;
    if (data->kind() == json::ValueKind::String && data->text() == messages::DATA_WITHOUT_SUFFIX) return std::nullopt;
    const std::size_t text_length = data->text_length();
    return ErrorData{json::OwnedTree(data->release_tree()), text_length};
}

// The room that " (data: <compact JSON>)" takes, as far as it can be told before it is written.
std::size_t data_suffix_room(const std::optional<ErrorData>& data) {
    if (!data) return 0;
    return messages::DATA_SUFFIX_HEAD.size() + data->text_length + messages::DATA_SUFFIX_TAIL.size();
}

// " (data: <compact JSON>)" written after the message.
void append_data_suffix(std::string& message, const std::optional<ErrorData>& data) {
    if (!data) return;
    message.reserve(message.size() + data_suffix_room(data));
    message += messages::DATA_SUFFIX_HEAD;
    json::TextSink sink(message);
    json::write_value(*data->tree, sink);
    message += messages::DATA_SUFFIX_TAIL;
}

// Lets a reply's text go, with what was read of it: the error made of it is held alone.
void release(std::string& text, json::LocatedValue& value) {
    value = json::LocatedValue();
    std::string().swap(text);
}

// An error object made into the call's error: its code, and its message, with " (data: <compact JSON>)" after it
// where `with_data`. The reply's text (`text`, read into `value`) goes as soon as nothing more is read from it:
// before the message is copied where the message is a resolved copy of its own, and in any case before the data is
// written out. The message is made once, with room for all that goes around it (the data, the display text's
// lead-in and the head that the Python boundary puts in its place), so that a message of any size is held at most
// twice and never moves.
RpcErrorDetails read_error_object(const LocatedTreeNode& error, std::string& text, json::LocatedValue& value,
                                  std::optional<std::uint16_t> status, bool with_data) {
    RpcErrorDetails details{status, error_code(error), {}};
    std::optional<ErrorData> data = with_data ? error_data(error) : std::nullopt;
    const std::optional<LocatedTreeNode> message = error.find("message");
    if (message && message->kind() == json::ValueKind::String) {
        if (message->text_is_resolved()) std::string().swap(text);
        const std::string_view message_text = message->text();
        details.message.reserve(message_text.size() + data_suffix_room(data) + error::DETAIL_HEAD_ROOM);
        details.message = message_text;
    } else {
        details.message = messages::UNKNOWN_ERROR;
    }
    release(text, value);
    append_data_suffix(details.message, data);
    return details;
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

// Whether `text` may be a JSON object: no other JSON text has an "error" member.
bool may_be_an_object(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\n\r");
    return first != std::string_view::npos && text[first] == '{';
}

// What each byte of an ill-formed UTF-8 sequence reads as while a failure body is parsed: DEL, which JSON takes
// where it takes the U+FFFD that a mended copy would hold in its place, as a character of a string, and nowhere
// else (neither outside a string nor after a backslash).
constexpr char STAND_IN = '\x7f';
constexpr std::string_view ESCAPE_OR_STAND_IN = "\\\x7f";
// The bytes of a string's text that an escape takes: `\n` and the like, `\uXXXX`, and a surrogate pair
// `\uXXXX\uXXXX`, the only escape whose character takes 4 bytes.
constexpr std::size_t SHORT_ESCAPE = 2;
constexpr std::size_t UNICODE_ESCAPE = 6;
constexpr std::size_t SURROGATE_PAIR_ESCAPE = 12;
constexpr std::size_t SURROGATE_PAIR_BYTES = 4;

std::size_t count_stand_ins(std::string_view text) {
    return static_cast<std::size_t>(std::ranges::count(text, STAND_IN));
}

// The bytes of a string's text that the escape at its byte `i` takes, given the length of its character.
std::size_t escape_length(std::string_view source, std::size_t i, std::size_t character) {
    if (source[i + 1] != 'u') return SHORT_ESCAPE;
    return character == SURROGATE_PAIR_BYTES ? SURROGATE_PAIR_ESCAPE : UNICODE_ESCAPE;
}

// A failure body made readable as JSON where it lies, so that no mended copy is made to look for an error object
// in it: each byte of an ill-formed sequence reads as STAND_IN until it is put back. The body then parses exactly
// where its mended copy would, its values stand where they stand in the body, and the members that an error is
// read from are found where they would be ("error", "code" and "message" hold neither STAND_IN nor U+FFFD). The
// bytes that read as STAND_IN, the ill-formed ones and any STAND_IN that was there, are kept in order; from a
// body that is UTF-8 nothing is taken.
class IllFormedAside {
public:
    explicit IllFormedAside(std::string& text) {
        std::optional<text::IllFormedSequence> bad = text::next_ill_formed(text, 0);
        if (!bad) return;
        std::size_t kept = count_stand_ins(text);
        for (std::optional<text::IllFormedSequence> at = bad; at; at = text::next_ill_formed(text, at->end)) {
            kept += at->end - at->begin;
        }
        m_kept.reserve(kept);
        std::size_t done = 0;
        for (; bad; bad = text::next_ill_formed(text, bad->end)) {
            m_kept.append(count_stand_ins(std::string_view(text).substr(done, bad->begin - done)), STAND_IN);
            m_kept.append(text, bad->begin, bad->end - bad->begin);
            text.replace(bad->begin, bad->end - bad->begin, bad->end - bad->begin, STAND_IN);
            done = bad->end;
        }
        m_kept.append(count_stand_ins(std::string_view(text).substr(done)), STAND_IN);
    }

    // The text as it came. The bytes kept go with it.
    void put_back(std::string& text) {
        std::size_t next = 0;
        for (std::size_t i = 0; next < m_kept.size(); ++i) {
            if (text[i] == STAND_IN) text[i] = m_kept[next++];
        }
        std::string().swap(m_kept);
    }

    // The String `string` of `value`, the reading of `text`, as it came; the rest of the text stays as it reads, and
    // the bytes kept go. A string with escapes is put back in its resolved copy, which holds the bytes outside its
    // escapes one for one.
    void put_back(std::string& text, json::LocatedValue& value, const LocatedTreeNode& string) {
        if (m_kept.empty()) return;
        const json::LocatedNode& node = value.nodes[string.index()];
        const std::size_t begin = node.begin + 1;  // within the quotes
        const std::string_view source = std::string_view(text).substr(begin, node.end - 1 - begin);
        std::size_t next = count_stand_ins(std::string_view(text).substr(0, begin));
        const std::string_view resolved = string.text();  // the source itself where the string holds no escape
        char* const owner = string.text_is_resolved() ? value.unescaped.data() : text.data();
        char* const out = owner + (resolved.data() - owner);
        std::size_t at = 0;  // in `resolved`, where byte `i` of `source` went
        for (std::size_t i = 0; next < m_kept.size();) {
            const std::size_t stop = source.find_first_of(ESCAPE_OR_STAND_IN, i);
            if (stop == std::string_view::npos) break;
            at += stop - i;
            i = stop;
            if (source[i] == STAND_IN) {
                out[at++] = m_kept[next++];
                ++i;
            } else {
                const std::size_t character = text::utf8_sequence_length(resolved, at);
                i += escape_length(source, i, character);
                at += character;
            }
        }
        std::string().swap(m_kept);
    }

private:
    std::string m_kept;
};

// The error of a failure status from the body's "error" object, when the body is a JSON object that has one; the
// body goes before the error is made. A body that is not UTF-8 is read as its mended copy would be (U+FFFD in place
// of each ill-formed sequence), without the copy: its message keeps its ill-formed bytes, which the exception's text
// shows as U+FFFD, and where it has no error object it is put back as it came.
std::optional<RpcErrorDetails> error_object_of_failure(std::uint16_t status, std::string& body) {
    if (!may_be_an_object(body)) return std::nullopt;
    IllFormedAside aside(body);
    std::optional<json::LocatedValue> value = parse_if_json(body);
    std::optional<LocatedTreeNode> error;
    if (value) error = LocatedTreeNode(*value).find("error");
    if (!error) {
        value.reset();
        aside.put_back(body);
        return std::nullopt;
    }
    const std::optional<LocatedTreeNode> message = error->find("message");
    if (message && message->kind() == json::ValueKind::String) aside.put_back(body, *value, *message);
    return read_error_object(*error, body, *value, status, false);
}

// `text` with room for the heads that go in front of an error's message (error::DETAIL_HEAD_ROOM), moved there
// once where it has none: each head put in front of a message without room would move it again, and the room that
// a move lets go of may stay with the process beside the exception's text.
std::string with_head_room(std::string text) {
    if (text.capacity() >= text.size() + error::DETAIL_HEAD_ROOM) return text;
    std::string roomy;
    roomy.reserve(text.size() + error::DETAIL_HEAD_ROOM);
    roomy = text;
    return roomy;
}

// Any status outside 200-299: the body's "error" when the body is JSON holding one, else the body itself, whose
// ill-formed UTF-8, if any, the exception's text shows as U+FFFD.
[[noreturn]] void throw_failure_status(std::uint16_t status, HttpReply& reply) {
    if (!reply.error.empty()) throw VelmoError::rpc({status, status, std::string(messages::UNREADABLE_BODY)});
    if (std::optional<RpcErrorDetails> details = error_object_of_failure(status, reply.body)) {
        throw VelmoError::rpc(std::move(*details));
    }
    throw VelmoError::rpc({status, status, with_head_room(std::move(reply.body))});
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
        throw VelmoError::rpc(read_error_object(*error, m_body, m_value, std::nullopt, true));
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
