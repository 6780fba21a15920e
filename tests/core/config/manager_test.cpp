/*
 * Tests how ConfigManager and ConfigUtils choose the config directory, layer the embedded defaults
 * under the user's config.toml, resolve an RPC URL by network name, and load the result into
 * VelmoCdkConfigurationSchema. Each test builds a TempHome, which gives a home directory, a local
 * config directory and an XDG variable to set, plus helpers to write the user's file. url_or_error
 * turns any ConfigError into text, so successes and failures share one table. The cases pin the
 * schema's validation of keys the lookup does not use, the effect of a final flag, and that the
 * file is read again on each call.
 */
#include <gtest/gtest.h>

#include "core/config/config_error.hpp"
#include "core/config/manager.hpp"
#include "temp_home.hpp"

namespace velmo::config {
namespace {

using testing::TempHome;

// These are the localnet URL of the embedded defaults and the URL that the schema's own default
// map gives the remote networks when that map is used.
constexpr const char* LOCALNET = "http://127.0.0.1:4104";
constexpr const char* DEVNET = "http://devnet.velmo.network:4100";

// The URL, or the error's outermost message prefixed with "error: ". Without a name the section's `network`
// decides.
std::string url_or_error(std::optional<std::string_view> network) {
    // Each call reads the config again rather than reusing an earlier result, which
    // ReadsTheFileAfreshOnEveryCall depends on.
    try {
        if (network) {
            return lookup_rpc_url(*network);
        }
        const ConfigManager manager = ConfigUtils::create_default_manager();
        return ConfigUtils::get_rpc_url(manager.load(), std::nullopt);
    } catch (const ConfigError& error) {
        return std::string("error: ") + error.what();
    }
}

// Only the defaults layer is added, so the resolved flat keys show exactly what the embedded
// defaults hold. That is a localnet URL and values for network, unit, output format and verbose
// mode, but no default wallet. The layer's source is LayerSource::defaults().
TEST(EmbeddedDefaults, GiveTheLocalnetUrlAndTheSchemaDefaults) {
    LayeredConfigBuilder builder;
    builder.with_layer(ConfigManager::create_default_layer());
    const ConfigMap flat = std::move(builder).build().get_resolved_values();
    ASSERT_NE(flat.find("cdk.rpc_urls.localnet"), nullptr);
    EXPECT_EQ(flat.find("cdk.rpc_urls.localnet")->as_string(), LOCALNET);
    EXPECT_EQ(flat.find("cdk.network")->as_string(), "localnet");
    EXPECT_EQ(flat.find("cdk.default_balance_unit")->as_string(), "vmo");
    EXPECT_EQ(flat.find("cdk.output_format")->as_string(), "text");
    EXPECT_FALSE(flat.find("cdk.verbose_mode")->as_bool());
    EXPECT_EQ(flat.find("cdk.default_wallet"), nullptr);
    EXPECT_EQ(ConfigManager::create_default_layer().source, LayerSource::defaults());
}

// With neither directory present the local one is chosen, with only ~/.velmo present that one is,
// and the local one wins when both exist. Asking never creates a directory.
TEST(ConfigDirectory, PrefersTheLocalDirectory) {
    TempHome home;
    const auto local = home.local_dir();
    const auto in_home = home.home() / ".velmo";

    EXPECT_EQ(ConfigUtils::default_config_dir(), local) << "neither exists";
    EXPECT_FALSE(std::filesystem::exists(local)) << "nothing is created";

    std::filesystem::create_directories(in_home);
    EXPECT_EQ(ConfigUtils::default_config_dir(), in_home) << "only ~/.velmo exists";

    std::filesystem::create_directories(local);
    EXPECT_EQ(ConfigUtils::default_config_dir(), local) << "both exist";
}

TEST(ConfigDirectory, FollowsXdgConfigHome) {
    TempHome home;
    const auto xdg = home.root() / "xdg";
    // An absolute XDG_CONFIG_HOME gives its velmo subdirectory.
    home.xdg_variable().set(xdg.string());
    EXPECT_EQ(ConfigUtils::default_config_dir(), xdg / "velmo");

    // A relative or empty XDG_CONFIG_HOME is ignored, as the base directory rules require: ~/.config is used.
    home.xdg_variable().set("relative/dir");
    EXPECT_EQ(ConfigUtils::default_config_dir(), home.local_dir());
    home.xdg_variable().set("");
    EXPECT_EQ(ConfigUtils::default_config_dir(), home.local_dir());
    // Unsetting the variable falls back to the same local directory.
    home.xdg_variable().unset();
    EXPECT_EQ(ConfigUtils::default_config_dir(), home.local_dir());
}

// The manager's path is config.toml inside the XDG velmo directory, and the devnet URL written
// there is found.
TEST(ConfigDirectory, UserFileIsReadFromXdgConfigHome) {
    TempHome home;
    const auto xdg = home.root() / "xdg";
    home.xdg_variable().set(xdg.string());
    TempHome::write(xdg / "velmo" / "config.toml", "[cdk.rpc_urls]\ndevnet = \"http://from-xdg\"\n");
    EXPECT_EQ(url_or_error("devnet"), "http://from-xdg");
    EXPECT_EQ(ConfigUtils::create_default_manager().path(), xdg / "velmo" / "config.toml");
}

TEST(RpcUrl, ResolvesFromDefaultsAndTheUserFile) {
    struct Case {
        const char* name;
        std::optional<std::string> user_file;  // none: no config.toml
        const char* network;  // nullptr: no name given
        std::string expected;
    };
    const std::string devnet_file = "[cdk.rpc_urls]\ndevnet = \"http://my-devnet:1\"\n";
    // This sets final and a network but no rpc_urls. The user's layer then hides the defaults
    // layer, so the only URLs come from the schema's default map, which gives DEVNET for each
    // remote network and LOCALNET for localnet.
    const std::string final_with_network = "final = true\n[cdk]\nnetwork = \"testnet\"\n";
    // Network names match only with the same case, and a name with no URL fails with that name in
    // the message. User entries add or replace single URLs and keep the defaults' others. Every
    // key of the section is checked against the schema even when the lookup does not need it. A
    // text verbose_mode, an unknown wallet_defaults field, a negative account index or a non-text
    // network fails the whole load. A NaN account index reads as zero, and an empty wallet entry
    // passes.
    const Case cases[] = {
        {"no-file-localnet", std::nullopt, "localnet", LOCALNET},
        {"no-file-devnet", std::nullopt, "devnet", "error: No RPC URL configured for network: devnet"},
        {"no-file-testnet", std::nullopt, "testnet", "error: No RPC URL configured for network: testnet"},
        {"no-file-mainnet", std::nullopt, "mainnet", "error: No RPC URL configured for network: mainnet"},
        {"case-sensitive", std::nullopt, "LocalNet", "error: No RPC URL configured for network: LocalNet"},
        {"case-sensitive-user-name", "[cdk.rpc_urls]\ndevnet = \"http://d\"\n", "DevNet",
         "error: No RPC URL configured for network: DevNet"},
        {"empty-name", std::nullopt, "", "error: No RPC URL configured for network: "},
        {"user-devnet", devnet_file, "devnet", "http://my-devnet:1"},
        {"user-devnet-keeps-localnet", devnet_file, "localnet", LOCALNET},
        {"user-overrides-localnet", "[cdk.rpc_urls]\nlocalnet = \"http://127.0.0.1:9\"\n", "localnet",
         "http://127.0.0.1:9"},
        {"any-name", "[cdk.rpc_urls]\nstaging = \"http://staging\"\n", "staging", "http://staging"},
        {"network-setting-ignored-for-explicit-name", "[cdk]\nnetwork = \"devnet\"\n", "localnet", LOCALNET},
        {"final-default-map-localnet", final_with_network, "localnet", LOCALNET},
        {"final-default-map-devnet", final_with_network, "devnet", DEVNET},
        {"final-default-map-testnet", final_with_network, "testnet", DEVNET},
        {"final-default-map-mainnet", final_with_network, "mainnet", DEVNET},
        {"final-without-cdk", "final = true\n", "localnet", "error: CDK configuration section is missing"},
        {"final-with-empty-cdk", "final = true\n[cdk]\n", "localnet", "error: CDK configuration section is missing"},
        {"final-false-cuts-nothing", "final = false\n", "localnet", LOCALNET},
        {"unknown-network-value", "[cdk]\nnetwork = \"staging\"\n", "localnet",
         "error: Failed to deserialize configuration to schema type: unknown variant `staging`, expected one of "
         "`mainnet`, `testnet`, `devnet`, `localnet`"},
        {"unused-key-still-validated", "[cdk]\nverbose_mode = \"yes\"\n", "localnet",
         "error: Failed to deserialize configuration to schema type: invalid type: string \"yes\", expected a "
         "boolean"},
        {"wallet-defaults-unknown-field", "[cdk.wallet_defaults.main]\nindex = 1\n", "localnet",
         "error: Failed to deserialize configuration to schema type: unknown field `index`, expected "
         "`default_account_index`"},
        {"wallet-defaults-empty-entry", "[cdk.wallet_defaults.main]\n", "localnet", LOCALNET},
        {"nan-account-index-reads-as-zero", "[cdk.wallet_defaults.main]\ndefault_account_index = nan\n",
         "localnet", LOCALNET},
        {"network-not-a-text", "[cdk]\nnetwork = 5\n", "localnet",
         "error: Failed to deserialize configuration to schema type: invalid type: integer `5`, expected string or "
         "map"},
        {"rpc-url-not-a-text", "[cdk.rpc_urls]\ndevnet = 4100\n", "localnet",
         "error: Failed to deserialize configuration to schema type: invalid type: integer `4100`, expected a "
         "string"},
        {"negative-account-index", "[cdk.wallet_defaults.main]\ndefault_account_index = -1\n", "localnet",
         "error: Failed to deserialize configuration to schema type: invalid value: integer `-1`, expected u64"},
        {"other-top-level-keys-skipped", "name = \"x\"\n[tools]\nverbose = 1\n", "localnet", LOCALNET},
        {"rpc-urls-replaced-by-array", "[cdk]\nrpc_urls = [\"x\"]\n", "localnet",
         "error: Failed to deserialize configuration to schema type: invalid type: sequence, expected a map"},
        {"no-name-default-network", std::nullopt, nullptr, LOCALNET},
        {"no-name-devnet-without-url", "[cdk]\nnetwork = \"devnet\"\n", nullptr,
         "error: No RPC URL configured for network: devnet"},
        {"no-name-devnet-with-url", "[cdk]\nnetwork = \"devnet\"\n[cdk.rpc_urls]\ndevnet = \"http://d\"\n", nullptr,
         "http://d"},
        {"no-name-final-default-map", final_with_network, nullptr, DEVNET},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own TempHome, so no user file carries over from one case to the next.
        TempHome home;
        if (c.user_file) {
            home.write_user_config(*c.user_file);
        }
        // A null network pointer stands for no name, which sends url_or_error down the get_rpc_url
        // path.
        EXPECT_EQ(url_or_error(c.network != nullptr ? std::optional<std::string_view>(c.network) : std::nullopt),
                  c.expected);
    }
}

// A parse failure and a read failure of the user file both stop the lookup, and each message names
// that file's path.
TEST(RpcUrl, BrokenUserFileFailsWithItsPath) {
    TempHome home;
    home.write_user_config("[cdk\n");
    const auto path = home.local_dir() / "config.toml";
    EXPECT_EQ(url_or_error("localnet"), "error: Failed to parse TOML config file: " + path.string());

    // Bytes the reader refuses as text fail at the read step, before any parsing.
    home.write_user_config("a = \"\xc3\x28\"\n");
    EXPECT_EQ(url_or_error("localnet"), "error: Failed to read config file: " + path.string());
}

// With only ~/.velmo present, its config.toml is taken as the user file.
TEST(RpcUrl, UsesTheHomeFolderWhenOnlyItExists) {
    TempHome home;
    TempHome::write(home.home() / ".velmo" / "config.toml", "[cdk.rpc_urls]\ndevnet = \"http://home\"\n");
    EXPECT_EQ(url_or_error("devnet"), "http://home");
}

// The first lookup fails, and a file written afterwards in the same TempHome is seen by the next
// lookup.
TEST(RpcUrl, ReadsTheFileAfreshOnEveryCall) {
    TempHome home;
    EXPECT_EQ(url_or_error("devnet"), "error: No RPC URL configured for network: devnet");
    home.write_user_config("[cdk.rpc_urls]\ndevnet = \"http://later\"\n");
    EXPECT_EQ(url_or_error("devnet"), "http://later");
}

// load() fills each field of the cdk section from the user's file. The network, which the file
// does not set, comes from the defaults.
TEST(ConfigLoad, ReadsEveryKeyOfTheSection) {
    TempHome home;
    home.write_user_config(
        "[cdk]\ndefault_balance_unit = \"kelvin\"\ndefault_wallet = \"main\"\noutput_format = \"json\"\n"
        "verbose_mode = true\n[cdk.wallet_defaults.main]\ndefault_account_index = 4\n[cdk.wallet_defaults.empty]\n");
    const VelmoCdkConfigurationSchema schema = ConfigUtils::create_default_manager().load();
    ASSERT_TRUE(schema.cdk.has_value());
    const auto& cdk = *schema.cdk;
    EXPECT_EQ(cdk.default_balance_unit, VelmoCdkConfigurationSchemaCdkDefaultBalanceUnit::Kelvin);
    EXPECT_EQ(cdk.default_wallet, "main");
    EXPECT_EQ(cdk.network, VelmoCdkConfigurationSchemaCdkNetwork::Localnet);
    EXPECT_EQ(cdk.output_format, VelmoCdkConfigurationSchemaCdkOutputFormat::Json);
    EXPECT_TRUE(cdk.verbose_mode);
    // Only the defaults' localnet entry: the schema's default map is not used while the section has rpc_urls.
    EXPECT_EQ(cdk.rpc_urls, (std::map<std::string, std::string>{{"localnet", LOCALNET}}));
    // An empty table leaves no key in the resolution, so its entry does not exist.
    EXPECT_EQ(cdk.wallet_defaults,
              (std::map<std::string, VelmoCdkConfigurationSchemaCdkWalletDefaultsValue>{{"main", {4}}}));
}

// The chain holds the outer message, which is the reader's text after a prefix, and then that text
// alone as its cause.
TEST(ConfigLoadError, KeepsTheReaderTextAsCause) {
    TempHome home;
    home.write_user_config("[cdk]\nnetwork = 5\n");
    try {
        (void)ConfigUtils::create_default_manager().load();
        FAIL() << "expected an error";
    } catch (const ConfigError& error) {
        const std::string reader = "invalid type: integer `5`, expected string or map";
        EXPECT_EQ(error.chain(),
                  (std::vector<std::string>{"Failed to deserialize configuration to schema type: " + reader, reader}));
    }
}

}  // namespace
}  // namespace velmo::config
