/*
 * Tests how layers are ranked and merged. LayeredConfigBuilder and ConfigResolver take
 * ConfigLayers, flatten each one into dotted keys, and resolve each key from the highest-ranked
 * layer that holds it, with a top-level final of true cutting off the layers below. layer() builds
 * a layer from JSON text with an optional priority. resolved() checks the flat result, and
 * rebuilt() nests it again with from_flat_map. The tests also pin ConfigLayer::get_value's lookup
 * order and how flatten_value_recursive treats empty maps.
 */
#include <gtest/gtest.h>

#include "core/config/builder.hpp"

namespace velmo::config {
namespace {

using Json = nlohmann::ordered_json;

// A layer whose values are the entries of a JSON object, in order.
ConfigLayer layer(const char* json, std::optional<std::int32_t> priority = std::nullopt) {
    ConfigLayer out;
    // from_json_value of an object gives a map value, and as_map copies its entries into the layer
    // in JSON order.
    out.values = ConfigValue::from_json_value(Json::parse(json)).as_map();
    out.priority = priority;
    return out;
}

// The resolved flat map as a JSON object with sorted keys, so that its unspecified order does not matter.
std::string resolved(std::vector<ConfigLayer> layers) {
    LayeredConfigBuilder builder;
    for (auto& l : layers) {
        builder.with_layer(std::move(l));
    }
    const ConfigMap flat = std::move(builder).build().get_resolved_values();
    nlohmann::json sorted = nlohmann::json::object();
    for (const auto& [key, value] : flat) {
        // Each value goes through a dump and a reparse, because ordered_json and the sorted
        // nlohmann::json are different types.
        sorted[key] = nlohmann::json::parse(ConfigValue::to_json_value(value).dump());
    }
    return sorted.dump();
}

std::string rebuilt(std::vector<ConfigLayer> layers) {
    // The resolver is built straight from the layers, without the builder.
    const ConfigMap flat = ConfigResolver(std::move(layers)).resolve_all_values();
    return ConfigValue::to_json_value(ConfigValue::from_flat_map(flat)).dump();
}

TEST(ConfigResolver, ResolvesEachKeyFromTheHighestLayer) {
    struct Case {
        const char* name;
        std::vector<ConfigLayer> layers;  // in the order added
        const char* expected;
    };
    // A layer without a priority ranks by its position (0, 1, ...), and a given priority competes
    // with those positions: priority 5 beats position 1 but loses to position 6, and a tie goes to
    // the layer added later. Only a top-level boolean true in final cuts lower layers. A text, a
    // number or a nested final cuts nothing. A higher map at a key removes a lower scalar there,
    // and an empty map then leaves no key at all. A higher scalar leaves a lower layer's deeper
    // keys in place, so both a and a.b survive.
    const Case cases[] = {
        {"added-last-wins", {layer(R"({"a": 1})"), layer(R"({"a": 2})")}, R"({"a":2})"},
        {"priority-5-beats-position-1", {layer(R"({"a": 1})", 5), layer(R"({"a": 2})")}, R"({"a":1})"},
        {"equal-ranks-keep-list-order", {layer(R"({"a": 1})", 1), layer(R"({"a": 2})")}, R"({"a":2})"},
        {"priority-5-below-position-6",
         {layer(R"({"a": 0})"), layer("{}"), layer("{}"), layer("{}"), layer("{}"), layer("{}"),
          layer(R"({"a": 6})"), layer(R"({"a": 5})", 5)},
         R"({"a":6})"},
        {"nested-keys-merge", {layer(R"({"s": {"x": 1, "y": 1}})"), layer(R"({"s": {"y": 2}})")},
         R"({"s.x":1,"s.y":2})"},
        {"final-hides-lower-layers", {layer(R"({"low": 1, "a": 1})"), layer(R"({"final": true, "a": 2})")},
         R"({"a":2,"final":true})"},
        {"higher-final-decides-the-cut",
         {layer(R"({"x": 0})"), layer(R"({"final": true, "y": 1})"), layer(R"({"final": true, "z": 2})")},
         R"({"final":true,"z":2})"},
        {"final-text-cuts-nothing", {layer(R"({"low": 1})"), layer(R"({"final": "true"})")},
         R"({"final":"true","low":1})"},
        {"final-one-cuts-nothing", {layer(R"({"low": 1})"), layer(R"({"final": 1})")}, R"({"final":1,"low":1})"},
        {"nested-final-cuts-nothing", {layer(R"({"low": 1})"), layer(R"({"s": {"final": true}})")},
         R"({"low":1,"s.final":true})"},
        {"empty-table-hides-lower-scalar", {layer(R"({"a": 5})"), layer(R"({"a": {}})")}, "{}"},
        {"higher-scalar-and-lower-nested", {layer(R"({"a": {"b": 2}})"), layer(R"({"a": 1})")},
         R"({"a":1,"a.b":2})"},
        {"higher-nested-and-lower-scalar", {layer(R"({"a": 1})"), layer(R"({"a": {"b": 2}})")}, R"({"a.b":2})"},
        {"dotted-top-level-key", {layer(R"({"x.y": 1})")}, R"({"x.y":1})"},
        {"array-replaced-whole", {layer(R"({"a": [1, 2, 3]})"), layer(R"({"a": [9]})")}, R"({"a":[9]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolved(c.layers), c.expected);
    }
}

TEST(ConfigResolver, RebuildsResolvedValues) {
    struct Case {
        const char* name;
        std::vector<ConfigLayer> layers;
        const char* expected;
    };
    // from_flat_map settles the a / a.b conflict that the resolver leaves by keeping the scalar. A
    // top-level key with a dot is split into a nested table.
    const Case cases[] = {
        {"shorter-key-prevails", {layer(R"({"a": {"b": 2}})"), layer(R"({"a": 1})")}, R"({"a":1})"},
        {"nested-over-scalar", {layer(R"({"a": 1})"), layer(R"({"a": {"b": 2}})")}, R"({"a":{"b":2}})"},
        {"dotted-key-is-a-table", {layer(R"({"x.y": 1})")}, R"({"x":{"y":1}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rebuilt(c.layers), c.expected);
    }
}

TEST(ConfigLayer, GetValueFindsWholeKeysThenDottedPaths) {
    // get_value first tries the whole key as stored, then walks the dot-separated segments through
    // maps. A missing segment or a step through a non-map gives nullptr, and an empty first
    // segment matches the key "".
    const ConfigLayer l = layer(R"({"a.b": 1, "a": {"b": 2, "c": {"d": 3}}, "n": 4, "": {"e": 5}})");
    struct Case {
        const char* name;
        const char* key;
        std::optional<ConfigValue> expected;
    };
    const Case cases[] = {
        {"whole-key-first", "a.b", ConfigValue::integer(1)},
        {"dotted-path", "a.c.d", ConfigValue::integer(3)},
        {"missing-segment", "a.x", std::nullopt},
        {"through-non-map", "n.x", std::nullopt},
        {"single-missing-segment", "zz", std::nullopt},
        {"empty-first-segment", ".e", ConfigValue::integer(5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigValue* found = l.get_value(c.key);
        ASSERT_EQ(found != nullptr, c.expected.has_value());
        if (found != nullptr) {
            EXPECT_EQ(*found, *c.expected);
        }
    }
}

TEST(FlattenValueRecursive, YieldsLeavesUnderDottedKeys) {
    ConfigMap out;
    // Leaves are scalars, nulls and whole arrays. An empty map yields no key, so "root.a.e" is
    // absent.
    flatten_value_recursive(ConfigValue::from_json_value(Json::parse(R"({"a": {"b": [1], "e": {}}, "c": null})")),
                            "root", out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : out) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"root.a.b", "root.c"}));
}

}  // namespace
}  // namespace velmo::config
