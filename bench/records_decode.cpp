// Decoding a 20 MB node reply into records, against parsing the same bytes with the JSON library alone (a
// benchmark, not a test). The reply is a "getAllAccounts" result of 50,000 accounts in its JSON-RPC envelope.
//
//   cmake --build build/py --target bench_records && build/py/bench_records
//
// Every side runs once per round, the sides alternating, and the best round of each counts. Ratios are
// throughput, ours over the reference (reference time / our time): higher is better, 1.0 is as fast. Each time
// includes dropping what was built. The record layer's goal is to add at most half again to the library's parse,
// a ratio of at least 0.67 on the first line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "bench/timing.hpp"
#include "core/json/strict_parser.hpp"
#include "core/rpc/result_types.hpp"

namespace {

using Json = nlohmann::ordered_json;
using velmo::bench::report;
using velmo::bench::seconds_of;
using velmo::rpc::wire::get_all_accounts::GetAllAccountsResponse;

constexpr std::size_t ACCOUNTS = 50000;
constexpr int ROUNDS = 7;
// "jsonrpc", "id" and "result".
constexpr std::size_t ENVELOPE_MEMBERS = 3;
// Account data of a typical small program account: base64 text of about 300 bytes.
constexpr std::size_t DATA_TEXT_BYTES = 200;

// A base58-looking key that differs per account.
std::string key_text(std::size_t i, char salt) {
    static constexpr std::string_view ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
    std::string key(44, salt);
    std::uint64_t state = (i + 1) * 0x9e3779b97f4a7c15ULL;
    for (char& c : key) {
        state ^= state >> 29;
        state *= 0xbf58476d1ce4e5b9ULL;
        c = ALPHABET[state % ALPHABET.size()];
    }
    return key;
}

std::string make_reply() {
    std::string text = R"({"jsonrpc":"2.0","id":1,"result":{"context":{"slot":123456789,"api_version":"1.0"},"value":[)";
    const std::string data(DATA_TEXT_BYTES, 'A');
    for (std::size_t i = 0; i < ACCOUNTS; ++i) {
        if (i > 0) text += ',';
        text += R"({"pubkey":")";
        text += key_text(i, 'p');
        text += R"(","account":{"kelvin":)";
        text += std::to_string(1000000000ULL + i * 7919);
        text += R"(,"owner":")";
        text += key_text(i % 97, 'o');
        text += R"(","data":[")";
        text += data;
        text += R"(","base64"],"executable":)";
        text += (i % 11 == 0) ? "true" : "false";
        text += R"(,"rentEpoch":361,"space":)";
        text += std::to_string(DATA_TEXT_BYTES * 3 / 4);
        text += "}}";
    }
    text += "]}}";
    return text;
}

// The result member moved out of a parsed reply, then decoded.
std::size_t decode(Json reply) {
    Json result = std::move(reply.get_ref<Json::object_t&>().back().second);
    return velmo::json::from_json_value<GetAllAccountsResponse>(std::move(result)).value.size();
}

}  // namespace

int main() {
    const std::string text = make_reply();
    std::printf("getAllAccounts reply: %.1f MB, %zu accounts, best of %d rounds\n\n",
                static_cast<double>(text.size()) / 1e6, ACCOUNTS, ROUNDS);

    double library_parse = std::numeric_limits<double>::infinity();
    double library_parse_and_decode = library_parse;
    double strict_parse = library_parse;
    double strict_parse_and_decode = library_parse;
    std::size_t decoded = 0;
    std::size_t parsed = 0;  // keeps the parses alone from being optimised away
    for (int round = 0; round < ROUNDS; ++round) {
        library_parse = std::min(library_parse, seconds_of([&] { parsed += Json::parse(text).size(); }));
        library_parse_and_decode =
            std::min(library_parse_and_decode, seconds_of([&] { decoded = decode(Json::parse(text)); }));
        strict_parse = std::min(strict_parse, seconds_of([&] { parsed += velmo::json::parse_strict(text).size(); }));
        strict_parse_and_decode = std::min(
            strict_parse_and_decode, seconds_of([&] { decoded = decode(velmo::json::parse_strict(text)); }));
    }
    if (decoded != ACCOUNTS || parsed != 2 * ENVELOPE_MEMBERS * ROUNDS) {
        std::fprintf(stderr, "decoded %zu accounts, expected %zu; parsed %zu members\n", decoded, ACCOUNTS, parsed);
        return 1;
    }

    report("library parse + decode into records", library_parse_and_decode, "library parse alone", library_parse);
    report("strict parse + decode into records", strict_parse_and_decode, "library parse alone", library_parse);
    report("strict parse alone", strict_parse, "library parse alone", library_parse);
    std::printf("\nthe record layer adds %.0f%% to the library parse (goal: at most 50%%, a ratio of at least 0.67)\n",
                100.0 * (library_parse_and_decode - library_parse) / library_parse);
    return 0;
}
