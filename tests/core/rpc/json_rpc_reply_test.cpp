// The reply side of the envelope: a reply's result or error by HTTP status and body, and a result decoded into the
// type an operation asks for, with the decoder's text when its shape is wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/error/velmo_error.hpp"
#include "core/json/record.hpp"
#include "core/rpc/json_rpc.hpp"

namespace velmo::rpc {
namespace {

using error::ErrorKind;
using error::VelmoError;
using Json = nlohmann::ordered_json;

// What a call ended with: the compact text of the result, or the error's parts.
struct Outcome {
    std::optional<std::string> result;
    ErrorKind kind = ErrorKind::Rpc;
    std::optional<std::uint16_t> status;
    std::int64_t code = 0;
    std::string text;  // the error's display text
};

Outcome result(std::string text) {
    Outcome outcome;
    outcome.result = std::move(text);
    return outcome;
}

Outcome outcome_of(HttpReply reply) {
    try {
        return result(read_reply_result(std::move(reply)).dump());
    } catch (const VelmoError& error) {
        Outcome outcome{std::nullopt, error.kind(), std::nullopt, 0, error.text()};
        if (const auto& details = error.rpc_details()) {
            outcome.status = details->status;
            outcome.code = details->code;
        }
        return outcome;
    }
}

HttpReply head(std::uint16_t status, std::string body) { return {status, std::move(body), {}}; }

Outcome rpc(std::int64_t code, std::string message, std::optional<std::uint16_t> status = std::nullopt) {
    return {std::nullopt, ErrorKind::Rpc, status, code, "RPC error: " + std::move(message)};
}
Outcome network(std::string detail) { return {std::nullopt, ErrorKind::Network, std::nullopt, 0, "Network error: " + detail}; }

struct ReplyCase {
    const char* name;
    HttpReply reply;
    Outcome expected;
};

void expect_outcomes(const std::vector<ReplyCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome actual = outcome_of(c.reply);
        EXPECT_EQ(actual.result, c.expected.result);
        if (c.expected.result) continue;
        EXPECT_EQ(actual.kind, c.expected.kind);
        EXPECT_EQ(actual.status, c.expected.status);
        EXPECT_EQ(actual.code, c.expected.code);
        EXPECT_EQ(actual.text, c.expected.text);
    }
}

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ReplyTest, SuccessStatusWithResult) {
    expect_outcomes({
        {"number", head(200, R"({"jsonrpc":"2.0","id":1,"result":42})"), result("42")},
        {"last-success-status", head(299, R"({"result":"ok"})"), result(R"("ok")")},
        {"null-result", head(200, R"({"result":null})"), result("null")},
        {"record-kept-in-order", head(200, R"({"result":{"b":1,"a":[true,null]}})"), result(R"({"b":1,"a":[true,null]})")},
        {"other-id-and-version", head(200, R"({"jsonrpc":"1.0","id":"x","result":7})"), result("7")},
        {"no-id-or-version", head(200, R"({"result":7})"), result("7")},
        {"deepest-allowed", head(200, R"({"result":)" + nested_arrays(127) + "}"), result(nested_arrays(127))},
        {"repeated-result-last-wins", head(200, R"({"result":1,"id":2,"result":[3]})"), result("[3]")},
        {"repeated-error-last-null", head(200, R"({"result":1,"error":null})"), rpc(0, "Unknown error")},
    });
}

TEST(ReplyTest, SuccessStatusWithErrorMember) {
    expect_outcomes({
        {"code-and-message", head(200, R"({"error":{"code":-7,"message":"busy"}})"), rpc(-7, "busy")},
        {"error-wins-over-result", head(200, R"({"result":1,"error":{"code":3,"message":"no"}})"), rpc(3, "no")},
        {"error-null", head(200, R"({"error":null})"), rpc(0, "Unknown error")},
        {"error-text", head(200, R"({"error":"boom"})"), rpc(0, "Unknown error")},
        {"error-empty-object", head(200, R"({"error":{}})"), rpc(0, "Unknown error")},
        {"code-float", head(200, R"({"error":{"code":5.0,"message":"m"}})"), rpc(0, "m")},
        {"code-text", head(200, R"({"error":{"code":"5","message":"m"}})"), rpc(0, "m")},
        {"code-largest-i64", head(200, R"({"error":{"code":9223372036854775807,"message":"m"}})"),
         rpc(9223372036854775807, "m")},
        {"code-above-i64", head(200, R"({"error":{"code":9223372036854775808,"message":"m"}})"), rpc(0, "m")},
        {"code-smallest-i64", head(200, R"({"error":{"code":-9223372036854775808,"message":"m"}})"),
         rpc(std::numeric_limits<std::int64_t>::min(), "m")},
        {"message-number", head(200, R"({"error":{"code":1,"message":12}})"), rpc(1, "Unknown error")},
        {"message-object-with-data", head(200, R"({"error":{"message":{},"data":1}})"), rpc(0, "Unknown error (data: 1)")},
        {"data-null", head(200, R"({"error":{"code":1,"message":"busy","data":null}})"), rpc(1, "busy (data: null)")},
        {"data-text-null", head(200, R"({"error":{"code":1,"message":"busy","data":"null"}})"), rpc(1, "busy")},
        {"data-compact", head(200, R"({"error":{"message":"busy","data":{ "k" : [1, 2] }}})"),
         rpc(0, R"(busy (data: {"k":[1,2]}))")},
        {"data-text-escaped", head(200, R"({"error":{"message":"busy","data":"say \"hi\"\n"}})"),
         rpc(0, R"(busy (data: "say \"hi\"\n"))")},
        {"data-float", head(200, R"({"error":{"message":"busy","data":1.5}})"), rpc(0, "busy (data: 1.5)")},
        {"repeated-members-last-wins", head(200, R"({"error":{"code":1,"message":"a","code":2,"message":"b"}})"),
         rpc(2, "b")},
        {"data-repeated-key", head(200, R"({"error":{"message":"m","data":{"a":1,"b":2,"a":3}}})"),
         rpc(0, R"(m (data: {"a":3,"b":2}))")},
    });
}

TEST(ReplyTest, SuccessStatusWithoutResult) {
    expect_outcomes({
        {"empty-object", head(200, "{}"), rpc(0, "Missing 'result' field in response")},
        {"other-members", head(200, R"({"jsonrpc":"2.0","id":1,"Result":1})"), rpc(0, "Missing 'result' field in response")},
        {"array", head(200, R"([{"result":1}])"), rpc(0, "Missing 'result' field in response")},
        {"number", head(200, "42"), rpc(0, "Missing 'result' field in response")},
        {"null", head(200, "null"), rpc(0, "Missing 'result' field in response")},
    });
}

TEST(ReplyTest, SuccessStatusWithUnreadableBodyIsNetwork) {
    expect_outcomes({
        {"no-head", {std::nullopt, {}, "Failed to connect to 127.0.0.1 port 1: Connection refused"},
         network("Failed to connect to 127.0.0.1 port 1: Connection refused")},
        {"body-cut-off", {200, R"({"result":)", "transfer closed with 5 bytes remaining to read"},
         network("transfer closed with 5 bytes remaining to read")},
        {"empty", head(200, ""), network("error decoding response body: EOF while parsing a value at line 1 column 0")},
        {"text", head(200, "Bad Gateway"), network("error decoding response body: expected value at line 1 column 1")},
        {"truncated", head(200, R"({"result":[1,)"),
         network("error decoding response body: EOF while parsing a value at line 1 column 13")},
        {"invalid-utf8", head(200, "{\"result\":\"\xFF\"}"),
         network("error decoding response body: invalid unicode code point at line 1 column 12")},
        {"trailing-text", head(200, R"({"result":1} x)"),
         network("error decoding response body: trailing characters at line 1 column 14")},
        {"too-deep", head(200, R"({"result":)" + nested_arrays(128) + "}"),
         network("error decoding response body: recursion limit exceeded at line 1 column 138")},
    });
}

TEST(ReplyTest, OtherStatusesCarryTheStatus) {
    expect_outcomes({
        {"199", head(199, R"({"result":1})"), rpc(199, R"({"result":1})", 199)},
        {"300", head(300, "moved"), rpc(300, "moved", 300)},
        {"plain-text", head(502, "Bad Gateway"), rpc(502, "Bad Gateway", 502)},
        {"empty-body", head(500, ""), rpc(500, "", 500)},
        {"error-without-data-suffix", head(500, R"({"error":{"code":-7,"message":"busy","data":1}})"), rpc(-7, "busy", 500)},
        {"error-null", head(503, R"({"error":null})"), rpc(0, "Unknown error", 503)},
        {"error-code-above-i64", head(500, R"({"error":{"code":18446744073709551615}})"), rpc(0, "Unknown error", 500)},
        {"result-only", head(404, R"({"result":1})"), rpc(404, R"({"result":1})", 404)},
        {"json-array", head(400, R"([{"error":1}])"), rpc(400, R"([{"error":1}])", 400)},
        {"valid-utf8-unchanged", head(500, "caf\xC3\xA9 \xF0\x9F\x98\x80"), rpc(500, "caf\xC3\xA9 \xF0\x9F\x98\x80", 500)},
        {"body-unreadable", {500, R"({"error":{"code":1)", "Recv failure: Connection reset by peer"},
         rpc(500, "Unable to read response body", 500)},
    });
}

// A failure body that is not UTF-8 reads as it would with U+FFFD in place of each maximal ill-formed sequence, and
// its message, the body's own or its error object's, keeps those sequences as they came: the exception's text shows
// each as U+FFFD.
TEST(ReplyTest, AFailureBodyThatIsNotUtf8KeepsItsBytes) {
    expect_outcomes({
        {"no-json", head(500, "a\xFF" "b\xE2\x82"), rpc(500, "a\xFF" "b\xE2\x82", 500)},
        {"error-object", head(500, "{\"error\":{\"code\":-7,\"message\":\"a\xFF\xF0\x80\x80\"}}"),
         rpc(-7, "a\xFF\xF0\x80\x80", 500)},
        {"escapes-beside-ill-formed-bytes",
         head(500, R"({"error":{"message":"a\n)" "\xFF" R"(\u00e9)" "\xE2\x82" R"(\ud83d\ude00)" "\xF0\x9F\x98"
                   R"(\"\t"}})"),
         rpc(0, "a\n\xFF\xC3\xA9\xE2\x82\xF0\x9F\x98\x80\xF0\x9F\x98\"\t", 500)},
        {"del-and-its-escape", head(500, "{\"error\":{\"message\":\"\x7F\\u007f\xFE\x7F\"}}"),
         rpc(0, "\x7F\x7F\xFE\x7F", 500)},
        {"ill-formed-bytes-before-the-message",
         head(500, "{\"note\":\"\xFF\x7F\",\"x\":\"\\n\xFE\",\"error\":{\"message\":\"\xFD\\t\xFC\"}}"),
         rpc(0, "\xFD\t\xFC", 500)},
        {"last-of-repeated-messages", head(500, "{\"error\":{\"message\":\"a\xFF\",\"message\":\"b\xFE\\n\"}}"),
         rpc(0, "b\xFE\n", 500)},
        {"ill-formed-at-the-end-of-the-message", head(500, "{\"error\":{\"message\":\"m\xE2\x82\"}}"),
         rpc(0, "m\xE2\x82", 500)},
        {"message-not-a-text", head(500, "{\"error\":{\"code\":3,\"message\":[\"\xFF\"]}}"),
         rpc(3, "Unknown error", 500)},
        {"ill-formed-key-names-no-error", head(500, "{\"err\xFFor\":{\"message\":\"m\"}}"),
         rpc(500, "{\"err\xFFor\":{\"message\":\"m\"}}", 500)},
        {"ill-formed-byte-outside-a-string", head(500, "{\"error\":{\"message\":\"m\"},\"n\":1\xFF}"),
         rpc(500, "{\"error\":{\"message\":\"m\"},\"n\":1\xFF}", 500)},
        {"del-outside-a-string", head(500, "{\"error\":{\"message\":\"m\xFF\"},\"n\":1\x7F}"),
         rpc(500, "{\"error\":{\"message\":\"m\xFF\"},\"n\":1\x7F}", 500)},
    });
}

struct Pair {
    std::uint64_t first = 0;
    std::string second;
    static constexpr std::string_view kName = "Pair";
    static constexpr auto fields() {
        return std::tuple{json::field("first", &Pair::first), json::field("second", &Pair::second)};
    }
};

/// The result `text` decoded into R from a reply that carries it.
template <class R>
R decode(std::string_view text) {
    ReplyResult reply(head(200, R"({"result":)" + std::string(text) + "}"));
    return decode_result<R>(reply);
}

template <class R>
Outcome decode_outcome(std::string_view text) {
    try {
        (void)decode<R>(text);
        return result("decoded");
    } catch (const VelmoError& error) {
        const auto& details = error.rpc_details();
        return {std::nullopt, error.kind(), details->status, details->code, error.text()};
    }
}

struct DecodeCase {
    const char* name;
    Outcome outcome;
    const char* decoder_text;
};

TEST(DecodeResultTest, WrongShapesFailWithTheDecoderText) {
    const DecodeCase cases[] = {
        {"u64-from-float", decode_outcome<std::uint64_t>("1.5"), "invalid type: floating point `1.5`, expected u64"},
        {"u64-from-negative", decode_outcome<std::uint64_t>("-1"), "invalid value: integer `-1`, expected u64"},
        {"text-from-number", decode_outcome<std::string>("5"), "invalid type: integer `5`, expected a string"},
        {"text-from-null", decode_outcome<std::string>("null"), "invalid type: null, expected a string"},
        {"list-from-map", decode_outcome<std::vector<std::uint64_t>>("{}"), "invalid type: map, expected a sequence"},
        {"u32-element-too-large", decode_outcome<std::vector<std::uint32_t>>("[1, 4294967296, -1]"),
         "invalid value: integer `4294967296`, expected u32"},
        {"record-from-null", decode_outcome<Pair>("null"), "invalid type: null, expected struct Pair"},
        {"record-missing-member", decode_outcome<Pair>(R"({"first":1})"), "missing field `second`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.outcome.kind, ErrorKind::Rpc);
        EXPECT_EQ(c.outcome.status, std::nullopt);
        EXPECT_EQ(c.outcome.code, 0);
        EXPECT_EQ(c.outcome.text, std::string("RPC error: Failed to parse result: ") + c.decoder_text);
    }
}

TEST(DecodeResultTest, ValuesOfTheRightShapeDecode) {
    EXPECT_EQ(decode<std::uint64_t>("18446744073709551615"), 18446744073709551615u);
    EXPECT_EQ(decode<std::string>(R"("ok")"), "ok");
    EXPECT_EQ(decode<std::vector<std::uint32_t>>("[0, 4294967295]"), (std::vector<std::uint32_t>{0, 4294967295u}));
    const Pair pair = decode<Pair>(R"([7, "x"])");
    EXPECT_EQ(pair.first, 7u);
    EXPECT_EQ(pair.second, "x");
    EXPECT_TRUE(decode<Json>("null").is_null());  // the raw value passes, null included
    // Read as the reply's value tree holds it: of repeated keys the last value counts, the earlier unlooked at.
    EXPECT_EQ(decode<Pair>(R"({"first": "bad", "second": "x", "first": 9})").first, 9u);
    EXPECT_EQ(decode<Json>(R"({"a": 1, "b": 2, "a": 3})").dump(), R"({"a":3,"b":2})");
}

}  // namespace
}  // namespace velmo::rpc
