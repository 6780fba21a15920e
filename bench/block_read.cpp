// Reading a large "getBlock" reply into the kit's block record, against parsing the same bytes with the JSON
// library alone (a benchmark, not a test). The block holds 5,000 transfers, each with its signature, three keys,
// one instruction and metadata with log lines, as the node writes them at the full detail level.
//
//   cmake --build build/py --target bench_block_read && build/py/bench_block_read
//
// Every side runs once per round, the sides alternating, and the best round of each counts. Ratios are
// throughput, ours over the reference (reference time / our time): higher is better, 1.0 is as fast. Each time
// includes dropping what was built. Reading the parsed block parses every signature and key from base58, which
// the parse alone does not.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/timing.hpp"
#include "core/crypto/base58.hpp"
#include "core/json/member.hpp"
#include "core/json/strict_parser.hpp"
#include "core/rpc/blocks.hpp"

namespace {

using Json = nlohmann::ordered_json;
using velmo::bench::report;
using velmo::bench::seconds_of;
using velmo::rpc::wire::get_block::TransactionDetails;

constexpr std::size_t TRANSACTIONS = 5000;
constexpr int ROUNDS = 7;

// The base58 text of `size` bytes that differ per transaction and per role.
std::string base58_of(std::size_t size, std::size_t i, std::uint8_t role) {
    velmo::crypto::Bytes bytes(size);
    std::uint64_t state = (i + 1) * 0x9e3779b97f4a7c15ULL + role;
    for (auto& byte : bytes) {
        state ^= state >> 29;
        state *= 0xbf58476d1ce4e5b9ULL;
        byte = static_cast<std::uint8_t>(state >> 56);
    }
    return velmo::crypto::base58_encode(bytes);
}

std::string make_reply() {
    std::string text = R"({"jsonrpc":"2.0","id":1,"result":{"blockhash":")" + base58_of(32, 0, 9) +
                       R"(","previousBlockhash":")" + base58_of(32, 1, 9) +
                       R"(","blockHeight":123456,"blockTime":1700000000,"transactions":[)";
    for (std::size_t i = 0; i < TRANSACTIONS; ++i) {
        if (i > 0) text += ',';
        text += R"({"transaction":{"signatures":[")" + base58_of(64, i, 0) + R"("],"message":{"accountKeys":[")" +
                base58_of(32, i, 1) + R"(",")" + base58_of(32, i, 2) +
                R"(","11111111111111111111111111111111"],"header":{"numRequiredSignatures":1,)"
                R"("numReadonlySignedAccounts":0,"numReadonlyUnsignedAccounts":1},"instructions":[{"accounts":[0,1],)"
                R"("data":"3Bxs4h24hBtQy9rw","programIdIndex":2}]},"validFrom":)" +
                std::to_string(1700000000000ULL + i) +
                R"(},"meta":{"err":null,"fee":5000,"logMessages":[)"
                R"("Program 11111111111111111111111111111111 invoke [1]",)"
                R"("Program 11111111111111111111111111111111 success"],"innerInstructions":[],)"
                R"("computeUnitsConsumed":150}})";
    }
    text += "]}}";
    return text;
}

std::size_t read(const Json& reply) {
    const Json* result = velmo::json::find_member(reply, "result");
    return velmo::rpc::read_block_info(*result, TransactionDetails::Full).transactions->size();
}

}  // namespace

int main() {
    const std::string text = make_reply();
    std::printf("getBlock reply: %.1f MB, %zu transactions, best of %d rounds\n\n",
                static_cast<double>(text.size()) / 1e6, TRANSACTIONS, ROUNDS);

    double library_parse = std::numeric_limits<double>::infinity();
    double strict_parse_and_read = library_parse;
    double read_alone = library_parse;
    const Json parsed_once = velmo::json::parse_strict(text);
    std::size_t read_count = 0;
    std::size_t parsed = 0;  // keeps the parse alone from being optimised away
    for (int round = 0; round < ROUNDS; ++round) {
        library_parse = std::min(library_parse, seconds_of([&] { parsed += Json::parse(text).size(); }));
        strict_parse_and_read = std::min(strict_parse_and_read,
                                         seconds_of([&] { read_count = read(velmo::json::parse_strict(text)); }));
        read_alone = std::min(read_alone, seconds_of([&] { read_count = read(parsed_once); }));
    }
    if (read_count != TRANSACTIONS || parsed == 0) {
        std::fprintf(stderr, "read %zu transactions, expected %zu\n", read_count, TRANSACTIONS);
        return 1;
    }

    report("strict parse + block reader", strict_parse_and_read, "library parse alone", library_parse);
    report("block reader alone (parsed reply)", read_alone, "library parse alone", library_parse);
    return 0;
}
