#pragma once
// The configuration value model: seven kinds, a map that keeps insertion order, and the
// conversions from and to the JSON and TOML value trees.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>
#include <toml++/toml.h>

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
    [[nodiscard]] std::size_t size() const noexcept { return m_entries.size(); }
    [[nodiscard]] bool empty() const noexcept { return m_entries.empty(); }

    [[nodiscard]] std::vector<Entry>::const_iterator begin() const noexcept { return m_entries.begin(); }
    [[nodiscard]] std::vector<Entry>::const_iterator end() const noexcept { return m_entries.end(); }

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
    static ConfigValue from_json_value(const nlohmann::ordered_json& json);
    /// Writing JSON: NaN and the infinities become the integer 0.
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

}  // namespace velmo::config
