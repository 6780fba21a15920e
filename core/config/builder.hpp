#pragma once
// Assembling layers into a layered configuration.
#include <vector>

#include "core/config/resolver.hpp"

namespace velmo::config {

/// A resolver over fixed layers; never changed once built, so any number of readers may resolve it.
class LayeredConfig {
public:
    explicit LayeredConfig(ConfigResolver resolver) : m_resolver(std::move(resolver)) {}

    /// Resolves the layers afresh on every call.
    [[nodiscard]] ConfigMap get_resolved_values() const { return m_resolver.resolve_all_values(); }

private:
    ConfigResolver m_resolver;
};

class LayeredConfigBuilder {
public:
    /// Appends a layer; without priorities the layer added last wins.
    LayeredConfigBuilder& with_layer(ConfigLayer layer) {
        m_layers.push_back(std::move(layer));
        return *this;
    }

    [[nodiscard]] LayeredConfig build() && { return LayeredConfig(ConfigResolver(std::move(m_layers))); }

private:
    std::vector<ConfigLayer> m_layers;
};

}  // namespace velmo::config
