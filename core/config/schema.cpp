/*
 * Gives the schema's enums their texts and supplies the default RPC map. It also hands the
 * resolved JSON to the generic record reader, which uses the field lists declared with each
 * struct.
 */
#include "core/config/schema.hpp"

#include "core/json/reader.hpp"

namespace velmo::config {

namespace {

template <typename Enum, std::size_t N>
std::string_view enum_text(Enum value, const std::array<std::string_view, N>& names) noexcept {
    // The enumerator's value is its index, so Devnet (2) gives "devnet". A value outside the table
    // gives an empty view.
    const auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : std::string_view();
}

}  // namespace

std::string_view to_text(VelmoCdkConfigurationSchemaCdkNetwork network) noexcept {
    return enum_text(network, NETWORK_NAMES);
}

std::string_view to_text(VelmoCdkConfigurationSchemaCdkDefaultBalanceUnit unit) noexcept {
    return enum_text(unit, BALANCE_UNIT_NAMES);
}

std::string_view to_text(VelmoCdkConfigurationSchemaCdkOutputFormat format) noexcept {
    return enum_text(format, OUTPUT_FORMAT_NAMES);
}

std::map<std::string, std::string> velmo_cdk_configuration_schema_cdk_rpc_urls() {
    // Built fresh for each default-constructed section.
    return {
        {"localnet", std::string(LOCALNET_RPC_URL)},
        {"devnet", std::string(DEVNET_RPC_URL)},
        {"testnet", std::string(DEVNET_RPC_URL)},
        {"mainnet", std::string(DEVNET_RPC_URL)},
    };
}

VelmoCdkConfigurationSchema read_configuration_schema(nlohmann::ordered_json json) {
    return json::from_json_value<VelmoCdkConfigurationSchema>(std::move(json));
}

}  // namespace velmo::config
