// The request side of the envelope: the body's members in order as compact JSON, the ids drawn for it, and a
// request record as the params' one element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/panic.hpp"
#include "core/rpc/accounts.hpp"
#include "core/rpc/json_rpc.hpp"
#include "core/rpc/request_params.hpp"

namespace velmo::rpc {
namespace {

using Json = nlohmann::ordered_json;

// The largest 64-bit id, 18446744073709551615. The body table checks that it is written as a plain
// unsigned integer with no sign or exponent, and the counter tests start just below it to reach
// the wrap.
constexpr std::uint64_t MAX_ID = std::numeric_limits<std::uint64_t>::max();

// One row of the body table: the inputs handed to write_request_body and the exact text it must
// return. The text is compared byte for byte, so member order and the lack of spaces both count.
struct BodyCase {
    const char* name;
    std::uint64_t id;
    const char* method;
    Json params;
    const char* expected;
};

TEST(RequestBodyTest, EnvelopeMembersInOrderAsCompactJson) {
    // Json is ordered_json, so this record keeps its insertion order of version, address, config
    // rather than sorting its keys. A sorted object would put address first, which the third row
    // would catch.
    Json record = Json::object();
    record["version"] = 0;
    record["address"] = "4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi";
    record["config"] = nullptr;
    const BodyCase cases[] = {
        {"first-get-health", 1, "getHealth", Json::array({Json{{"version", 0}}}),
         R"({"jsonrpc":"2.0","id":1,"method":"getHealth","params":[{"version":0}]})"},
        {"null-element", 2, "getClusterNodes", Json::array({nullptr}),
         R"({"jsonrpc":"2.0","id":2,"method":"getClusterNodes","params":[null]})"},
        {"record-keys-kept-in-order", 3, "getAccountInfo", Json::array({record}),
         R"({"jsonrpc":"2.0","id":3,"method":"getAccountInfo","params":[{"version":0,)"
         R"("address":"4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi","config":null}]})"},
        {"largest-id", MAX_ID, "getBalance", Json::array(),
         R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"getBalance","params":[]})"},
        {"id-zero-after-wrap", 0, "getBalance", Json::array({"a", "10"}),
         R"({"jsonrpc":"2.0","id":0,"method":"getBalance","params":["a","10"]})"},
        {"texts-escaped", 4, "get\"Odd", Json::array({"it's \"quoted\"\n\x01 \xC3\xA9"}),
         "{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"get\\\"Odd\",\"params\":[\"it's \\\"quoted\\\"\\n\\u0001 \xC3\xA9\"]}"},
    };
    for (const auto& c : cases) {
        // The row's name is attached to any failure inside the loop, so a mismatch shows which row
        // broke.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write_request_body(c.id, c.method, c.params), c.expected);
    }
}

TEST(RequestBodyTest, TextThatIsNotUtf8IsABrokenInvariant) {
    // A lone 0xFF byte is not valid UTF-8. The test expects writing it to raise Panic rather than
    // to produce a body.
    EXPECT_THROW((void)write_request_body(1, "getBalance", Json::array({std::string("\xFF")})), Panic);
}

TEST(RequestIdCounterTest, StartsAtOneAndCountsUp) {
    // A counter built with no argument gives 1 on its first take, so 0 appears only after a wrap.
    RequestIdCounter ids;
    EXPECT_EQ(ids.take(), 1u);
    EXPECT_EQ(ids.take(), 2u);
    EXPECT_EQ(ids.take(), 3u);
}

TEST(RequestIdCounterTest, WrapsFromTheLargestIdToZero) {
    // The constructor argument is the first id handed out. From MAX_ID - 1 the third take wraps
    // through unsigned overflow to 0, and the fourth take gives 1, so 0 is not skipped after the
    // wrap.
    RequestIdCounter ids(MAX_ID - 1);
    EXPECT_EQ(ids.take(), MAX_ID - 1);
    EXPECT_EQ(ids.take(), MAX_ID);
    EXPECT_EQ(ids.take(), 0u);
    EXPECT_EQ(ids.take(), 1u);
}

TEST(RequestIdCounterTest, ThreadsDrawDistinctIds) {
    // 8 threads × 5000 takes = 40000 ids in all, with each thread writing only to its own vector
    // in drawn.
    constexpr std::size_t THREADS = 8;
    constexpr std::size_t PER_THREAD = 5000;
    RequestIdCounter ids;
    std::vector<std::vector<std::uint64_t>> drawn(THREADS);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < PER_THREAD; ++i) drawn[t].push_back(ids.take());
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::uint64_t> all;
    for (const auto& list : drawn) {
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));  // each thread sees its own ids increase
        all.insert(list.begin(), list.end());
    }
    // If two takes anywhere returned the same id, the set would hold fewer than 40000 values.
    ASSERT_EQ(all.size(), THREADS * PER_THREAD);
    // With the size check, a smallest id of 1 and a largest of 40000 show that the ids drawn are
    // exactly 1 through 40000, with none skipped.
    EXPECT_EQ(*all.begin(), 1u);
    EXPECT_EQ(*all.rbegin(), THREADS * PER_THREAD);
    // After every thread has joined, the next take gives 40001, so no increment was lost between
    // threads.
    EXPECT_EQ(ids.take(), THREADS * PER_THREAD + 1);
}

}  // namespace
}  // namespace velmo::rpc

namespace velmo::rpc::wire {
namespace {

TEST(RequestWriterTest, ParamsHoldTheRecordAsTheirOneElement) {
    // GetBalanceRequest{0, "A"} fills version and then address, in that order. A record with only
    // version writes as [{"version":0}]. Either way the params array holds just that one object.
    EXPECT_EQ(to_json_params(get_balance::GetBalanceRequest{0, "A"}).dump(), R"([{"version":0,"address":"A"}])");
    EXPECT_EQ(to_json_params(get_all_accounts::GetAllAccountsRequest{}).dump(), R"([{"version":0}])");
}

}  // namespace
}  // namespace velmo::rpc::wire
