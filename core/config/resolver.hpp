#pragma once
// Ordering layers and merging them key by key into one flat map of dotted keys.
#include <string>
#include <vector>

#include "core/config/layers.hpp"

namespace velmo::config {

/// The top-level key whose boolean true in a layer hides every layer below it.
inline constexpr std::string_view FINAL_KEY = "final";

/// Copies `value` into `out` under `prefix`, or, for a Map, each entry under
/// prefix + "." + key (recursively). An empty Map yields nothing; arrays are leaves.
void flatten_value_recursive(const ConfigValue& value, const std::string& prefix, ConfigMap& out);

class ConfigResolver {
public:
    /// Sorts the layers by rank (their priority, else their position), stably; the last one wins.
    explicit ConfigResolver(std::vector<ConfigLayer> layers);

    /// Each dotted key with the value of the highest active layer that has it. A Map found
    /// first gives the key no entry. The order of the entries is not part of the contract.
    [[nodiscard]] ConfigMap resolve_all_values() const;

    [[nodiscard]] const std::vector<ConfigLayer>& layers() const noexcept { return m_layers; }

private:
    std::vector<ConfigLayer> m_layers;  // ascending precedence
};

}  // namespace velmo::config
