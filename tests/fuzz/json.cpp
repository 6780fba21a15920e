// The strict JSON reader, through its two public readers. Invariants: parse_strict accepts exactly the texts
// that parse_located_value reads whole (only white space after the value), refuses the others with the same
// text and position, and builds the same tree; an accepted value written out (the canonical compact form) reads
// back to the same tree and writes out the same again; the value's last reader, which may take a string over without
// a copy, gets every string's text and the same tree. Only ReadError may refuse a text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/read_error.hpp"
#include "core/json/strict_parser.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using namespace velmo;
using fuzz::require;
using Json = nlohmann::ordered_json;

/// The tree, or the refusal's whole text.
struct Outcome {
    std::optional<Json> tree;
    std::string error;
};

Outcome read_tree(std::string_view text) {
    try {
        return {json::parse_strict(text), {}};
    } catch (const json::ReadError& error) {
        return {std::nullopt, error.text()};
    }
}

Outcome read_located(std::string_view text) {
    try {
        json::LocatedValue value = json::parse_located_value(text);
        json::expect_only_white_space_after(text, value.end);
        return {value.take_tree(0), {}};
    } catch (const json::ReadError& error) {
        return {std::nullopt, error.text()};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    const Outcome tree = read_tree(text);
    const Outcome located = read_located(text);
    require(tree.tree.has_value() == located.tree.has_value(), "the two readers disagree on acceptance");
    if (!tree.tree) {
        require(tree.error == located.error, "the two readers refuse with different texts");
        return 0;
    }
    require(*tree.tree == *located.tree, "the two readers build different trees");

    json::LocatedValue last_reader = json::parse_located_value(text);
    require(last_reader.release_tree(0) == *located.tree, "the last reader's tree differs");
    json::LocatedValue strings = json::parse_located_value(text);
    for (std::size_t node = 0; node < strings.nodes.size(); ++node) {
        if (strings.nodes[node].kind != json::ValueKind::String) continue;
        const std::string expected = strings.take_string(node);
        require(strings.release_string(node) == expected, "a released string is not the string's text");
    }

    // The reader holds only valid UTF-8 and finite numbers, so the writer cannot fail here.
    const std::string canonical = tree.tree->dump();
    const Json again = json::parse_strict(canonical);
    require(again == *tree.tree, "the written value reads back to another tree");
    require(again.dump() == canonical, "the canonical form is not stable");
    return 0;
}
