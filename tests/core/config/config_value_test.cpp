/*
 * Checks ConfigValue's conversions to and from JSON, TOML and flat maps, and ConfigMap's ordering.
 * Each table-driven test builds values with the static constructors (integer, floating, string,
 * array, map) and compares them with operator== or with the dumped JSON text, so the writer's
 * exact output is pinned as a string. The rules held here are that integers above the int64 range
 * become floats, key order comes from the source document, non-finite floats are written as 0,
 * TOML dates and times become strings, and a flat map's dotted keys nest back into maps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/config/config_value.hpp"

namespace velmo::config {
namespace {

using Json = nlohmann::ordered_json;

// Inserts in list order, so a later duplicate key replaces the earlier value but keeps the earlier
// position, as the next test shows.
ConfigMap map_of(std::initializer_list<std::pair<std::string, ConfigValue>> entries) {
    ConfigMap out;
    for (const auto& [key, value] : entries) {
        out.insert(key, value);
    }
    return out;
}

TEST(ConfigMap, KeepsInsertionOrderAndReplacesInPlace) {
    ConfigMap map;
    map.insert("b", ConfigValue::integer(1));
    map.insert("a", ConfigValue::integer(2));
    // Re-inserting "b" does not move it to the end: "b" stays ahead of "a" and only its value
    // changes to 3.
    map.insert("b", ConfigValue::integer(3));
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(*map.find("b"), ConfigValue::integer(3));
}

TEST(ConfigValueFromJson, FollowsTheJsonRule) {
    struct Case {
        const char* name;
        const char* text;
        ConfigValue expected;
    };
    // Integers are kept as integers up to 9223372036854775807. One more, or any larger u64, is
    // stored as a float. A literal with a fraction part is a float even when its value is whole
    // (1.0).
    const Case cases[] = {
        {"null", "null", ConfigValue::null()},
        {"bool", "true", ConfigValue::boolean(true)},
        {"negative-stays-integer", "-5", ConfigValue::integer(-5)},
        {"max-i64-integer", "9223372036854775807", ConfigValue::integer(std::numeric_limits<std::int64_t>::max())},
        {"above-i64-is-float", "9223372036854775808", ConfigValue::floating(9223372036854775808.0)},
        {"max-u64-is-float", "18446744073709551615", ConfigValue::floating(18446744073709551615.0)},
        {"fraction-is-float", "1.0", ConfigValue::floating(1.0)},
        {"string", "\"x\"", ConfigValue::string("x")},
        {"array-in-order", "[2, \"a\"]", ConfigValue::array({ConfigValue::integer(2), ConfigValue::string("a")})},
        {"object-in-document-order", R"({"z": 1, "a": 2})",
         ConfigValue::map(map_of({{"z", ConfigValue::integer(1)}, {"a", ConfigValue::integer(2)}}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ordered_json is parsed so that object keys reach from_json_value in document order,
        // which the object case checks with z before a.
        EXPECT_EQ(ConfigValue::from_json_value(Json::parse(c.text)), c.expected);
    }
}

TEST(ConfigValueToJson, WritesNonFiniteFloatsAsZero) {
    struct Case {
        const char* name;
        ConfigValue input;
        const char* expected;
    };
    // JSON has no NaN or infinity, so to_json_value writes each of them as 0. Finite floats,
    // integers and map order keep their text.
    const Case cases[] = {
        {"nan", ConfigValue::floating(std::nan("")), "0"},
        {"inf", ConfigValue::floating(std::numeric_limits<double>::infinity()), "0"},
        {"minus-inf", ConfigValue::floating(-std::numeric_limits<double>::infinity()), "0"},
        {"finite", ConfigValue::floating(1.5), "1.5"},
        {"negative-integer", ConfigValue::integer(-7), "-7"},
        {"map-keeps-order",
         ConfigValue::map(map_of({{"z", ConfigValue::null()},
                                  {"a", ConfigValue::array({ConfigValue::boolean(false)})}})),
         R"({"z":null,"a":[false]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // dump() with no indent gives compact text, so the expected strings carry no spaces.
        EXPECT_EQ(ConfigValue::to_json_value(c.input).dump(), c.expected);
    }
}

TEST(ConfigValueFromToml, FollowsTheTomlRule) {
    const auto table = toml::parse(R"(
        zeta = "text"
        alpha = 7
        when = 1979-05-27T07:32:00Z
        day = 1979-05-27
        ratio = nan
        big = inf
        list = [1, 2.5]
        [nested]
        on = true
    )");
    // Dates and times are not kept as a kind of their own: both come back as their TOML text.
    const ConfigValue root = ConfigValue::from_toml_value(table);
    std::vector<std::string> keys;
    for (const auto& [key, value] : root.as_map()) {
        keys.push_back(key);
    }
    // The TOML reader yields entries in ascending key order.
    EXPECT_EQ(keys, (std::vector<std::string>{"alpha", "big", "day", "list", "nested", "ratio", "when", "zeta"}));
    const ConfigMap& map = root.as_map();
    EXPECT_EQ(*map.find("zeta"), ConfigValue::string("text"));
    EXPECT_EQ(*map.find("alpha"), ConfigValue::integer(7));
    EXPECT_EQ(*map.find("when"), ConfigValue::string("1979-05-27T07:32:00Z"));
    EXPECT_EQ(*map.find("day"), ConfigValue::string("1979-05-27"));
    // isnan is used rather than EXPECT_EQ, since a NaN compares unequal to every value, itself
    // included.
    EXPECT_TRUE(std::isnan(map.find("ratio")->as_float()));
    EXPECT_EQ(*map.find("list"), ConfigValue::array({ConfigValue::integer(1), ConfigValue::floating(2.5)}));
    EXPECT_EQ(*map.find("nested"), ConfigValue::map(map_of({{"on", ConfigValue::boolean(true)}})));
    // NaN and infinity survive reading and become 0 when written as JSON.
    const Json json = ConfigValue::to_json_value(root);
    EXPECT_EQ(json["ratio"].dump(), "0");
    EXPECT_EQ(json["big"].dump(), "0");
}

TEST(ConfigValueFromFlatMap, RebuildsNestedMaps) {
    struct Case {
        const char* name;
        ConfigMap flat;
        const char* expected;
    };
    // In whichever order "a" and "a.b" arrive, the scalar at "a" wins over the nested entry. An
    // empty segment between two dots becomes a map under the key "", and an empty flat map gives
    // an empty object.
    const Case cases[] = {
        {"dotted-keys-nest", map_of({{"a.b", ConfigValue::integer(1)}, {"a.c", ConfigValue::integer(2)}}),
         R"({"a":{"b":1,"c":2}})"},
        {"shorter-key-first-prevails", map_of({{"a", ConfigValue::integer(1)}, {"a.b", ConfigValue::integer(2)}}),
         R"({"a":1})"},
        {"shorter-key-last-prevails", map_of({{"a.b", ConfigValue::integer(2)}, {"a", ConfigValue::integer(1)}}),
         R"({"a":1})"},
        {"empty-segments-kept", map_of({{"a..b", ConfigValue::integer(1)}}), R"({"a":{"":{"b":1}}})"},
        {"empty-flat-map", ConfigMap{}, "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConfigValue::to_json_value(ConfigValue::from_flat_map(c.flat)).dump(), c.expected);
    }
}

}  // namespace
}  // namespace velmo::config
