#pragma once
// Parsing one configuration document per format into a ConfigValue.
// Each reader throws ConfigError whose message names `path_text` and whose cause is the parser's text.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/config/config_value.hpp"
#include "core/json/strict_parser.hpp"

namespace velmo::config {

/// Deepest nesting a configuration document may have, counting maps, arrays and the segments of
/// dotted keys: deeper input would make the recursive readers and the rebuild overflow the stack.
inline constexpr std::size_t MAX_CONFIG_NESTING_DEPTH = json::MAX_NESTING_DEPTH;
/// Most values a YAML document may expand to through aliases (a small file can otherwise name
/// exponentially many copies of one node).
inline constexpr std::size_t MAX_YAML_VALUES = 1'000'000;

/// Whether `value`, found at `depth`, nests no deeper than MAX_CONFIG_NESTING_DEPTH; each map entry
/// counts as many levels as its key has dot-separated segments.
[[nodiscard]] bool nesting_within_limit(const ConfigValue& value, std::size_t depth = 0);

/// Whether no value of the TOML text nests deeper than MAX_CONFIG_NESTING_DEPTH, counting as
/// nesting_within_limit does, found without building anything; malformed text is counted as far as it goes.
/// A text that passes nests at most twice as deep, however it is built (see toml_nesting.cpp).
[[nodiscard]] bool toml_nesting_within_limit(std::string_view text);

/// The nesting is checked (toml_nesting_within_limit) before the TOML reader, which recurses, sees the text.
[[nodiscard]] ConfigValue read_toml_document(std::string_view text, const std::string& path_text);
[[nodiscard]] ConfigValue read_json_document(std::string_view text, const std::string& path_text);
/// A mapping key that cannot become a JSON object key fails with the JSON writer's text alone. Text that is not
/// UTF-8 is refused (cause io::NOT_UTF8); every text of the value is UTF-8.
[[nodiscard]] ConfigValue read_yaml_document(std::string_view text, const std::string& path_text);

}  // namespace velmo::config
