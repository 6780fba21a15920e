#pragma once
// The configuration value model: seven kinds, a map that keeps insertion order, and the
// conversions from and to the JSON and TOML value trees.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>
#include <toml++/toml.h>

#include "core/json/reader.hpp"
#include "core/panic.hpp"

namespace velmo::config {

class ConfigValue;

/// Text keys to values, unique, in insertion order. Inserting a present key replaces its
/// value in place. Lookups go through a hash index, so a file with many keys stays linear.
class ConfigMap {
public:
    using Entry = std::pair<std::string, ConfigValue>;

    ConfigMap() = default;
    ConfigMap(const ConfigMap& other);
    ConfigMap(ConfigMap&& other) noexcept;
    ConfigMap& operator=(const ConfigMap& other);
    ConfigMap& operator=(ConfigMap&& other) noexcept;
    ~ConfigMap();

    /// Stores `value` under `key`; a present key keeps its position.
    void insert(std::string key, ConfigValue value);
    [[nodiscard]] const ConfigValue* find(std::string_view key) const;
    [[nodiscard]] ConfigValue* find(std::string_view key);
    [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Defined below ConfigValue: their bodies need the entry type complete, and ConfigValue is not yet.
    [[nodiscard]] std::size_t size() const noexcept;
    [[nodiscard]] bool empty() const noexcept;
    [[nodiscard]] std::vector<Entry>::const_iterator begin() const noexcept;
    [[nodiscard]] std::vector<Entry>::const_iterator end() const noexcept;

    /// Same entries in the same order.
    friend bool operator==(const ConfigMap& a, const ConfigMap& b);

private:
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
};

using ConfigArray = std::vector<ConfigValue>;

enum class ValueKind : std::uint8_t { Null, Bool, Integer, Float, String, Array, Map };

class ConfigValue {
public:
    ConfigValue() = default;  // Null
    static ConfigValue null() { return ConfigValue(); }
    static ConfigValue boolean(bool value) { return ConfigValue(Storage(std::in_place_index<1>, value)); }
    static ConfigValue integer(std::int64_t value) { return ConfigValue(Storage(std::in_place_index<2>, value)); }
    static ConfigValue floating(double value) { return ConfigValue(Storage(std::in_place_index<3>, value)); }
    static ConfigValue string(std::string value) {
        return ConfigValue(Storage(std::in_place_index<4>, std::move(value)));
    }
    static ConfigValue array(ConfigArray value) {
        return ConfigValue(Storage(std::in_place_index<5>, std::move(value)));
    }
    static ConfigValue map(ConfigMap value) { return ConfigValue(Storage(std::in_place_index<6>, std::move(value))); }

    [[nodiscard]] ValueKind kind() const noexcept { return static_cast<ValueKind>(m_storage.index()); }
    [[nodiscard]] bool is_map() const noexcept { return kind() == ValueKind::Map; }

    // Accessors; each requires the matching kind (a mismatch is a broken invariant).
    [[nodiscard]] bool as_bool() const;
    [[nodiscard]] std::int64_t as_integer() const;
    [[nodiscard]] double as_float() const;
    [[nodiscard]] const std::string& as_string() const;
    [[nodiscard]] const ConfigArray& as_array() const;
    [[nodiscard]] const ConfigMap& as_map() const;
    [[nodiscard]] ConfigMap& as_map();

    /// JSON rule: integers that fit signed 64 bits stay integers, every other number is a float;
    /// objects keep document order.
    static ConfigValue from_json_value(nlohmann::ordered_json value);
    /// The JSON rule over a value of either source of the JSON reader (a parsed tree, or text read straight,
    /// where a repeated key keeps its first position and its last value). Consumes the node's texts.
    template <class Node>
    static ConfigValue from_json_node(Node node);
    /// Writing JSON: NaN and the infinities become the integer 0. Linear in the size of the value.
    static nlohmann::ordered_json to_json_value(const ConfigValue& value);
    /// TOML rule: dates and times become their TOML text; tables keep the reader's (ascending) order.
    static ConfigValue from_toml_value(const toml::node& node);
    /// Rebuilds nested maps from dotted keys; always a Map.
    static ConfigValue from_flat_map(const ConfigMap& flat);
    /// Stores `value` under the dotted `key` inside `map`. A store beneath a value that is not a
    /// Map is dropped, so a shorter key prevails over longer keys beneath it.
    static void set_nested_path(ConfigMap& map, std::string_view key, ConfigValue value);

    friend bool operator==(const ConfigValue& a, const ConfigValue& b) { return a.m_storage == b.m_storage; }

private:
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, ConfigArray, ConfigMap>;
    explicit ConfigValue(Storage storage) : m_storage(std::move(storage)) {}

    Storage m_storage;
};

inline std::size_t ConfigMap::size() const noexcept { return m_entries.size(); }
inline bool ConfigMap::empty() const noexcept { return m_entries.empty(); }
inline std::vector<ConfigMap::Entry>::const_iterator ConfigMap::begin() const noexcept { return m_entries.begin(); }
inline std::vector<ConfigMap::Entry>::const_iterator ConfigMap::end() const noexcept { return m_entries.end(); }

template <class Node>
ConfigValue ConfigValue::from_json_node(Node node) {
    switch (node.kind()) {
        case json::ValueKind::Null:
            return null();
        case json::ValueKind::Boolean:
            return boolean(node.boolean());
        case json::ValueKind::Unsigned: {
            const std::uint64_t value = node.unsigned_number();
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return integer(static_cast<std::int64_t>(value));
            }
            return floating(static_cast<double>(value));
        }
        case json::ValueKind::Negative:
            return integer(node.negative_number());
        case json::ValueKind::Float:
            return floating(node.float_number());
        case json::ValueKind::String:
            return string(node.take_string());
        case json::ValueKind::Array: {
            ConfigArray items;
            items.reserve(node.size());  // the elements are already parsed, so the count is real
            for (std::size_t i = 0; i < node.size(); ++i) {
                items.push_back(from_json_node(node.element(i)));
            }
            return array(std::move(items));
        }
        case json::ValueKind::Object: {
            ConfigMap entries;
            for (std::size_t i = 0; i < node.size(); ++i) {
                entries.insert(std::string(node.key(i)), from_json_node(node.member(i)));
            }
            return map(std::move(entries));
        }
    }
    throw Panic("JSON value of a kind no configuration reader produces");
}

}  // namespace velmo::config

namespace velmo::json {

/// Configuration values read and written by the JSON reader and writer, from a tree or straight from text.
template <>
struct Codec<config::ConfigValue> {
    template <class Node>
    static config::ConfigValue read(Node node) {
        return config::ConfigValue::from_json_node(node);
    }
    template <class Sink>
    static void write(const config::ConfigValue& value, Sink& sink) {
        write_value(config::ConfigValue::to_json_value(value), sink);
    }
};

}  // namespace velmo::json
