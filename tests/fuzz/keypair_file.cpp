// Keypair files: a JSON array of numbers 0-255, read straight from the text with the record reader (the caller
// then checks that there are 64). Invariants: the text reader and the tree reader (parse, then read the value)
// accept the same texts and give the same bytes; accepted bytes written as JSON read back unchanged. Only
// ReadError may refuse a text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/json/read_error.hpp"
#include "core/json/reader.hpp"
#include "core/json/strict_parser.hpp"
#include "core/json/writer.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using namespace velmo;
using fuzz::require;
using KeypairBytes = std::vector<std::uint8_t>;

std::optional<KeypairBytes> read_text(std::string_view text) {
    try {
        return json::from_json_text<KeypairBytes>(text);
    } catch (const json::ReadError&) {
        return std::nullopt;
    }
}

std::optional<KeypairBytes> read_tree(std::string_view text) {
    try {
        return json::from_json_value<KeypairBytes>(json::parse_strict(text));
    } catch (const json::ReadError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    const std::optional<KeypairBytes> bytes = read_text(text);
    require(bytes == read_tree(text), "the text and tree readers disagree");
    if (bytes) {
        const std::string written = json::to_json_value(*bytes).dump();
        require(json::from_json_text<KeypairBytes>(written) == *bytes, "written bytes read back changed");
    }
    return 0;
}
