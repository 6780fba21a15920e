/*
 * Builds the kit's configuration from the embedded TOML defaults and the user's optional
 * config.toml, then reads the resolved result into the schema. create_default_manager finds the
 * directory from the environment or the password database, builds both layers and shares them
 * behind one lock. load resolves them and converts the result to JSON for the schema reader.
 * get_rpc_url and lookup_rpc_url turn a network name into its URL at the end of that path.
 */
#include "core/config/manager.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/config/config_error.hpp"
#include "core/config/messages.hpp"
#include "core/json/read_error.hpp"
#include "core/text/fill.hpp"

namespace velmo::config {

// Parsed again on every call to create_default_manager. Only localnet gets a URL here, and the
// wallet example stays commented out, so [cdk.wallet_defaults] is an empty table that resolves to
// no key.
const std::string_view EMBEDDED_DEFAULTS_TOML = R"toml(# Velmo CDK default configuration
# This file holds the base default values of the Velmo CDK.

# General settings
[cdk]
network = "localnet"
default_balance_unit = "vmo"
verbose_mode = false
output_format = "text"
# default_wallet is unset by default

# RPC endpoint of each network
[cdk.rpc_urls]
localnet = "http://127.0.0.1:4104"

# Per-wallet defaults
[cdk.wallet_defaults]
# [cdk.wallet_defaults.my_wallet]
# default_account_index = 0
)toml";

namespace {

constexpr std::size_t PASSWD_BUFFER_BYTES = 16 * 1024;
constexpr std::string_view XDG_CONFIG_HOME = "XDG_CONFIG_HOME";
constexpr std::string_view HOME = "HOME";
constexpr std::string_view USER_CONFIG_DIR_NAME = ".config";

// A variable set to an empty text counts as unset, so HOME="" falls back to the password database
// and XDG_CONFIG_HOME="" falls back to ~/.config.
std::optional<std::string> environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// $HOME when set and not empty, else the password database's entry for this user.
std::optional<std::filesystem::path> home_dir() {
    if (auto home = environment(HOME)) {
        return std::filesystem::path(*home);
    }
    // getpwuid_r writes into caller-owned storage. A nonzero result, no entry or an empty home
    // field all give no directory.
    std::vector<char> buffer(PASSWD_BUFFER_BYTES);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || *found->pw_dir == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(found->pw_dir);
}

// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::optional<std::filesystem::path> user_config_dir() {
    if (auto configured = environment(XDG_CONFIG_HOME)) {
        std::filesystem::path path(*configured);
        // A relative XDG_CONFIG_HOME is ignored as if unset, and the home directory decides.
        if (path.is_absolute()) {
            return path;
        }
    }
    if (auto home = home_dir()) {
        return *home / USER_CONFIG_DIR_NAME;
    }
    return std::nullopt;
}

bool path_exists(const std::filesystem::path& path) {
    std::error_code error;
    // An error from status, such as a denied permission, counts as absent instead of throwing.
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status);
}

}  // namespace

ConfigLayer ConfigManager::create_default_layer() {
    toml::table table;
    try {
        table = toml::parse(EMBEDDED_DEFAULTS_TOML);
    } catch (const toml::parse_error& error) {
        // The parser's error is streamed into the message; such a throw means the embedded text
        // itself is malformed.
        std::ostringstream detail;
        detail << error;
        throw ConfigError(text::fill(messages::EMBEDDED_DEFAULTS_PARSE_FAILED, {detail.str()}));
    }
    ConfigValue root = ConfigValue::from_toml_value(table);
    if (!root.is_map()) {
        throw ConfigError(std::string(messages::EMBEDDED_DEFAULTS_NOT_TABLE));
    }
    InMemoryLayer layer(LayerSource::defaults());
    layer.with_config_values(root.as_map());
    return std::move(layer).into_layer();
}

VelmoCdkConfigurationSchema ConfigManager::load() const {
    // Only readers ever take the lock, and a std::shared_mutex cannot be poisoned, so taking it cannot fail.
    std::shared_lock guard(m_layered_config->lock);
    // The lock stays held from resolution through the schema read. The resolved values are keyed
    // by dotted paths such as cdk.network, and are made into one nested value before the JSON
    // conversion.
    const ConfigValue nested = ConfigValue::from_flat_map(m_layered_config->config.get_resolved_values());
    nlohmann::ordered_json json = ConfigValue::to_json_value(nested);
    try {
        return read_configuration_schema(std::move(json));
    } catch (const json::ReadError& error) {
        // The reader's text appears in the outer message and also in a second ConfigError passed
        // along with it.
        throw ConfigError(text::fill(messages::SCHEMA_READ_FAILED, {error.text()}), ConfigError(error.text()));
    }
}

// Example: with XDG_CONFIG_HOME unset and HOME=/h, local is /h/.config/velmo and in_home is
// /h/.velmo. /h/.velmo is chosen only when it exists and /h/.config/velmo does not. The home
// directory is needed even when XDG_CONFIG_HOME is absolute, so its absence throws either way.
std::filesystem::path ConfigUtils::default_config_dir() {
    const auto config_dir = user_config_dir();
    if (!config_dir) {
        throw ConfigError(std::string(messages::NO_CONFIG_DIR));
    }
    const auto home = home_dir();
    if (!home) {
        throw ConfigError(std::string(messages::NO_HOME_DIR));
    }
    std::filesystem::path local = *config_dir / CONFIG_DIR_NAME;
    std::filesystem::path in_home = *home / HOME_CONFIG_DIR_NAME;
    if (path_exists(in_home) && !path_exists(local)) {
        return in_home;
    }
    return local;
}

ConfigManager ConfigUtils::create_default_manager() {
    // Nothing is created here: when the directory or file is missing, the non-required file layer
    // comes back empty.
    std::filesystem::path path = default_config_dir() / CONFIG_FILE_NAME;
    ConfigLayer defaults = ConfigManager::create_default_layer();
    // Optional: a missing file is an empty layer; the extension selects TOML.
    FileLayer file(path);
    file.with_source(LayerSource::user_file(path)).with_required(false);
    ConfigLayer user_file = std::move(file).build();
    LayeredConfigBuilder builder;
    // The defaults go in before the user file, and neither carries a priority.
    builder.with_layer(std::move(defaults)).with_layer(std::move(user_file));
    auto shared = std::make_shared<SharedLayeredConfig>(std::move(builder).build());
    return ConfigManager(std::move(path), std::move(shared));
}

std::string ConfigUtils::get_rpc_url(const VelmoCdkConfigurationSchema& schema,
                                     std::optional<std::string_view> network) {
    if (!schema.cdk) {
        throw ConfigError(std::string(messages::CDK_SECTION_MISSING));
    }
    // An explicit network wins over the schema's, whose enum becomes its text (Localnet gives
    // "localnet"). The lookup is exact, so "Devnet" finds nothing.
    const std::string name(network ? *network : to_text(schema.cdk->network));
    const auto found = schema.cdk->rpc_urls.find(name);
    if (found == schema.cdk->rpc_urls.end()) {
        throw ConfigError(text::fill(messages::NO_RPC_URL, {name}));
    }
    return found->second;
}

std::string lookup_rpc_url(std::string_view network) {
    // Builds a fresh manager on each call, rereading the environment and the user's file.
    const ConfigManager manager = ConfigUtils::create_default_manager();
    return ConfigUtils::get_rpc_url(manager.load(), network);
}

}  // namespace velmo::config
