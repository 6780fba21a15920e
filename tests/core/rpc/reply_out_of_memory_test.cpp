// A node's reply read when memory runs out, at any one allocation and for good: the call ends in std::bad_alloc
// or its own error, and never ends the process (a tree taken from the reply and freed by the library's own
// destructor would allocate inside noexcept). The replies: a result that decodes, a raw result, a list of records
// with raw "err" members, an error object with data, and failure statuses whose body is JSON, or not UTF-8.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/error/velmo_error.hpp"
#include "core/json/tree_teardown.hpp"
#include "core/rpc/json_rpc.hpp"
#include "core/rpc/transactions.hpp"
#include "support/allocation_watch.hpp"

namespace velmo::rpc {
namespace {

using Json = nlohmann::ordered_json;

std::string envelope(const std::string& member) { return R"({"jsonrpc":"2.0","id":1,)" + member + "}"; }

std::string height_list(std::size_t count) {
    std::string list = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) list += ',';
        list += std::to_string(1'000'000 + i);
    }
    return list + "]";
}

std::string transaction_summaries(std::size_t count) {
    std::string list = R"({"context":{"slot":9},"value":[)";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) list += ',';
        list += R"({"signature":"5VERv8NMvzbJMEkV8xnrLkEaWRtSz9CosKDYjCJjBRnbJLgp8uirBgmQpjKhoR4tjF3ZpRzrFmBV6UjKdiSZkQUW",)"
                R"("slot":8,"blockHeight":7,"blockTime":null,"err":{"InstructionError":[1,{"Custom":)" +
                std::to_string(i) + R"(}]},"memo":null,"version":"0"})";
    }
    return list + "]}";
}

struct ReplyCase {
    const char* name;
    HttpReply reply;
    std::function<void(ReplyResult&)> decode;  // what the operation makes of the result
};

TEST(ReplyOutOfMemory, EndsInBadAllocOrTheCallsError) {
    // A raw result is held as the operations hold it.
    const auto hold = [](ReplyResult& reply) { const json::OwnedTree held(decode_result<Json>(reply)); };
    const ReplyCase cases[] = {
        {"heights", {200, envelope(R"("result":)" + height_list(200)), {}},
         [](ReplyResult& reply) { (void)decode_result<std::vector<std::uint64_t>>(reply); }},
        {"raw-result-beside-a-large-member",
         {200, envelope(R"("extra":)" + height_list(100) + R"(,"result":{"blockhash":"x","transactions":[[1],[2]]})"),
          {}},
         hold},
        {"records-with-raw-errors", {200, envelope(R"("result":)" + transaction_summaries(10)), {}},
         [](ReplyResult& reply) {
             (void)decode_result<wire::get_transactions::GetTransactionsResponse>(reply);
         }},
        {"error-object-with-data",
         {200, envelope(R"("error":{"code":-32002,"message":"refused","data":{"logs":)" + height_list(50) + "}}"), {}},
         hold},
        {"failure-status-with-an-error-object",
         {500, envelope(R"("error":{"code":-32603,"message":"fault","data":)" + height_list(50) + "}"), {}}, hold},
        {"failure-status-with-an-error-object-not-utf-8",
         {500, envelope("\"note\":\"\xFF\",\"error\":{\"code\":1,\"message\":\"a\xFE\\n\"}"), {}}, hold},
        {"failure-status-not-json-not-utf-8", {500, "{\xFF" + height_list(50), {}}, hold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is copied at each run, while memory lasts.
        test::expect_bad_alloc_from_every_allocation([&c] { return c.reply; }, [&c](HttpReply reply) {
            try {
                ReplyResult result(std::move(reply));
                c.decode(result);
            } catch (const error::VelmoError&) {
                // The call's own outcome for the error rows.
            }
        });
    }
}

}  // namespace
}  // namespace velmo::rpc
