#pragma once
// The kit's configuration schema: the section "cdk" with its defaults, read from the resolved
// configuration as a JSON value.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"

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

// The reader finds these by argument-dependent lookup.
constexpr std::array<std::string_view, 4> json_enum_texts(VelmoCdkConfigurationSchemaCdkNetwork) {
    return NETWORK_NAMES;
}
constexpr std::array<std::string_view, 2> json_enum_texts(VelmoCdkConfigurationSchemaCdkDefaultBalanceUnit) {
    return BALANCE_UNIT_NAMES;
}
constexpr std::array<std::string_view, 2> json_enum_texts(VelmoCdkConfigurationSchemaCdkOutputFormat) {
    return OUTPUT_FORMAT_NAMES;
}

[[nodiscard]] std::string_view to_text(VelmoCdkConfigurationSchemaCdkNetwork network) noexcept;
[[nodiscard]] std::string_view to_text(VelmoCdkConfigurationSchemaCdkDefaultBalanceUnit unit) noexcept;
[[nodiscard]] std::string_view to_text(VelmoCdkConfigurationSchemaCdkOutputFormat format) noexcept;

/// The default map of `rpc_urls`: localnet on the loopback port 4104, the other three networks on
/// the development network's endpoint. Used only when the section "cdk" holds no `rpc_urls` at all.
[[nodiscard]] std::map<std::string, std::string> velmo_cdk_configuration_schema_cdk_rpc_urls();

// No key of the schema is required: every member is defaulted, so an absent key, or a missing element at the end
// of the array form, keeps the value below. Null is accepted only by the optional members (`cdk`,
// `default_wallet`); keys outside the schema are skipped, except in a `wallet_defaults` entry.

struct VelmoCdkConfigurationSchemaCdkWalletDefaultsValue {
    std::uint64_t default_account_index = 0;

    static constexpr std::string_view kName = "VelmoCdkConfigurationSchemaCdkWalletDefaultsValue";
    static constexpr bool kDenyUnknownFields = true;
    static constexpr auto fields() {
        using S = VelmoCdkConfigurationSchemaCdkWalletDefaultsValue;
        return std::tuple{json::defaulted("default_account_index", &S::default_account_index)};
    }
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

    static constexpr std::string_view kName = "VelmoCdkConfigurationSchemaCdk";
    static constexpr auto fields() {
        using S = VelmoCdkConfigurationSchemaCdk;
        return std::tuple{json::defaulted("default_balance_unit", &S::default_balance_unit),
                          json::defaulted("default_wallet", &S::default_wallet),
                          json::defaulted("network", &S::network),
                          json::defaulted("output_format", &S::output_format),
                          json::defaulted("rpc_urls", &S::rpc_urls),
                          json::defaulted("verbose_mode", &S::verbose_mode),
                          json::defaulted("wallet_defaults", &S::wallet_defaults)};
    }
    friend bool operator==(const VelmoCdkConfigurationSchemaCdk&, const VelmoCdkConfigurationSchemaCdk&) = default;
};

struct VelmoCdkConfigurationSchema {
    std::optional<VelmoCdkConfigurationSchemaCdk> cdk;

    static constexpr std::string_view kName = "VelmoCdkConfigurationSchema";
    static constexpr auto fields() { return std::tuple{json::defaulted("cdk", &VelmoCdkConfigurationSchema::cdk)}; }
};

/// Reads the schema from an object (by key) or an array (by position), by the record rules of core/json.
/// Throws json::ReadError with the reader's text (e.g. "unknown variant `staging`, expected one of `mainnet`,
/// `testnet`, `devnet`, `localnet`").
[[nodiscard]] VelmoCdkConfigurationSchema read_configuration_schema(nlohmann::ordered_json json);

}  // namespace velmo::config
