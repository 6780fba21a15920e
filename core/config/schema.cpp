#include "core/config/schema.hpp"

#include <functional>
#include <span>
#include <vector>

#include "core/json/describe.hpp"
#include "core/json/messages.hpp"
#include "core/json/read_error.hpp"

namespace velmo::config {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view ROOT_RECORD = "struct VelmoCdkConfigurationSchema";
constexpr std::string_view CDK_RECORD = "struct VelmoCdkConfigurationSchemaCdk";
constexpr std::string_view WALLET_DEFAULTS_RECORD = "struct VelmoCdkConfigurationSchemaCdkWalletDefaultsValue";
constexpr std::string_view EXPECTED_MAP = "a map";
constexpr std::string_view EXPECTED_U64 = "u64";

constexpr std::string_view CDK_KEY = "cdk";
constexpr std::string_view DEFAULT_ACCOUNT_INDEX_KEY = "default_account_index";
constexpr std::array<std::string_view, 1> WALLET_DEFAULTS_KEYS = {DEFAULT_ACCOUNT_INDEX_KEY};
// The section's keys in declaration order, which is also the order of its array form.
constexpr std::array<std::string_view, 7> CDK_KEYS = {
    "default_balance_unit", "default_wallet", "network", "output_format",
    "rpc_urls",             "verbose_mode",   "wallet_defaults",
};

using json::ReadError;

[[noreturn]] void fail_type(const Json& value, std::string_view expected) {
    throw ReadError::invalid_type(json::describe(value), expected);
}

std::string read_string(const Json& json) {
    if (!json.is_string()) {
        fail_type(json, json::messages::EXPECT_STRING);
    }
    return json.get<std::string>();
}

bool read_bool(const Json& json) {
    if (!json.is_boolean()) {
        fail_type(json, json::messages::EXPECT_BOOLEAN);
    }
    return json.get<bool>();
}

std::uint64_t read_u64(const Json& json) {
    if (json.is_number_unsigned()) {
        return json.get<std::uint64_t>();
    }
    if (json.is_number_integer()) {
        const auto value = json.get<std::int64_t>();
        if (value < 0) {
            throw ReadError::invalid_value(json::describe(json), EXPECTED_U64);
        }
        return static_cast<std::uint64_t>(value);
    }
    fail_type(json, EXPECTED_U64);
}

// A unit enumeration: a string naming a value, or an object with that name as its one key and null.
template <typename Enum, std::size_t N>
Enum read_enum(const Json& json, const std::array<std::string_view, N>& names) {
    const auto select = [&](std::string_view name) {
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == name) {
                return static_cast<Enum>(i);
            }
        }
        throw ReadError::unknown_variant(name, names);
    };
    if (json.is_string()) {
        return select(json.get_ref<const std::string&>());
    }
    if (json.is_object()) {
        if (json.size() != 1) {
            throw ReadError::invalid_value(json::messages::DESCRIBE_MAP, json::messages::EXPECT_SINGLE_KEY_MAP);
        }
        const auto entry = json.items().begin();
        const Enum value = select(entry.key());
        if (!entry.value().is_null()) {
            fail_type(entry.value(), json::messages::EXPECT_UNIT);
        }
        return value;
    }
    fail_type(json, json::messages::EXPECT_STRING_OR_MAP);
}

template <typename Value>
std::map<std::string, Value> read_map(const Json& json, const std::function<Value(const Json&)>& read_value) {
    if (!json.is_object()) {
        fail_type(json, EXPECTED_MAP);
    }
    std::map<std::string, Value> out;
    for (const auto& [key, value] : json.items()) {
        out.insert_or_assign(key, read_value(value));
    }
    return out;
}

// A record by key (object) or by position (array). `read_member` reads the member at a declaration
// index; unknown keys are handed to `unknown_key`. Absent members keep the record's defaults.
template <typename Record, std::size_t N>
Record read_record(const Json& json, std::string_view expected, const std::array<std::string_view, N>& keys,
                   const std::function<void(Record&, std::size_t, const Json&)>& read_member,
                   const std::function<void(std::string_view)>& unknown_key) {
    Record record{};
    if (json.is_object()) {
        for (const auto& [key, value] : json.items()) {
            bool known = false;
            for (std::size_t i = 0; i < N; ++i) {
                if (keys[i] == key) {
                    read_member(record, i, value);
                    known = true;
                    break;
                }
            }
            if (!known) {
                unknown_key(key);
            }
        }
        return record;
    }
    if (json.is_array()) {
        if (json.size() > N) {
            throw ReadError::invalid_length(json.size(), json::messages::EXPECT_FEWER_ELEMENTS);
        }
        for (std::size_t i = 0; i < json.size(); ++i) {
            read_member(record, i, json[i]);
        }
        return record;
    }
    fail_type(json, expected);
}

void skip_key(std::string_view) {}

VelmoCdkConfigurationSchemaCdkWalletDefaultsValue read_wallet_defaults_value(const Json& json) {
    return read_record<VelmoCdkConfigurationSchemaCdkWalletDefaultsValue>(
        json, WALLET_DEFAULTS_RECORD, WALLET_DEFAULTS_KEYS,
        [](auto& record, std::size_t, const Json& value) { record.default_account_index = read_u64(value); },
        [](std::string_view key) { throw ReadError::unknown_field(key, WALLET_DEFAULTS_KEYS); });
}

void read_cdk_member(VelmoCdkConfigurationSchemaCdk& cdk, std::size_t index, const Json& value) {
    switch (index) {
        case 0:
            cdk.default_balance_unit =
                read_enum<VelmoCdkConfigurationSchemaCdkDefaultBalanceUnit>(value, BALANCE_UNIT_NAMES);
            return;
        case 1:
            cdk.default_wallet = value.is_null() ? std::nullopt : std::optional(read_string(value));
            return;
        case 2:
            cdk.network = read_enum<VelmoCdkConfigurationSchemaCdkNetwork>(value, NETWORK_NAMES);
            return;
        case 3:
            cdk.output_format = read_enum<VelmoCdkConfigurationSchemaCdkOutputFormat>(value, OUTPUT_FORMAT_NAMES);
            return;
        case 4:
            cdk.rpc_urls = read_map<std::string>(value, read_string);
            return;
        case 5:
            cdk.verbose_mode = read_bool(value);
            return;
        case 6:
            cdk.wallet_defaults =
                read_map<VelmoCdkConfigurationSchemaCdkWalletDefaultsValue>(value, read_wallet_defaults_value);
            return;
        default:
            return;
    }
}

void read_root_member(VelmoCdkConfigurationSchema& root, std::size_t, const Json& value) {
    if (value.is_null()) {
        root.cdk.reset();
        return;
    }
    root.cdk = read_record<VelmoCdkConfigurationSchemaCdk>(value, CDK_RECORD, CDK_KEYS, read_cdk_member, skip_key);
}

template <typename Enum, std::size_t N>
std::string_view enum_text(Enum value, const std::array<std::string_view, N>& names) noexcept {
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
    return {
        {"localnet", std::string(LOCALNET_RPC_URL)},
        {"devnet", std::string(DEVNET_RPC_URL)},
        {"testnet", std::string(DEVNET_RPC_URL)},
        {"mainnet", std::string(DEVNET_RPC_URL)},
    };
}

VelmoCdkConfigurationSchema read_configuration_schema(const nlohmann::ordered_json& json) {
    constexpr std::array<std::string_view, 1> ROOT_KEYS = {CDK_KEY};
    return read_record<VelmoCdkConfigurationSchema>(json, ROOT_RECORD, ROOT_KEYS, read_root_member, skip_key);
}

}  // namespace velmo::config
