#pragma once
// The account methods: "getBalance", "getAccountInfo", "getMultipleAccounts", "getAllAccounts",
// "getAccountsByOwner", "getTokenAccountBalance", "getStakeAccount" and "getMinimumBalanceForRentExemption".
//
//   types::   what the client returns (and Python receives): keys written in declaration order, an unset optional
//             member as null, public keys as arrays of 32 numbers;
//   wire::    what goes to the node and comes back, one namespace per method: its request record (keys in
//             declaration order, "version" first; see request_params.hpp) and its result record, read from the
//             node's reply (keys, base58 texts and data texts as the node sent them; the client checks what it
//             uses).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/record.hpp"
#include "core/json/writer.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/rpc/kit_codecs.hpp"
#include "core/rpc/response_context.hpp"

namespace velmo::rpc::types {

/// One account. The node's own record has the same keys but the owner as base58 text.
struct AccountInfo {
    std::uint64_t kelvin = 0;
    ledger::Pubkey owner;
    std::vector<std::string> data;  // as the node gave them
    bool executable = false;
    std::uint64_t rent_epoch = 0;
    std::uint64_t space = 0;

    static constexpr std::string_view kName = "AccountInfo";
    static constexpr auto fields() {
        using S = AccountInfo;
        return std::tuple{json::field("kelvin", &S::kelvin),         json::field("owner", &S::owner),
                          json::field("data", &S::data),             json::field("executable", &S::executable),
                          json::field("rentEpoch", &S::rent_epoch), json::field("space", &S::space)};
    }
    friend bool operator==(const AccountInfo&, const AccountInfo&) = default;
};

/// One element of the all-accounts result; the address stays the node's text.
struct AllAccountsEntry {
    std::string pubkey;
    AccountInfo account;

    static constexpr std::string_view kName = "AllAccountsEntry";
    static constexpr auto fields() {
        using S = AllAccountsEntry;
        return std::tuple{json::field("pubkey", &S::pubkey), json::field("account", &S::account)};
    }
    friend bool operator==(const AllAccountsEntry&, const AllAccountsEntry&) = default;
};

/// One element of the accounts-by-owner result; unlike AllAccountsEntry the address is a parsed key.
struct OwnerAccount {
    ledger::Pubkey pubkey;
    AccountInfo account;

    static constexpr std::string_view kName = "OwnerAccount";
    static constexpr auto fields() {
        using S = OwnerAccount;
        return std::tuple{json::field("pubkey", &S::pubkey), json::field("account", &S::account)};
    }
    friend bool operator==(const OwnerAccount&, const OwnerAccount&) = default;
};

/// The node spells these keys "has_more" and "next_cursor"; the kit's record uses camelCase.
struct PaginationInfo {
    bool has_more = false;
    std::optional<std::string> next_cursor;

    static constexpr std::string_view kName = "PaginationInfo";
    static constexpr auto fields() {
        using S = PaginationInfo;
        return std::tuple{json::field("hasMore", &S::has_more), json::field("nextCursor", &S::next_cursor)};
    }
    friend bool operator==(const PaginationInfo&, const PaginationInfo&) = default;
};

struct TokenBalance {
    std::string amount;
    std::uint8_t decimals = 0;
    std::string ui_amount_string;

    static constexpr std::string_view kName = "TokenBalance";
    static constexpr auto fields() {
        using S = TokenBalance;
        return std::tuple{json::field("amount", &S::amount), json::field("decimals", &S::decimals),
                          json::field("uiAmountString", &S::ui_amount_string)};
    }
    friend bool operator==(const TokenBalance&, const TokenBalance&) = default;
};

/// A stake account's state, as the node and the kit name it alike; the states have the names of their texts.
enum class StakeState : std::uint8_t { inactive, activating, active, deactivating, unbonding };

constexpr std::array<std::string_view, 5> json_enum_texts(StakeState) {
    return {"inactive", "activating", "active", "deactivating", "unbonding"};
}

/// The result of get_stake_account when the account exists. The node spells the multi-word keys in snake case.
struct StakeAccountInfo {
    StakeState state = StakeState::inactive;
    std::uint64_t kelvins = 0;
    std::uint64_t delegated_balance = 0;
    std::uint64_t undelegated_balance = 0;
    std::optional<std::uint64_t> activation_requested;
    std::optional<std::uint64_t> deactivation_requested;
    std::optional<std::string> validator;
    std::string admin_authority;
    std::string withdraw_authority;
    std::optional<std::string> reward_receiver;

    static constexpr std::string_view kName = "StakeAccountInfo";
    static constexpr auto fields() {
        using S = StakeAccountInfo;
        return std::tuple{json::field("state", &S::state),
                          json::field("kelvins", &S::kelvins),
                          json::field("delegatedBalance", &S::delegated_balance),
                          json::field("undelegatedBalance", &S::undelegated_balance),
                          json::field("activationRequested", &S::activation_requested),
                          json::field("deactivationRequested", &S::deactivation_requested),
                          json::field("validator", &S::validator),
                          json::field("adminAuthority", &S::admin_authority),
                          json::field("withdrawAuthority", &S::withdraw_authority),
                          json::field("rewardReceiver", &S::reward_receiver)};
    }
    friend bool operator==(const StakeAccountInfo&, const StakeAccountInfo&) = default;
};

/// One entry per entry of the node's list; an address without account gives an empty entry.
using MultipleAccounts = std::vector<std::optional<AccountInfo>>;
/// The accounts of an owner and, when the node has more, where the next page starts; written as an array of two.
using AccountsByOwnerPage = std::pair<std::vector<OwnerAccount>, std::optional<PaginationInfo>>;
/// Empty when no stake account exists at the address.
using StakeAccount = std::optional<StakeAccountInfo>;

}  // namespace velmo::rpc::types

namespace velmo::rpc::wire {

/// One account: the payload of "getAccountInfo", each entry of "getMultipleAccounts" and the account of the
/// entries of "getAllAccounts" and "getAccountsByOwner". "rentEpoch" is the one camel-case key.
struct AccountInfoResponseValue {
    std::uint64_t kelvin = 0;
    std::string owner;              // the owning program's key, base58
    std::vector<std::string> data;  // each element kept as sent
    bool executable = false;
    std::uint64_t rent_epoch = 0;
    std::uint64_t space = 0;        // bytes of account data; a machine word on the node ("usize")

    static constexpr std::string_view kName = "AccountInfoResponseValue";
    static constexpr auto fields() {
        using S = AccountInfoResponseValue;
        return std::tuple{json::field("kelvin", &S::kelvin),         json::field("owner", &S::owner),
                          json::field("data", &S::data),             json::field("executable", &S::executable),
                          json::field("rentEpoch", &S::rent_epoch), json::field("space", &S::space).usize()};
    }
    friend bool operator==(const AccountInfoResponseValue&, const AccountInfoResponseValue&) = default;
};

namespace get_balance {

struct GetBalanceRequest {
    std::uint16_t version = 0;
    std::string address;

    static constexpr std::string_view kName = "GetBalanceRequest";
    static constexpr auto fields() {
        using S = GetBalanceRequest;
        return std::tuple{json::field("version", &S::version), json::field("address", &S::address)};
    }
};

struct GetBalanceResponse {
    std::uint16_t version = 0;
    RpcResponseContext context;
    std::uint64_t value = 0;  // kelvin

    static constexpr std::string_view kName = "GetBalanceResponse";
    static constexpr auto fields() {
        using S = GetBalanceResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("context", &S::context),
                          json::field("value", &S::value)};
    }
    friend bool operator==(const GetBalanceResponse&, const GetBalanceResponse&) = default;
};

}  // namespace get_balance

namespace get_account_info {

struct DataSliceConfig {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    static constexpr std::string_view kName = "DataSliceConfig";
    static constexpr auto fields() {
        using S = DataSliceConfig;
        return std::tuple{json::field("offset", &S::offset), json::field("length", &S::length)};
    }
};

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
    std::optional<GetAccountInfoConfig> config;

    static constexpr std::string_view kName = "GetAccountInfoRequest";
    static constexpr auto fields() {
        using S = GetAccountInfoRequest;
        return std::tuple{json::field("version", &S::version), json::field("address", &S::address),
                          json::field("config", &S::config)};
    }
};

/// "value" is absent (null or no key) when the account does not exist.
struct AccountInfoResponse {
    RpcResponseContext context;
    std::optional<AccountInfoResponseValue> value;

    static constexpr std::string_view kName = "AccountInfoResponse";
    static constexpr auto fields() {
        using S = AccountInfoResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value)};
    }
    friend bool operator==(const AccountInfoResponse&, const AccountInfoResponse&) = default;
};

}  // namespace get_account_info

namespace get_multiple_accounts {

struct GetMultipleAccountsRequest {
    std::uint16_t version = 0;
    std::vector<std::string> addresses;

    static constexpr std::string_view kName = "GetMultipleAccountsRequest";
    static constexpr auto fields() {
        using S = GetMultipleAccountsRequest;
        return std::tuple{json::field("version", &S::version), json::field("addresses", &S::addresses)};
    }
};

/// One entry per requested address, in request order; an absent entry (null) is an address without account.
struct MultipleAccountsResponse {
    RpcResponseContext context;
    std::vector<std::optional<AccountInfoResponseValue>> value;

    static constexpr std::string_view kName = "MultipleAccountsResponse";
    static constexpr auto fields() {
        using S = MultipleAccountsResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value)};
    }
    friend bool operator==(const MultipleAccountsResponse&, const MultipleAccountsResponse&) = default;
};

}  // namespace get_multiple_accounts

namespace get_all_accounts {

struct GetAllAccountsConfig {
    std::optional<std::string> encoding;
    std::optional<bool> include_data;  // a set false is written; only an unset one is left out

    static constexpr std::string_view kName = "GetAllAccountsConfig";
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
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetAllAccountsRequest;
        return std::tuple{json::field("version", &S::version), json::field("config", &S::config)};
    }
};

struct AllAccountsEntry {
    std::string pubkey;  // base58
    AccountInfoResponseValue account;

    static constexpr std::string_view kName = "AllAccountsEntry";
    static constexpr auto fields() {
        using S = AllAccountsEntry;
        return std::tuple{json::field("pubkey", &S::pubkey), json::field("account", &S::account)};
    }
    friend bool operator==(const AllAccountsEntry&, const AllAccountsEntry&) = default;
};

struct GetAllAccountsResponse {
    RpcResponseContext context;
    std::vector<AllAccountsEntry> value;

    static constexpr std::string_view kName = "GetAllAccountsResponse";
    static constexpr auto fields() {
        using S = GetAllAccountsResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value)};
    }
    friend bool operator==(const GetAllAccountsResponse&, const GetAllAccountsResponse&) = default;
};

}  // namespace get_all_accounts

namespace get_accounts_by_owner {

enum class StakeAuthority : std::uint8_t { Staker, Withdrawer, Validator };
constexpr std::array<std::string_view, 3> json_enum_texts(StakeAuthority) {
    return {"staker", "withdrawer", "validator"};
}

// The variants of AccountFilter. Each leaves its unset members out; its tag is written first, under "type".
struct ProgramAccounts {
    static constexpr std::string_view kTag = "programAccounts";
    static constexpr std::string_view kName = "ProgramAccounts";
    static constexpr auto fields() { return std::tuple{}; }
};

struct TokenAccounts {
    std::optional<std::string> mint;

    static constexpr std::string_view kTag = "tokenAccounts";
    static constexpr std::string_view kName = "TokenAccounts";
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() { return std::tuple{json::field("mint", &TokenAccounts::mint)}; }
};

struct StakeAccounts {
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
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetAccountsByOwnerConfig;
        return std::tuple{json::field("limit", &S::limit), json::field("after", &S::after)};
    }
};

struct GetAccountsByOwnerRequest {
    std::uint16_t version = 0;
    std::string owner;
    AccountFilter filter;
    std::optional<GetAccountsByOwnerConfig> config;

    static constexpr std::string_view kName = "GetAccountsByOwnerRequest";
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetAccountsByOwnerRequest;
        return std::tuple{json::field("version", &S::version), json::field("owner", &S::owner),
                          json::field("filter", &S::filter), json::field("config", &S::config)};
    }
};

struct OwnerAccount {
    std::string pubkey;  // base58
    AccountInfoResponseValue account;

    static constexpr std::string_view kName = "OwnerAccount";
    static constexpr auto fields() {
        using S = OwnerAccount;
        return std::tuple{json::field("pubkey", &S::pubkey), json::field("account", &S::account)};
    }
    friend bool operator==(const OwnerAccount&, const OwnerAccount&) = default;
};

/// Snake-case keys, unlike the kit's camel-case PaginationInfo.
struct PaginationInfo {
    bool has_more = false;
    std::optional<std::string> next_cursor;

    static constexpr std::string_view kName = "PaginationInfo";
    static constexpr auto fields() {
        using S = PaginationInfo;
        return std::tuple{json::field("has_more", &S::has_more), json::field("next_cursor", &S::next_cursor)};
    }
    friend bool operator==(const PaginationInfo&, const PaginationInfo&) = default;
};

struct GetAccountsByOwnerResponse {
    std::uint16_t version = 0;
    RpcResponseContext context;
    std::vector<OwnerAccount> value;
    std::optional<PaginationInfo> pagination;

    static constexpr std::string_view kName = "GetAccountsByOwnerResponse";
    static constexpr auto fields() {
        using S = GetAccountsByOwnerResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("context", &S::context),
                          json::field("value", &S::value), json::field("pagination", &S::pagination)};
    }
    friend bool operator==(const GetAccountsByOwnerResponse&, const GetAccountsByOwnerResponse&) = default;
};

}  // namespace get_accounts_by_owner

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

struct TokenAccountBalance {
    std::string amount;
    std::uint8_t decimals = 0;
    std::optional<double> ui_amount;  // an integer reads as the nearest float
    std::string ui_amount_string;

    static constexpr std::string_view kName = "TokenAccountBalance";
    static constexpr auto fields() {
        using S = TokenAccountBalance;
        return std::tuple{json::field("amount", &S::amount), json::field("decimals", &S::decimals),
                          json::field("uiAmount", &S::ui_amount),
                          json::field("uiAmountString", &S::ui_amount_string)};
    }
    friend bool operator==(const TokenAccountBalance&, const TokenAccountBalance&) = default;
};

struct GetTokenAccountBalanceResponse {
    RpcResponseContext context;
    TokenAccountBalance value;

    static constexpr std::string_view kName = "GetTokenAccountBalanceResponse";
    static constexpr auto fields() {
        using S = GetTokenAccountBalanceResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value)};
    }
    friend bool operator==(const GetTokenAccountBalanceResponse&, const GetTokenAccountBalanceResponse&) = default;
};

}  // namespace get_token_account_balance

namespace get_stake_account {

struct GetStakeAccountRequest {
    std::uint16_t version = 0;
    std::string pubkey;
    bool use_frozen = false;

    static constexpr std::string_view kName = "GetStakeAccountRequest";
    static constexpr auto fields() {
        using S = GetStakeAccountRequest;
        return std::tuple{json::field("version", &S::version), json::field("pubkey", &S::pubkey),
                          json::field("use_frozen", &S::use_frozen)};
    }
};

/// One stake account; snake-case keys.
struct StakeAccountInfo {
    types::StakeState state = types::StakeState::inactive;
    std::uint64_t kelvins = 0;
    std::uint64_t delegated_balance = 0;
    std::uint64_t undelegated_balance = 0;
    std::optional<std::uint64_t> activation_requested;
    std::optional<std::uint64_t> deactivation_requested;
    std::optional<std::string> validator;
    std::string admin_authority;
    std::string withdraw_authority;
    std::optional<std::string> reward_receiver;

    static constexpr std::string_view kName = "StakeAccountInfo";
    static constexpr auto fields() {
        using S = StakeAccountInfo;
        return std::tuple{json::field("state", &S::state),
                          json::field("kelvins", &S::kelvins),
                          json::field("delegated_balance", &S::delegated_balance),
                          json::field("undelegated_balance", &S::undelegated_balance),
                          json::field("activation_requested", &S::activation_requested),
                          json::field("deactivation_requested", &S::deactivation_requested),
                          json::field("validator", &S::validator),
                          json::field("admin_authority", &S::admin_authority),
                          json::field("withdraw_authority", &S::withdraw_authority),
                          json::field("reward_receiver", &S::reward_receiver)};
    }
    friend bool operator==(const StakeAccountInfo&, const StakeAccountInfo&) = default;
};

/// In the context envelope, without "version"; no "value" means no stake account.
struct GetStakeAccountResponse {
    RpcResponseContext context;
    std::optional<StakeAccountInfo> value;

    static constexpr std::string_view kName = "GetStakeAccountResponse";
    static constexpr auto fields() {
        using S = GetStakeAccountResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value)};
    }
    friend bool operator==(const GetStakeAccountResponse&, const GetStakeAccountResponse&) = default;
};

}  // namespace get_stake_account

namespace get_minimum_balance_for_rent_exemption {

struct GetMinimumBalanceForRentExemptionRequest {
    std::uint16_t version = 0;
    std::uint64_t data_length = 0;

    static constexpr std::string_view kName = "GetMinimumBalanceForRentExemptionRequest";
    static constexpr auto fields() {
        using S = GetMinimumBalanceForRentExemptionRequest;
        return std::tuple{json::field("version", &S::version), json::field("data_length", &S::data_length)};
    }
};

}  // namespace get_minimum_balance_for_rent_exemption

}  // namespace velmo::rpc::wire

namespace velmo::json {

/// The tagged form of an account filter: "type" first, then the variant's own members in their order.
inline constexpr std::string_view FILTER_TAG_KEY = "type";

template <>
struct Codec<rpc::wire::get_accounts_by_owner::AccountFilter> {
    template <class Sink>
    static void write(const rpc::wire::get_accounts_by_owner::AccountFilter& filter, Sink& sink) {
        std::visit(
            [&sink](const auto& variant) {
                using Variant = std::decay_t<decltype(variant)>;
                sink.begin_object(1 + written_member_count(variant));
                sink.key(FILTER_TAG_KEY);
                sink.string(Variant::kTag);
                write_members(variant, sink);
                sink.end_object();
            },
            filter);
    }
};

}  // namespace velmo::json

namespace velmo::rpc {

// The conversions of the node's records into the kit's (conversions.hpp has what every family shares).

/// The node's account with its owner parsed; throws "Invalid owner public key: {}".
types::AccountInfo convert_api_account(wire::AccountInfoResponseValue account);
/// An absent entry stays absent; a present one as convert_api_account.
std::optional<types::AccountInfo> convert_optional_account(std::optional<wire::AccountInfoResponseValue> account);
/// The address stays the node's text, unchecked; the account as convert_api_account.
types::AllAccountsEntry convert_all_accounts_entry(wire::get_all_accounts::AllAccountsEntry entry);
/// The address parsed first ("Invalid account pubkey: {}"), then the account as convert_api_account.
types::OwnerAccount convert_owner_account(wire::get_accounts_by_owner::OwnerAccount entry);
types::PaginationInfo convert_pagination_info(wire::get_accounts_by_owner::PaginationInfo pagination);
types::StakeAccountInfo convert_stake_account_info(wire::get_stake_account::StakeAccountInfo stake);
types::TokenBalance convert_token_balance(wire::get_token_account_balance::TokenAccountBalance balance);

}  // namespace velmo::rpc
