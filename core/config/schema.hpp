#pragma once
// The kit's configuration schema: the section "cdk" with its defaults, read from the resolved
// configuration as a JSON value.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmo::config {

/// The RPC endpoint of the local node, given by the embedded defaults.
inline constexpr std::string_view LOCALNET_RPC_URL = "http://127.0.0.1:4104";
/// The development network's endpoint (also the fallback for testnet and mainnet).
inline constexpr std::string_view DEVNET_RPC_URL = "http://devnet.velmo.network:4100";

enum class VelmoCdkConfigurationSchemaCdkNetwork : std::uint8_t { Mainnet, Testnet, Devnet, Localnet };
enum class VelmoCdkConfigurationSchemaCdkDefaultBalanceUnit : std::uint8_t { Vmo, Kelvin };
enum class VelmoCdkConfigurationSchemaCdkOutputFormat : std::uint8_t { Text, Json };

// The texts of each enumeration, in declaration order (the enumerator's value is its index).
inline constexpr std::array<std::string_view, 4> NETWORK_NAMES = {"mainnet", "testnet", "devnet", "localnet"};
inline constexpr std::array<std::string_view, 2> BALANCE_UNIT_NAMES = {"vmo", "kelvin"};
inline constexpr std::array<std::string_view, 2> OUTPUT_FORMAT_NAMES = {"text", "json"};

[[nodiscard]] std::string_view to_text(VelmoCdkConfigurationSchemaCdkNetwork network) noexcept;
[[nodiscard]] std::string_view to_text(VelmoCdkConfigurationSchemaCdkDefaultBalanceUnit unit) noexcept;
[[nodiscard]] std::string_view to_text(VelmoCdkConfigurationSchemaCdkOutputFormat format) noexcept;

/// The default map of `rpc_urls`: localnet on the loopback port 4104, the other three networks on
/// the development network's endpoint. Used only when the section "cdk" holds no `rpc_urls` at all.
[[nodiscard]] std::map<std::string, std::string> velmo_cdk_configuration_schema_cdk_rpc_urls();

struct VelmoCdkConfigurationSchemaCdkWalletDefaultsValue {
    std::uint64_t default_account_index = 0;

    friend bool operator==(const VelmoCdkConfigurationSchemaCdkWalletDefaultsValue&,
                           const VelmoCdkConfigurationSchemaCdkWalletDefaultsValue&) = default;
};

struct VelmoCdkConfigurationSchemaCdk {
    VelmoCdkConfigurationSchemaCdkDefaultBalanceUnit default_balance_unit =
        VelmoCdkConfigurationSchemaCdkDefaultBalanceUnit::Vmo;
    std::optional<std::string> default_wallet;
    VelmoCdkConfigurationSchemaCdkNetwork network = VelmoCdkConfigurationSchemaCdkNetwork::Localnet;
    VelmoCdkConfigurationSchemaCdkOutputFormat output_format = VelmoCdkConfigurationSchemaCdkOutputFormat::Text;
    std::map<std::string, std::string> rpc_urls = velmo_cdk_configuration_schema_cdk_rpc_urls();
    bool verbose_mode = false;
    std::map<std::string, VelmoCdkConfigurationSchemaCdkWalletDefaultsValue> wallet_defaults;

    friend bool operator==(const VelmoCdkConfigurationSchemaCdk&, const VelmoCdkConfigurationSchemaCdk&) = default;
};

struct VelmoCdkConfigurationSchema {
    std::optional<VelmoCdkConfigurationSchemaCdk> cdk;
};

/// Reads the schema from an object (by key) or an array (by position). No key is required:
/// absent ones take their defaults; unknown keys are skipped, except inside a `wallet_defaults`
/// entry. Throws json::ReadError with the reader's text (e.g. "unknown variant `staging`,
/// expected one of `mainnet`, `testnet`, `devnet`, `localnet`").
[[nodiscard]] VelmoCdkConfigurationSchema read_configuration_schema(const nlohmann::ordered_json& json);

}  // namespace velmo::config
