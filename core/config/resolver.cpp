/*
 * Orders layers by rank and merges them into one map of dotted keys. The constructor fixes the
 * order once. resolve_all_values first cuts off layers below a "final" one, then gathers keys from
 * the remaining layers and takes each key's value from the highest layer that has it.
 */
#include "core/config/resolver.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace velmo::config {

void flatten_value_recursive(const ConfigValue& value, const std::string& prefix, ConfigMap& out) {
    if (!value.is_map()) {
        out.insert(prefix, value);
        return;
    }
    for (const auto& [key, item] : value.as_map()) {
        flatten_value_recursive(item, prefix + "." + key, out);
    }
}

ConfigResolver::ConfigResolver(std::vector<ConfigLayer> layers) {
    struct Ranked {
        std::int32_t rank;
        ConfigLayer layer;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(layers.size());
    for (std::size_t position = 0; position < layers.size(); ++position) {
        // Example: the ranks below are 0 for A (position 0), 0 for B (priority 0) and 2 for C
        // (position 2). The stable sort keeps A before B, so B overrides A and C overrides both.
        const auto rank = layers[position].priority.value_or(static_cast<std::int32_t>(position));
        ranked.push_back({rank, std::move(layers[position])});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    m_layers.reserve(ranked.size());
    for (auto& entry : ranked) {
        m_layers.push_back(std::move(entry.layer));
    }
}

ConfigMap ConfigResolver::resolve_all_values() const {
    // Active layers: from the highest one holding "final" = true upwards; all when none does.
    std::size_t lowest_active = 0;
    // The scan goes downward to find the highest cutting layer. A false or non-boolean "final"
    // does not cut.
    for (std::size_t i = m_layers.size(); i-- > 0;) {
        const ConfigValue* cut = m_layers[i].get_value(FINAL_KEY);
        if (cut != nullptr && cut->kind() == ValueKind::Bool && cut->as_bool()) {
            lowest_active = i;
            break;
        }
    }

    std::vector<std::string> keys;
    std::unordered_set<std::string> seen;
    const auto add_key = [&](const std::string& key) {
        if (seen.insert(key).second) {
            keys.push_back(key);
        }
    };
    // Keys are gathered from the highest layer first, each only once. A map value adds its own key
    // and every dotted leaf path beneath it.
    for (std::size_t i = m_layers.size(); i-- > lowest_active;) {
        for (const auto& [key, value] : m_layers[i].values) {
            add_key(key);
            if (value.is_map()) {
                ConfigMap flat;
                flatten_value_recursive(value, key, flat);
                for (const auto& [flat_key, flat_value] : flat) {
                    add_key(flat_key);
                }
            }
        }
    }

    ConfigMap resolved;
    for (const auto& key : keys) {
        for (std::size_t i = m_layers.size(); i-- > lowest_active;) {
            const ConfigValue* found = m_layers[i].get_value(key);
            if (found == nullptr) {
                continue;
            }
            // The first layer holding the key decides. A map there stops the search without an
            // entry, so a lower scalar under that key is never used.
            if (!found->is_map()) {
                resolved.insert(key, *found);
            }
            break;
        }
    }
    return resolved;
}

}  // namespace velmo::config
