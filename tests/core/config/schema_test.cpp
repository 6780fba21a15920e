/*
 * Checks how read_configuration_schema turns a parsed JSON value into the configuration schema.
 * Absent or null parts take their defaults. The cdk section, and the root itself, can be an object
 * keyed by field name or an array read by position. A value that does not fit its field ends the
 * read with a json::ReadError, whose text is compared word for word. The tests parse with
 * ordered_json so keys keep their document order, which decides which failure is reported when
 * several fields are wrong.
 */
#include <gtest/gtest.h>

#include "core/config/schema.hpp"
#include "core/json/read_error.hpp"

namespace velmo::config {
namespace {

using Json = nlohmann::ordered_json;
using Network = VelmoCdkConfigurationSchemaCdkNetwork;
using Unit = VelmoCdkConfigurationSchemaCdkDefaultBalanceUnit;
using Format = VelmoCdkConfigurationSchemaCdkOutputFormat;

// An empty cdk object still yields a section with every field at its default, and the unrelated
// root key "other" is skipped rather than refused.
TEST(ConfigurationSchema, AbsentKeysTakeTheirDefaults) {
    const auto schema = read_configuration_schema(Json::parse(R"({"cdk": {}, "other": [1]})"));
    ASSERT_TRUE(schema.cdk.has_value());
    const auto& cdk = *schema.cdk;
    EXPECT_EQ(cdk.default_balance_unit, Unit::Vmo);
    EXPECT_EQ(cdk.default_wallet, std::nullopt);
    EXPECT_EQ(cdk.network, Network::Localnet);
    EXPECT_EQ(cdk.output_format, Format::Text);
    EXPECT_FALSE(cdk.verbose_mode);
    EXPECT_TRUE(cdk.wallet_defaults.empty());
    // The default map has one entry for each of the four networks. The second check ties the
    // field's default to the function that supplies it, so changing one without the other fails
    // here.
    const std::map<std::string, std::string> urls = {
        {"localnet", "http://127.0.0.1:4104"},
        {"devnet", "http://devnet.velmo.network:4100"},
        {"testnet", "http://devnet.velmo.network:4100"},
        {"mainnet", "http://devnet.velmo.network:4100"},
    };
    EXPECT_EQ(cdk.rpc_urls, urls);
    EXPECT_EQ(velmo_cdk_configuration_schema_cdk_rpc_urls(), urls);
}

// Both texts must read to the same section. The positional array lists the fields in the order
// default_balance_unit, default_wallet, network, output_format, rpc_urls, verbose_mode,
// wallet_defaults, which is the order the keyed form names them.
TEST(ConfigurationSchema, ReadsEveryKeyByNameAndByPosition) {
    // The network is given as a single-key map whose value is null, which the reader accepts as
    // well as the bare variant name. The extra key "unknown" is skipped. Wallet "v" gives its one
    // field by position, and 18446744073709551615 is 2^64 - 1, the largest u64, which must come
    // back exactly.
    const char* keyed = R"({"cdk": {"default_balance_unit": "kelvin", "default_wallet": "main",
        "network": {"devnet": null}, "output_format": "json", "rpc_urls": {"staging": "http://s"},
        "verbose_mode": true, "wallet_defaults": {"w": {"default_account_index": 3}, "v": [18446744073709551615]},
        "unknown": {"anything": [null]}}})";
    const char* positional = R"({"cdk": ["kelvin", "main", {"devnet": null}, "json", {"staging": "http://s"}, true,
        {"w": {"default_account_index": 3}, "v": [18446744073709551615]}]})";
    // SCOPED_TRACE prints which of the two texts was being read when an expectation fails.
    for (const char* text : {keyed, positional}) {
        SCOPED_TRACE(text);
        const auto schema = read_configuration_schema(Json::parse(text));
        ASSERT_TRUE(schema.cdk.has_value());
        const auto& cdk = *schema.cdk;
        EXPECT_EQ(cdk.default_balance_unit, Unit::Kelvin);
        EXPECT_EQ(cdk.default_wallet, "main");
        EXPECT_EQ(cdk.network, Network::Devnet);
        EXPECT_EQ(cdk.output_format, Format::Json);
        // A given rpc_urls replaces the default map as a whole instead of merging into it, so only
        // "staging" remains.
        EXPECT_EQ(cdk.rpc_urls, (std::map<std::string, std::string>{{"staging", "http://s"}}));
        EXPECT_TRUE(cdk.verbose_mode);
        EXPECT_EQ(cdk.wallet_defaults.at("w").default_account_index, 3U);
        EXPECT_EQ(cdk.wallet_defaults.at("v").default_account_index, 18446744073709551615ULL);
    }
}

// A null or missing cdk leaves the section absent. An array root is read by position: "[]" has no
// first element, so cdk stays absent, while a one-element array fills cdk from that element. An
// array shorter than the field list, such as ["vmo"], leaves the remaining fields at their
// defaults, and a null default_wallet is taken as no wallet.
TEST(ConfigurationSchema, NullSectionAndShortArraysAreAbsent) {
    struct Case {
        const char* name;
        const char* json;
        bool has_cdk;
    };
    const Case cases[] = {
        {"null-cdk", R"({"cdk": null})", false},
        {"no-cdk", R"({"other": 1})", false},
        {"root-empty-array", "[]", false},
        {"root-array", R"([{"network": "devnet"}])", true},
        {"cdk-short-array", R"({"cdk": ["vmo"]})", true},
        {"null-default-wallet", R"({"cdk": {"default_wallet": null}})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_configuration_schema(Json::parse(c.json)).cdk.has_value(), c.has_cdk);
    }
}

TEST(ConfigurationSchema, RefusesValuesThatDoNotFit) {
    struct Case {
        const char* name;
        const char* json;
        const char* expected;
    };
    // Enum fields accept a variant name or a map with a single key, so null is refused as
    // "expected string or map". An array longer than its field list fails with its length.
    // 18446744073709551616 is one past the u64 maximum, so the JSON parser already holds it as a
    // floating-point number, and the message reports it as one. In the last case verbose_mode is
    // met first in the text, so its error wins over the bad network.
    const Case cases[] = {
        {"unknown-network", R"({"cdk": {"network": "staging"}})",
         "unknown variant `staging`, expected one of `mainnet`, `testnet`, `devnet`, `localnet`"},
        {"unknown-unit", R"({"cdk": {"default_balance_unit": "VMO"}})",
         "unknown variant `VMO`, expected `vmo` or `kelvin`"},
        {"unknown-format", R"({"cdk": {"output_format": "yaml"}})",
         "unknown variant `yaml`, expected `text` or `json`"},
        {"network-null", R"({"cdk": {"network": null}})", "invalid type: null, expected string or map"},
        {"network-number", R"({"cdk": {"network": 1}})", "invalid type: integer `1`, expected string or map"},
        {"network-empty-map", R"({"cdk": {"network": {}}})", "invalid value: map, expected map with a single key"},
        {"network-two-keys", R"({"cdk": {"network": {"devnet": null, "testnet": null}}})",
         "invalid value: map, expected map with a single key"},
        {"network-map-value", R"({"cdk": {"network": {"devnet": 1}}})", "invalid type: integer `1`, expected unit"},
        {"verbose-text", R"({"cdk": {"verbose_mode": "yes"}})", "invalid type: string \"yes\", expected a boolean"},
        {"verbose-null", R"({"cdk": {"verbose_mode": null}})", "invalid type: null, expected a boolean"},
        {"wallet-number", R"({"cdk": {"default_wallet": 5}})", "invalid type: integer `5`, expected a string"},
        {"rpc-urls-array", R"({"cdk": {"rpc_urls": ["x"]}})", "invalid type: sequence, expected a map"},
        {"rpc-urls-null", R"({"cdk": {"rpc_urls": null}})", "invalid type: null, expected a map"},
        {"rpc-url-number", R"({"cdk": {"rpc_urls": {"devnet": 4100}}})",
         "invalid type: integer `4100`, expected a string"},
        {"wallet-defaults-null", R"({"cdk": {"wallet_defaults": null}})", "invalid type: null, expected a map"},
        {"wallet-defaults-unknown-field", R"({"cdk": {"wallet_defaults": {"w": {"index": 1}}}})",
         "unknown field `index`, expected `default_account_index`"},
        {"wallet-defaults-entry-text", R"({"cdk": {"wallet_defaults": {"w": "x"}}})",
         "invalid type: string \"x\", expected struct VelmoCdkConfigurationSchemaCdkWalletDefaultsValue"},
        {"account-index-negative", R"({"cdk": {"wallet_defaults": {"w": {"default_account_index": -1}}}})",
         "invalid value: integer `-1`, expected u64"},
        {"account-index-float", R"({"cdk": {"wallet_defaults": {"w": {"default_account_index": 1.0}}}})",
         "invalid type: floating point `1.0`, expected u64"},
        {"account-index-too-many", R"({"cdk": {"wallet_defaults": {"w": [1, 2]}}})",
         "invalid length 2, expected fewer elements in array"},
        {"cdk-text", R"({"cdk": "x"})", "invalid type: string \"x\", expected struct VelmoCdkConfigurationSchemaCdk"},
        {"cdk-too-many", R"({"cdk": ["vmo", null, "localnet", "text", {}, false, {}, 1]})",
         "invalid length 8, expected fewer elements in array"},
        {"root-text", R"("x")", "invalid type: string \"x\", expected struct VelmoCdkConfigurationSchema"},
        {"root-null", "null", "invalid type: null, expected struct VelmoCdkConfigurationSchema"},
        {"root-too-many", R"([null, 1])", "invalid length 2, expected fewer elements in array"},
        {"unit-null", R"({"cdk": {"default_balance_unit": null}})", "invalid type: null, expected string or map"},
        {"format-null", R"({"cdk": {"output_format": null}})", "invalid type: null, expected string or map"},
        {"account-index-null", R"({"cdk": {"wallet_defaults": {"w": {"default_account_index": null}}}})",
         "invalid type: null, expected u64"},
        {"account-index-beyond-u64",
         R"({"cdk": {"wallet_defaults": {"w": {"default_account_index": 18446744073709551616}}}})",
         "invalid type: floating point `18446744073709552000.0`, expected u64"},
        {"unknown-field-after-a-valid-one",
         R"({"cdk": {"wallet_defaults": {"w": {"default_account_index": 1, "x": 2}}}})",
         "unknown field `x`, expected `default_account_index`"},
        {"first-failure-in-key-order", R"({"cdk": {"verbose_mode": 1, "network": "staging"}})",
         "invalid type: integer `1`, expected a boolean"},
    };
    // A read that returns instead of throwing counts as a failure. Any exception other than
    // json::ReadError escapes the catch and fails the test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)read_configuration_schema(Json::parse(c.json));
            ADD_FAILURE() << "expected an error";
        } catch (const json::ReadError& error) {
            EXPECT_EQ(error.text(), c.expected);
        }
    }
}

}  // namespace
}  // namespace velmo::config
