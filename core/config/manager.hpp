#pragma once
// The kit's configuration: embedded defaults under the user's `config.toml`, read into the schema,
// and the RPC URL of each network. Every call reads the user's file afresh; nothing is cached.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "core/config/builder.hpp"
#include "core/config/schema.hpp"

namespace velmo::config {

/// The embedded default document (TOML).
extern const std::string_view EMBEDDED_DEFAULTS_TOML;
/// The name of the kit's folder inside the per-user configuration directory.
inline constexpr std::string_view CONFIG_DIR_NAME = "velmo";
/// The fallback folder inside the home directory.
inline constexpr std::string_view HOME_CONFIG_DIR_NAME = ".velmo";
inline constexpr std::string_view CONFIG_FILE_NAME = "config.toml";

/// The networks the kit knows by name, in the order they are listed to users.
inline constexpr std::array<std::string_view, 4> AVAILABLE_NETWORKS = {"localnet", "devnet", "testnet", "mainnet"};

/// The layered configuration shared behind a reader-writer lock.
struct SharedLayeredConfig {
    LayeredConfig config;
    mutable std::shared_mutex lock;

    explicit SharedLayeredConfig(LayeredConfig layered) : config(std::move(layered)) {}
};

class ConfigManager {
public:
    ConfigManager(std::filesystem::path path, std::shared_ptr<SharedLayeredConfig> layered_config)
        : m_path(std::move(path)), m_layered_config(std::move(layered_config)) {}

    /// The embedded defaults as a layer of source kind 0 without priority.
    /// Throws ConfigError messages::EMBEDDED_DEFAULTS_PARSE_FAILED or EMBEDDED_DEFAULTS_NOT_TABLE.
    [[nodiscard]] static ConfigLayer create_default_layer();

    /// Resolves the layers and reads the schema.
    /// Throws ConfigError messages::SCHEMA_READ_FAILED (the reader's text inside).
    [[nodiscard]] VelmoCdkConfigurationSchema load() const;

    /// The user's configuration file, whether or not it exists.
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return m_path; }

private:
    std::filesystem::path m_path;
    std::shared_ptr<SharedLayeredConfig> m_layered_config;
};

struct ConfigUtils {
    /// The per-user configuration directory joined with "velmo" ($XDG_CONFIG_HOME, else ~/.config),
    /// unless only ~/.velmo exists. Reads the environment at call time; creates nothing.
    /// Throws ConfigError messages::NO_CONFIG_DIR or NO_HOME_DIR.
    [[nodiscard]] static std::filesystem::path default_config_dir();

    /// Defaults layer plus the user's `config.toml` (optional, read now).
    /// Throws ConfigError from the directory rule, the defaults, or the file layer.
    [[nodiscard]] static ConfigManager create_default_manager();

    /// The URL of `network`, or of the section's `network` when none is given; names are exact.
    /// Throws ConfigError messages::CDK_SECTION_MISSING or NO_RPC_URL.
    [[nodiscard]] static std::string get_rpc_url(const VelmoCdkConfigurationSchema& schema,
                                                 std::optional<std::string_view> network);
};

/// One whole URL query: create the manager, load, look the name up. Throws ConfigError; callers
/// show its outermost message (`what()`) alone.
[[nodiscard]] std::string lookup_rpc_url(std::string_view network);

}  // namespace velmo::config
