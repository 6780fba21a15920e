/*
 * Implements the configuration value model: the insertion-ordered ConfigMap, the kind-checked
 * accessors of ConfigValue, and its conversions to and from JSON trees, TOML trees and flat dotted
 * keys. ConfigMap keeps its entries in a vector and maps each key to that entry's vector position,
 * so both must stay in step; insert only appends or overwrites and never erases. The accessors
 * throw Panic on a kind mismatch. from_flat_map feeds each dotted key to set_nested_path, which
 * creates the intermediate maps as it walks down.
 */
#include "core/config/config_value.hpp"

#include <cmath>
#include <limits>
#include <sstream>

#include "core/panic.hpp"

namespace velmo::config {

namespace {

constexpr char KEY_SEPARATOR = '.';

// Returns the alternative of type T held in `storage`, or throws Panic naming `kind` when the
// variant holds another one; the generic parameter lets it take the private variant type without
// naming it.
template <typename T>
const T& expect_kind(const auto& storage, const char* kind) {
    const T* value = std::get_if<T>(&storage);
    if (value == nullptr) {
        throw Panic(std::string("configuration value is not ") + kind);
    }
    return *value;
}

// The text form that the TOML reader gives a date, time or date-time.
template <typename T>
std::string toml_text(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

// ---- ConfigMap ----

ConfigMap::ConfigMap(const ConfigMap& other) = default;
// The defaulted members copy or move the vector and the index together; the index holds positions,
// not pointers, so a copy's index is valid for the copy's own vector.
ConfigMap::ConfigMap(ConfigMap&& other) noexcept = default;
ConfigMap& ConfigMap::operator=(const ConfigMap& other) = default;
ConfigMap& ConfigMap::operator=(ConfigMap&& other) noexcept = default;
ConfigMap::~ConfigMap() = default;

// Example: inserting "a", then "b", then "a" again leaves the entries [a, b], with a's new value
// at position 0 and an index of a→0, b→1.
void ConfigMap::insert(std::string key, ConfigValue value) {
    if (auto found = m_index.find(key); found != m_index.end()) {
        m_entries[found->second].second = std::move(value);
        return;
    }
    // The new position is the current size, taken before emplace_back; the key is copied into the
    // index here, before it is moved into the entry.
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(std::move(key), std::move(value));
}

const ConfigValue* ConfigMap::find(std::string_view key) const {
    // The index is a plain std::unordered_map<std::string, …>, so each lookup first builds a
    // std::string from the view.
    auto found = m_index.find(std::string(key));
    return found == m_index.end() ? nullptr : &m_entries[found->second].second;
}

ConfigValue* ConfigMap::find(std::string_view key) {
    auto found = m_index.find(std::string(key));
    return found == m_index.end() ? nullptr : &m_entries[found->second].second;
}

// Only the entry vectors are compared, so the same pairs in a different order are unequal; the
// index is derived from the vector and is not compared.
bool operator==(const ConfigMap& a, const ConfigMap& b) { return a.m_entries == b.m_entries; }

// ---- ConfigValue accessors ----

bool ConfigValue::as_bool() const { return expect_kind<bool>(m_storage, "a boolean"); }
std::int64_t ConfigValue::as_integer() const { return expect_kind<std::int64_t>(m_storage, "an integer"); }
double ConfigValue::as_float() const { return expect_kind<double>(m_storage, "a float"); }
const std::string& ConfigValue::as_string() const { return expect_kind<std::string>(m_storage, "a string"); }
const ConfigArray& ConfigValue::as_array() const { return expect_kind<ConfigArray>(m_storage, "an array"); }
const ConfigMap& ConfigValue::as_map() const { return expect_kind<ConfigMap>(m_storage, "a map"); }
// The mutable overload repeats the check because expect_kind returns only a const reference.
ConfigMap& ConfigValue::as_map() {
    auto* value = std::get_if<ConfigMap>(&m_storage);
    if (value == nullptr) {
        throw Panic("configuration value is not a map");
    }
    return *value;
}

// ---- conversions ----

ConfigValue ConfigValue::from_json_value(nlohmann::ordered_json value) {
    return json::from_json_value<ConfigValue>(std::move(value));
}

nlohmann::ordered_json ConfigValue::to_json_value(const ConfigValue& value) {
    switch (value.kind()) {
        case ValueKind::Null:
            return nullptr;
        case ValueKind::Bool:
            return value.as_bool();
        case ValueKind::Integer:
            return value.as_integer();
        case ValueKind::Float: {
            const double number = value.as_float();
            // JSON has no NaN or infinity; these are written as the integer 0.
            if (!std::isfinite(number)) {
                return std::int64_t{0};
            }
            return number;
        }
        case ValueKind::String:
            return value.as_string();
        case ValueKind::Array: {
            // The elements go straight into the underlying array_t through get_ref, so one reserve
            // covers them all.
            auto out = nlohmann::ordered_json::array();
            auto& items = out.get_ref<nlohmann::ordered_json::array_t&>();
            items.reserve(value.as_array().size());
            for (const auto& item : value.as_array()) {
                items.push_back(to_json_value(item));
            }
            return out;
        }
        case ValueKind::Map: {
            auto out = nlohmann::ordered_json::object();
            auto& members = out.get_ref<nlohmann::ordered_json::object_t&>();
            members.reserve(value.as_map().size());
            // The keys of a map are unique, so each entry is appended: the object's own insertion would search
            // all the keys before it, which makes a large file quadratic.
            for (const auto& [key, item] : value.as_map()) {
                members.emplace_back(key, to_json_value(item));
            }
            return out;
        }
    }
    // Reached only when the kind matches none of the seven enumerators.
    throw Panic("configuration value of an unknown kind");
}

// Dates, times and date-times all become String values, so they read back as text and not as a
// kind of their own.
ConfigValue ConfigValue::from_toml_value(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string:
            return string(std::string(node.as_string()->get()));
        case toml::node_type::integer:
            return integer(node.as_integer()->get());
        case toml::node_type::floating_point:
            return floating(node.as_floating_point()->get());
        case toml::node_type::boolean:
            return boolean(node.as_boolean()->get());
        case toml::node_type::date:
            return string(toml_text(node.as_date()->get()));
        case toml::node_type::time:
            return string(toml_text(node.as_time()->get()));
        case toml::node_type::date_time:
            return string(toml_text(node.as_date_time()->get()));
        case toml::node_type::array: {
            ConfigArray items;
            const auto& source = *node.as_array();
            items.reserve(source.size());
            for (const auto& item : source) {
                items.push_back(from_toml_value(item));
            }
            return array(std::move(items));
        }
        case toml::node_type::table: {
            ConfigMap entries;
            // Keys within a TOML table are unique, so each insert here appends a new entry.
            for (const auto& [key, item] : *node.as_table()) {
                entries.insert(std::string(key.str()), from_toml_value(item));
            }
            return map(std::move(entries));
        }
        // A node of type none has no value to convert, so it falls through to the Panic below.
        case toml::node_type::none:
            break;
    }
    throw Panic("TOML node of no type");
}

// Example: flat {"a.b": 1, "a.c": 2, "d": 3} becomes {a: {b: 1, c: 2}, d: 3}; each top-level
// segment keeps the position where it first appears.
ConfigValue ConfigValue::from_flat_map(const ConfigMap& flat) {
    ConfigMap root;
    for (const auto& [key, value] : flat) {
        set_nested_path(root, key, value);
    }
    return map(std::move(root));
}

void ConfigValue::set_nested_path(ConfigMap& map, std::string_view key, ConfigValue value) {
    // Walks down segment by segment instead of recursing: the depth follows the key's dots.
    ConfigMap* current = &map;
    for (;;) {
        const auto dot = key.find(KEY_SEPARATOR);
        if (dot == std::string_view::npos) {
            current->insert(std::string(key), std::move(value));
            return;
        }
        const auto head = key.substr(0, dot);
        ConfigValue* child = current->find(head);
        if (child == nullptr) {
            // The child is looked up again after the insert, because the insert may grow the entry
            // vector and move the entries.
            current->insert(std::string(head), ConfigValue::map({}));
            child = current->find(head);
        }
        if (!child->is_map()) {
            return;
        }
        // This pointer stays valid, because later steps insert only into this child's map or
        // deeper, never into the map that holds it.
        current = &child->as_map();
        key = key.substr(dot + 1);
    }
}

}  // namespace velmo::config
