// Configuration documents, read by the TOML, JSON and YAML readers. The input is given to all three, as a file's
// text reaches its reader: only valid UTF-8 (the file reader refuses anything else first). Invariants:
// - a refusal is ConfigError only;
// - an accepted value nests no deeper below its root than the limit (JSON, YAML), or twice the limit (TOML, whose
//   exact check follows on the converted value), so that what reads it after the reader cannot exhaust the stack;
// - an accepted value holds only UTF-8 texts, so that writing it as JSON cannot fail;
// - a value the JSON reader accepted writes out as JSON text that the JSON reader reads back to the same value,
//   and so does a value of the other two readers, unless it holds NaN or an infinity (which JSON cannot carry)
//   or fills the limit below its root (the JSON reader counts the root too).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/config/config_error.hpp"
#include "core/config/config_value.hpp"
#include "core/config/document_readers.hpp"
#include "core/text/utf8.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using namespace velmo;
using config::ConfigValue;
using config::ValueKind;
using fuzz::require;

const std::string PATH_TEXT = "fuzz";

using Reader = ConfigValue (*)(std::string_view, const std::string&);

std::optional<ConfigValue> read(Reader reader, std::string_view text) {
    try {
        return reader(text, PATH_TEXT);
    } catch (const config::ConfigError&) {
        return std::nullopt;
    }
}

/// How many arrays and maps nest in one another (0 for a scalar), if no more than `limit`; a dotted key counts
/// once.
/// Recursion is bounded by `limit`, so a value built deeper than that cannot overflow the stack here either.
std::optional<std::size_t> depth_within(const ConfigValue& value, std::size_t limit) {
    if (value.kind() != ValueKind::Array && value.kind() != ValueKind::Map) return 0;
    if (limit == 0) return std::nullopt;
    std::size_t deepest = 0;
    auto visit = [&](const ConfigValue& item) {
        const std::optional<std::size_t> depth = depth_within(item, limit - 1);
        if (depth && *depth > deepest) deepest = *depth;
        return depth.has_value();
    };
    if (value.kind() == ValueKind::Array) {
        for (const ConfigValue& item : value.as_array()) {
            if (!visit(item)) return std::nullopt;
        }
    } else {
        for (const auto& [key, item] : value.as_map()) {
            if (!visit(item)) return std::nullopt;
        }
    }
    return deepest + 1;
}

/// Whether every text of the value, keys included, is UTF-8, and whether it holds a NaN or an infinity.
struct Contents {
    bool utf8 = true;
    bool non_finite = false;
};

void survey(const ConfigValue& value, Contents& contents) {
    switch (value.kind()) {
        case ValueKind::String: contents.utf8 = contents.utf8 && text::is_utf8(value.as_string()); break;
        case ValueKind::Float: contents.non_finite = contents.non_finite || !std::isfinite(value.as_float()); break;
        case ValueKind::Array:
            for (const ConfigValue& item : value.as_array()) survey(item, contents);
            break;
        case ValueKind::Map:
            for (const auto& [key, item] : value.as_map()) {
                contents.utf8 = contents.utf8 && text::is_utf8(key);
                survey(item, contents);
            }
            break;
        default: break;
    }
}

void check(Reader reader, std::string_view text, std::size_t depth_limit) {
    const std::optional<ConfigValue> value = read(reader, text);
    if (!value) return;
    require(depth_within(*value, depth_limit).has_value(), "an accepted document nests deeper than its bound");
    Contents contents;
    survey(*value, contents);
    require(contents.utf8, "an accepted document holds a text that is not UTF-8");
    if (contents.non_finite || !depth_within(*value, config::MAX_CONFIG_NESTING_DEPTH)) return;
    const std::string written = ConfigValue::to_json_value(*value).dump();
    const std::optional<ConfigValue> again = read(config::read_json_document, written);
    require(again.has_value(), "an accepted document written as JSON does not read back");
    require(*again == *value, "an accepted document written as JSON reads back to another value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    if (!text::is_utf8(text)) return 0;
    // The limits count the levels below the root, which is one more array or map.
    check(config::read_toml_document, text, 2 * config::MAX_CONFIG_NESTING_DEPTH + 1);
    check(config::read_json_document, text, config::MAX_CONFIG_NESTING_DEPTH + 1);
    check(config::read_yaml_document, text, config::MAX_CONFIG_NESTING_DEPTH + 1);
    return 0;
}
