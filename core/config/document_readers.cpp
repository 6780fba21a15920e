#include "core/config/document_readers.hpp"

#include <algorithm>
#include <sstream>

#include "core/config/config_error.hpp"
#include "core/config/messages.hpp"
#include "core/json/fill.hpp"
#include "core/json/messages.hpp"
#include "core/json/strict_parser.hpp"

namespace velmo::config {

bool nesting_within_limit(const ConfigValue& value, std::size_t depth) {
    if (depth > MAX_CONFIG_NESTING_DEPTH) {
        return false;
    }
    switch (value.kind()) {
        case ValueKind::Array:
            for (const auto& item : value.as_array()) {
                if (!nesting_within_limit(item, depth + 1)) {
                    return false;
                }
            }
            return true;
        case ValueKind::Map:
            for (const auto& [key, item] : value.as_map()) {
                // The rebuild turns every segment of a dotted key into one more level.
                const auto segments = static_cast<std::size_t>(std::count(key.begin(), key.end(), '.')) + 1;
                if (!nesting_within_limit(item, depth + segments)) {
                    return false;
                }
            }
            return true;
        default:
            return true;
    }
}

ConfigValue read_toml_document(std::string_view text, const std::string& path_text) {
    if (!toml_nesting_within_limit(text)) {
        throw ConfigError::with_cause(json::fill(messages::PARSE_TOML_FAILED, {path_text}),
                                      std::string(json::messages::RECURSION_LIMIT));
    }
    toml::table table;
    try {
        table = toml::parse(text, path_text);
    } catch (const toml::parse_error& error) {
        std::ostringstream cause;
        cause << error;
        throw ConfigError::with_cause(json::fill(messages::PARSE_TOML_FAILED, {path_text}), cause.str());
    }
    return ConfigValue::from_toml_value(table);
}

// Exactly one value (trailing text is an error); a repeated key keeps its first position and its
// last value; nesting bounded by the strict reader.
ConfigValue read_json_document(std::string_view text, const std::string& path_text) {
    try {
        // Straight from the text: the reader keeps every key in order, and the map drops repeats in one pass.
        return json::from_json_text<ConfigValue>(text);
    } catch (const json::ReadError& error) {
        throw ConfigError::with_cause(json::fill(messages::PARSE_JSON_FAILED, {path_text}), error.text());
    }
}

}  // namespace velmo::config
