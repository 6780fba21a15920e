/*
 * Plain aggregates that a JSON writer turns into request objects by reading each record's static
 * fields() tuple, which pairs a wire key with a member pointer. kName names the record, and an
 * optional kUnset picks the unset-member policy. Top-level records open with version, so
 * write_record_params accepts them. The nested configuration records, the filter variants and
 * DataSliceConfig are reached only through a parent member. The one hand-written piece is the
 * Codec specialization for AccountFilter, which flattens the chosen variant into one object behind
 * a "type" tag. Nothing here reads replies or checks values; each string is passed as given.
 */
#pragma once
// Request records of the methods that read accounts and chain state or ask for funds, each in the module named
// after its wire method. Keys in declaration order; see request_params.hpp for "version" and unset members.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/json/writer.hpp"

namespace velmo::rpc::messages {

namespace get_balance {
// Sent as [{"version":0,"address":A}]; neither member is optional, so both keys are always
// present, and an empty address goes out as an empty string.
struct GetBalanceRequest {
    std::uint16_t version = 0;
    std::string address;

    static constexpr std::string_view kName = "GetBalanceRequest";
    static constexpr auto fields() {
        using S = GetBalanceRequest;
        return std::tuple{json::field("version", &S::version), json::field("address", &S::address)};
    }
};
}  // namespace get_balance

namespace get_account_info {
// Both numbers are plain, so a slice that is present always carries offset and length, even 0 and
// 0; to ask for no slice, leave data_slice empty instead.
struct DataSliceConfig {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    static constexpr std::string_view kName = "DataSliceConfig";
    static constexpr auto fields() {
        using S = DataSliceConfig;
        return std::tuple{json::field("offset", &S::offset), json::field("length", &S::length)};
    }
};

// Without kUnset this record keeps the null policy: when it is set but empty, it is written as
// {"dataSlice":null,"minContextSlot":null}.
struct GetAccountInfoConfig {
    std::optional<DataSliceConfig> data_slice;
    std::optional<std::string> min_context_slot;  // a text here, unlike the numbers of the other configurations

    static constexpr std::string_view kName = "GetAccountInfoConfig";
    static constexpr auto fields() {
        using S = GetAccountInfoConfig;
        return std::tuple{json::field("dataSlice", &S::data_slice), json::field("minContextSlot", &S::min_context_slot)};
    }
};

struct GetAccountInfoRequest {
    std::uint16_t version = 0;
    std::string address;
    // An unset config is written as "config":null rather than dropped, because the request keeps
    // the null policy too.
    std::optional<GetAccountInfoConfig> config;

    static constexpr std::string_view kName = "GetAccountInfoRequest";
    static constexpr auto fields() {
        using S = GetAccountInfoRequest;
        return std::tuple{json::field("version", &S::version), json::field("address", &S::address),
                          json::field("config", &S::config)};
    }
};
}  // namespace get_account_info

namespace get_all_accounts {
struct GetAllAccountsConfig {
    std::optional<std::string> encoding;
    std::optional<bool> include_data;  // a set false is written; only an unset one is left out

    static constexpr std::string_view kName = "GetAllAccountsConfig";
    // With Omit and both members unset, the configuration is written as an empty object {}.
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetAllAccountsConfig;
        return std::tuple{json::field("encoding", &S::encoding), json::field("includeData", &S::include_data)};
    }
};

struct GetAllAccountsRequest {
    std::uint16_t version = 0;
    std::optional<GetAllAccountsConfig> config;

    static constexpr std::string_view kName = "GetAllAccountsRequest";
    // An unset config drops the key, so the smallest request object is {"version":0}.
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetAllAccountsRequest;
        return std::tuple{json::field("version", &S::version), json::field("config", &S::config)};
    }
};
}  // namespace get_all_accounts

namespace get_multiple_accounts {
struct GetMultipleAccountsRequest {
    std::uint16_t version = 0;
    // Addresses go out in the order held; nothing here removes duplicates or rejects an empty
    // list.
    std::vector<std::string> addresses;

    static constexpr std::string_view kName = "GetMultipleAccountsRequest";
    static constexpr auto fields() {
        using S = GetMultipleAccountsRequest;
        return std::tuple{json::field("version", &S::version), json::field("addresses", &S::addresses)};
    }
};
}  // namespace get_multiple_accounts

namespace get_accounts_by_owner {
enum class StakeAuthority : std::uint8_t { Staker, Withdrawer, Validator };
// The enum-typed parameter carries no value and only selects this overload. The texts stand in
// enumerator order, so Staker, Withdrawer and Validator line up with the three strings, and the
// two lists have to change together.
constexpr std::array<std::string_view, 3> json_enum_texts(StakeAuthority) {
    return {"staker", "withdrawer", "validator"};
}

// The variants of AccountFilter. Each leaves its unset members out; its tag is written first, under "type".
struct ProgramAccounts {
    static constexpr std::string_view kTag = "programAccounts";
    static constexpr std::string_view kName = "ProgramAccounts";
    // An empty field tuple, so this variant is written as the tag alone:
    // {"type":"programAccounts"}.
    static constexpr auto fields() { return std::tuple{}; }
};

struct TokenAccounts {
    std::optional<std::string> mint;

    static constexpr std::string_view kTag = "tokenAccounts";
    static constexpr std::string_view kName = "TokenAccounts";
    // Omit keeps a filter without a mint to {"type":"tokenAccounts"}; with mint "M" it becomes
    // {"type":"tokenAccounts","mint":"M"}.
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() { return std::tuple{json::field("mint", &TokenAccounts::mint)}; }
};

struct StakeAccounts {
    // Written through json_enum_texts, so Withdrawer goes out as "withdrawer".
    std::optional<StakeAuthority> authority;
    std::optional<std::string> validator;

    static constexpr std::string_view kTag = "stakeAccounts";
    static constexpr std::string_view kName = "StakeAccounts";
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = StakeAccounts;
        return std::tuple{json::field("authority", &S::authority), json::field("validator", &S::validator)};
    }
};

/// Which of the owner's accounts to list; written as {"type": tag, then the variant's members}.
using AccountFilter = std::variant<ProgramAccounts, TokenAccounts, StakeAccounts>;

struct GetAccountsByOwnerConfig {
    std::optional<std::uint64_t> limit;
    std::optional<std::string> after;

    static constexpr std::string_view kName = "GetAccountsByOwnerConfig";
    // Omit here: a configuration with only limit 50 is written as {"limit":50}.
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetAccountsByOwnerConfig;
        return std::tuple{json::field("limit", &S::limit), json::field("after", &S::after)};
    }
};

struct GetAccountsByOwnerRequest {
    std::uint16_t version = 0;
    std::string owner;
    // Required, unlike config; it is written by the Codec specialization below rather than through
    // a fields() tuple.
    AccountFilter filter;
    std::optional<GetAccountsByOwnerConfig> config;

    static constexpr std::string_view kName = "GetAccountsByOwnerRequest";
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    // Example: owner "O", StakeAccounts with authority Validator and no validator, and no config
    // gives {"version":0,"owner":"O","filter":{"type":"stakeAccounts","authority":"validator"}}.
    static constexpr auto fields() {
        using S = GetAccountsByOwnerRequest;
        return std::tuple{json::field("version", &S::version), json::field("owner", &S::owner),
                          json::field("filter", &S::filter), json::field("config", &S::config)};
    }
};
}  // namespace get_accounts_by_owner

namespace get_stake_account {
struct GetStakeAccountRequest {
    std::uint16_t version = 0;
    std::string pubkey;
    // Always written, false by default; its wire key is "use_frozen" in snake case, unlike the
    // camelCase keys around it, so renaming the key changes what the node receives.
    bool use_frozen = false;

    static constexpr std::string_view kName = "GetStakeAccountRequest";
    static constexpr auto fields() {
        using S = GetStakeAccountRequest;
        return std::tuple{json::field("version", &S::version), json::field("pubkey", &S::pubkey),
                          json::field("use_frozen", &S::use_frozen)};
    }
};
}  // namespace get_stake_account

namespace get_token_account_balance {
struct GetTokenAccountBalanceRequest {
    std::uint16_t version = 0;
    std::string address;

    static constexpr std::string_view kName = "GetTokenAccountBalanceRequest";
    static constexpr auto fields() {
        using S = GetTokenAccountBalanceRequest;
        return std::tuple{json::field("version", &S::version), json::field("address", &S::address)};
    }
};
}  // namespace get_token_account_balance

namespace get_minimum_balance_for_rent_exemption {
struct GetMinimumBalanceForRentExemptionRequest {
    std::uint16_t version = 0;
    // Written under the snake-case key "data_length"; a zero length is sent as 0 and is not
    // checked.
    std::uint64_t data_length = 0;

    static constexpr std::string_view kName = "GetMinimumBalanceForRentExemptionRequest";
    static constexpr auto fields() {
        using S = GetMinimumBalanceForRentExemptionRequest;
        return std::tuple{json::field("version", &S::version), json::field("data_length", &S::data_length)};
    }
};
}  // namespace get_minimum_balance_for_rent_exemption

namespace request_airdrop {
struct RequestAirdropRequest {
    std::uint16_t version = 0;
    std::string pubkey;
    // A plain unsigned 64-bit amount; nothing here rejects 0.
    std::uint64_t kelvins = 0;

    static constexpr std::string_view kName = "RequestAirdropRequest";
    static constexpr auto fields() {
        using S = RequestAirdropRequest;
        return std::tuple{json::field("version", &S::version), json::field("pubkey", &S::pubkey),
                          json::field("kelvins", &S::kelvins)};
    }
};
}  // namespace request_airdrop

namespace get_subscription {
struct GetSubscriptionRequest {
    std::uint16_t version = 0;
    // No kUnset, so an unset subscriber or nonce is written as null: both unset gives
    // {"version":0,"subscriber":null,"nonce":null}.
    std::optional<std::string> subscriber;
    std::optional<std::string> nonce;

    static constexpr std::string_view kName = "GetSubscriptionRequest";
    static constexpr auto fields() {
        using S = GetSubscriptionRequest;
        return std::tuple{json::field("version", &S::version), json::field("subscriber", &S::subscriber),
                          json::field("nonce", &S::nonce)};
    }
};
}  // namespace get_subscription

namespace get_rex_requests {
struct GetRexRequestsRequest {
    std::uint16_t version = 0;
    std::string creator;
    // Written as null when unset, whereas GetRexMissedDutiesRequest always sends a string.
    std::optional<std::string> nonce;

    static constexpr std::string_view kName = "GetRexRequestsRequest";
    static constexpr auto fields() {
        using S = GetRexRequestsRequest;
        return std::tuple{json::field("version", &S::version), json::field("creator", &S::creator),
                          json::field("nonce", &S::nonce)};
    }
};
}  // namespace get_rex_requests

namespace get_rex_missed_duties {
/// Unlike GetRexRequestsRequest, the nonce is required.
struct GetRexMissedDutiesRequest {
    std::uint16_t version = 0;
    std::string creator;
    std::string nonce;

    static constexpr std::string_view kName = "GetRexMissedDutiesRequest";
    static constexpr auto fields() {
        using S = GetRexMissedDutiesRequest;
        return std::tuple{json::field("version", &S::version), json::field("creator", &S::creator),
                          json::field("nonce", &S::nonce)};
    }
};
}  // namespace get_rex_missed_duties

namespace get_workflow_lineage {
struct GetWorkflowLineageRequest {
    std::uint16_t version = 0;
    std::string signature;
    // Both optionals are written as null when unset, since this record keeps the null policy.
    std::optional<std::uint64_t> max_depth;
    std::optional<bool> include_events;

    static constexpr std::string_view kName = "GetWorkflowLineageRequest";
    static constexpr auto fields() {
        using S = GetWorkflowLineageRequest;
        return std::tuple{json::field("version", &S::version), json::field("signature", &S::signature),
                          json::field("maxDepth", &S::max_depth), json::field("includeEvents", &S::include_events)};
    }
};
}  // namespace get_workflow_lineage

}  // namespace velmo::rpc::messages

namespace velmo::json {

/// The tagged form of an account filter: "type" first, then the variant's own members in their order.
inline constexpr std::string_view FILTER_TAG_KEY = "type";

// A std::variant has no fields() tuple, so its writing is spelled out here: std::visit picks the
// held alternative and writes it as one flat object, with tag and members side by side.
template <>
struct Codec<rpc::messages::get_accounts_by_owner::AccountFilter> {
    template <class Sink>
    static void write(const rpc::messages::get_accounts_by_owner::AccountFilter& filter, Sink& sink) {
        std::visit(
            [&sink](const auto& variant) {
                using Variant = std::decay_t<decltype(variant)>;
                // begin_object takes the key count up front: one for the tag plus
                // written_member_count. That count has to match what write_members then emits
                // under the variant's own unset policy.
                sink.begin_object(1 + written_member_count(variant));
                // The tag is written before any member, so "type" always leads the object.
                sink.key(FILTER_TAG_KEY);
                sink.string(Variant::kTag);
                write_members(variant, sink);
                sink.end_object();
            },
            filter);
    }
};

}  // namespace velmo::json
