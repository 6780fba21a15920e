/*
 * Record types shaped like node results, used by the reader tests. Each record gives a kName,
 * which appears in refusals such as "expected struct SubmitEpochChangeRequest", and a fields()
 * tuple pairing JSON keys with member pointers. The text reader tests read these records either as
 * objects by key or as arrays in the tuple's order. Enums are paired with json_enum_texts arrays
 * whose texts follow the enumerators' order. Static constants such as kUnset and
 * kDenyUnknownFields set choices for a single record.
 */
#pragma once
// Records shaped like the node's results, declared for the tests only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"

namespace velmo::json::testing {

struct RpcResponseContext {
    std::uint64_t slot = 0;
    std::optional<std::string> api_version;

    static constexpr std::string_view kName = "RpcResponseContext";
    static constexpr auto fields() {
        using S = RpcResponseContext;
        return std::tuple{field("slot", &S::slot), field("api_version", &S::api_version)};
    }
    // Defaulted equality, so whole read results can be compared in one assertion.
    friend bool operator==(const RpcResponseContext&, const RpcResponseContext&) = default;
};

struct BalanceResponse {
    std::uint16_t version = 0;
    RpcResponseContext context;
    std::uint64_t value = 0;

    static constexpr std::string_view kName = "GetBalanceResponse";
    static constexpr auto fields() {
        using S = BalanceResponse;
        // Only version is declared through defaulted; context and value go through field.
        return std::tuple{defaulted("version", &S::version), field("context", &S::context), field("value", &S::value)};
    }
    friend bool operator==(const BalanceResponse&, const BalanceResponse&) = default;
};

enum class Kind : std::uint8_t { Persistent, OneShot };
// The overload is chosen by the enum type passed in. The array's length matches the enumerator
// count, and the texts keep the enumerators' order.
constexpr std::array<std::string_view, 2> json_enum_texts(Kind) { return {"Persistent", "OneShot"}; }

enum class StakeState : std::uint8_t { Inactive, Activating, Active, Deactivating, Unbonding };
constexpr std::array<std::string_view, 5> json_enum_texts(StakeState) {
    return {"inactive", "activating", "active", "deactivating", "unbonding"};
}

struct Health {
    std::string status;
    static constexpr std::string_view kName = "ValidatorHealth";
    static constexpr auto fields() { return std::tuple{field("status", &Health::status)}; }
};

struct Account {
    std::uint64_t kelvin = 0;
    std::uint64_t space = 0;
    static constexpr std::string_view kName = "AccountInfoResponseValue";
    static constexpr auto fields() {
        using S = Account;
        // space is the only field here that carries .usize().
        return std::tuple{field("kelvin", &S::kelvin), field("space", &S::space).usize()};
    }
};

struct Accounts {
    RpcResponseContext context;
    std::vector<std::optional<Account>> value;
    static constexpr std::string_view kName = "MultipleAccountsResponse";
    static constexpr auto fields() {
        using S = Accounts;
        return std::tuple{field("context", &S::context), field("value", &S::value)};
    }
};

// One member each of an enum, a byte vector, a pair, a fixed array, a double and a signed integer.
struct Subscription {
    Kind kind = Kind::Persistent;
    std::vector<std::uint8_t> data;
    std::pair<std::uint64_t, std::uint64_t> range;
    std::array<std::uint8_t, 4> key{};
    double ratio = 0.0;
    std::int64_t time = 0;
    static constexpr std::string_view kName = "Subscription";
    static constexpr auto fields() {
        using S = Subscription;
        return std::tuple{field("kind", &S::kind), field("data", &S::data),  field("range", &S::range),
                          field("key", &S::key),   field("ratio", &S::ratio), field("time", &S::time)};
    }
};

struct Validator {
    std::uint64_t stake = 0;
    std::string hostname;
    static constexpr std::string_view kName = "ValidatorInfoRequest";
    static constexpr auto fields() {
        using S = Validator;
        return std::tuple{field("stake", &S::stake), field("hostname", &S::hostname)};
    }
};

struct ConsensusConfig {
    std::optional<std::uint32_t> gc_depth;
    std::optional<bool> zstd;
    static constexpr std::string_view kName = "EpochConsensusConfigRequest";
    static constexpr auto fields() {
        using S = ConsensusConfig;
        // The JSON keys differ from the member names. In the text reader tests, an object with
        // only gcDepth reads, and 4294967295 is accepted while one more is refused as beyond u32.
        return std::tuple{field("gcDepth", &S::gc_depth), field("zstdCompression", &S::zstd)};
    }
};

struct EpochChange {
    std::uint64_t new_epoch = 0;
    std::vector<Validator> validators;
    std::optional<ConsensusConfig> consensus;
    static constexpr std::string_view kName = "SubmitEpochChangeRequest";
    static constexpr auto fields() {
        using S = EpochChange;
        // The tuple's order is also the positional order, as in [5, [], null]; kName is the struct
        // name quoted in refusals.
        return std::tuple{field("newEpoch", &S::new_epoch), field("validators", &S::validators),
                          field("consensusConfig", &S::consensus)};
    }
};

struct OmittingConfig {
    std::uint16_t version = 0;
    std::optional<std::uint64_t> limit;
    std::optional<std::string> after;
    std::string owner;
    static constexpr std::string_view kName = "GetAccountsByOwnerConfig";
    // The only record here that sets kUnset, choosing UnsetMembers::Omit.
    static constexpr UnsetMembers kUnset = UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = OmittingConfig;
        return std::tuple{field("version", &S::version), field("limit", &S::limit), field("after", &S::after),
                          field("owner", &S::owner)};
    }
};

struct WalletDefaults {
    std::uint64_t default_account_index = 0;
    static constexpr std::string_view kName = "WalletDefaultsValue";
    // Turns an undeclared key into a refusal ("unknown field `other`, expected
    // `default_account_index`"); records without it skip such keys.
    static constexpr bool kDenyUnknownFields = true;
    static constexpr auto fields() {
        return std::tuple{defaulted("default_account_index", &WalletDefaults::default_account_index)};
    }
};

}  // namespace velmo::json::testing
