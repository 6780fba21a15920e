// The survey of the node's faults, over HTTP against the local node: one row per way a node can fail a reply (the
// connection closed before or part way through it, an HTML error page, ill-formed UTF-8, a reply nested 10,000
// deep, a late reply, a lookup that fails once), each ending in the call's error or in the right result; and a
// reply of about 50 MB read whole.
#include <gtest/gtest.h>

#include <sodium.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client_test_support.hpp"

namespace velmo::rpc::test {
namespace {

using error::ErrorKind;

constexpr std::uint64_t BALANCE = 42;
constexpr std::size_t DEEP = 10'000;
constexpr std::string_view HTML_PAGE =
    "<html>\r\n<head><title>500 Internal Server Error</title></head>\r\n<body>\r\n"
    "<center><h1>500 Internal Server Error</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";

/// A reply whose result nests `depth` arrays deep.
std::string nested_reply(std::size_t depth) {
    return R"({"jsonrpc":"2.0","id":1,"result":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

std::string base64(std::string_view bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
}

/// How a row ends: the balance, or the call's error. A `Network` error's text is libcurl's or the JSON reader's, of
/// which the row names the part that matters.
struct Outcome {
    std::variant<std::uint64_t, Failure> value;
    bool whole_text = true;
};

Outcome balance(std::uint64_t kelvin) { return {kelvin}; }
Outcome network(std::string part) { return {Failure{ErrorKind::Network, std::move(part), std::nullopt, 0}, false}; }
Outcome rpc_failure(std::uint16_t status, std::string message) {
    return {Failure{ErrorKind::Rpc, "RPC error: " + message, status, status}};
}

struct SurveyCase {
    std::string_view name;
    Json knob;  // for getBalance
    Outcome outcome;
};

class FaultSurveyTest : public LocalNodeTest {};

TEST_F(FaultSurveyTest, EveryFaultOfAReplyEndsInTheCallsErrorOrTheRightResult) {
    const ledger::Pubkey key = fresh_key();
    node().set_account({{"pubkey", key.to_string()}, {"kelvin", BALANCE}});
    const auto knob = [](Json members) {
        members["method"] = "getBalance";
        return members;
    };
    const std::string deep = nested_reply(DEEP);
    const SurveyCase cases[] = {
        {"closed-before-the-reply", knob({{"kind", "close"}}), network("Empty reply from server")},
        {"closed-part-way", knob({{"kind", "close"}, {"afterBytes", 20}}), network("bytes remaining to read")},
        {"500-with-an-html-page",
         knob({{"kind", "http"}, {"status", 500}, {"contentType", "text/html"}, {"body", HTML_PAGE}}),
         rpc_failure(500, std::string(HTML_PAGE))},
        {"200-with-an-html-page",
         knob({{"kind", "http"}, {"status", 200}, {"contentType", "text/html"}, {"body", HTML_PAGE}}),
         network("Network error: error decoding response body: ")},
        {"500-with-ill-formed-utf-8",
         knob({{"kind", "http"}, {"status", 500}, {"bodyBase64", base64("Bad \xFF\xC3 Gateway")}}),
         rpc_failure(500, "Bad \xFF\xC3 Gateway")},  // as it came; the exception's text mends it
        {"200-with-ill-formed-utf-8",
         knob({{"kind", "http"},
               {"status", 200},
               {"bodyBase64", base64("{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"value\":\"\xC0\xAF\"}}")}}),
         network("Network error: error decoding response body: ")},
        {"200-nested-10000-deep", knob({{"kind", "http"}, {"status", 200}, {"body", deep}}),
         network("recursion limit exceeded")},
        {"500-nested-10000-deep", knob({{"kind", "http"}, {"status", 500}, {"body", deep}}),
         rpc_failure(500, deep)},
        {"late-reply", knob({{"kind", "delay"}, {"ms", 1500}}), balance(BALANCE)},
    };
    for (const SurveyCase& c : cases) {
        SCOPED_TRACE(c.name);
        node().reset();
        node().add_knob(c.knob);
        if (const auto* expected = std::get_if<std::uint64_t>(&c.outcome.value)) {
            EXPECT_EQ(client().get_balance(key), *expected);
            continue;
        }
        const Failure expected = std::get<Failure>(c.outcome.value);
        const Failure failure = failure_of([&] { (void)client().get_balance(key); });
        EXPECT_EQ(failure.kind, expected.kind);
        EXPECT_EQ(failure.status, expected.status);
        EXPECT_EQ(failure.code, expected.code);
        if (c.outcome.whole_text) {
            EXPECT_EQ(failure.text, expected.text);
        } else {
            EXPECT_NE(failure.text.find(expected.text), std::string::npos) << failure.text;
        }
        // The node and the client are fine after the fault: the next call gets the balance.
        EXPECT_EQ(client().get_balance(key), BALANCE);
    }
}

TEST_F(FaultSurveyTest, AConfirmationLookupThatFailsOnceIsRepeated) {
    const Json faults[] = {
        {{"kind", "http"}, {"status", 500}, {"contentType", "text/html"}, {"body", HTML_PAGE}},
        {{"kind", "close"}},
        {{"kind", "close"}, {"afterBytes", 20}},
        {{"kind", "http"}, {"status", 200}, {"body", nested_reply(DEEP)}},
    };
    for (Json fault : faults) {
        SCOPED_TRACE(fault.dump().substr(0, 80));
        node().reset();
        fault["method"] = "getTransaction";
        node().add_knob(fault);
        const types::ConfirmedTransaction confirmed = client().request_airdrop_and_confirm(fresh_key(), 5);
        EXPECT_TRUE(confirmed.executed);
        EXPECT_EQ(confirmed.err, std::nullopt);
        EXPECT_EQ(node().bodies_of("getTransaction").size(), 2u);
    }
}

// About 50 MB of reply: four accounts of the largest size the node keeps, their data in base64.
TEST_F(FaultSurveyTest, AReplyOfFiftyMegabytesIsReadWhole) {
    constexpr std::size_t ACCOUNT_BYTES = 10 * 1024 * 1024;
    constexpr std::size_t ACCOUNTS = 4;
    std::vector<ledger::Pubkey> keys;
    std::vector<std::string> data;
    for (std::size_t i = 0; i < ACCOUNTS; ++i) {
        keys.push_back(fresh_key());
        std::string bytes(ACCOUNT_BYTES, static_cast<char>('a' + i));
        bytes.front() = static_cast<char>(i);
        data.push_back(base64(bytes));
        node().set_account({{"pubkey", keys.back().to_string()}, {"kelvin", 1}, {"data", data.back()}});
    }
    const types::MultipleAccounts accounts = client().get_multiple_accounts(keys);
    ASSERT_EQ(accounts.size(), ACCOUNTS);
    for (std::size_t i = 0; i < ACCOUNTS; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(accounts[i].has_value());
        EXPECT_EQ(accounts[i]->space, ACCOUNT_BYTES);
        ASSERT_EQ(accounts[i]->data.size(), 2u);
        EXPECT_TRUE(accounts[i]->data[0] == data[i]);  // not EXPECT_EQ: a failure would print 14 MB
        EXPECT_EQ(accounts[i]->data[1], "base64");
    }
}

}  // namespace
}  // namespace velmo::rpc::test
