#pragma once
// The node's results of the account and balance methods, as read from the reply: "getBalance",
// "getAccountInfo", "getAllAccounts", "getAccountsByOwner", "getMultipleAccounts", "getTokenAccountBalance".
// Keys, base58 texts and data texts are taken as the node sent them; the client checks what it uses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"
#include "core/rpc/response_context.hpp"

namespace velmo::rpc {

namespace shared {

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

}  // namespace shared

namespace messages::get_balance {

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

}  // namespace messages::get_balance

namespace messages::get_account_info {

/// "value" is absent (null or no key) when the account does not exist.
struct AccountInfoResponse {
    RpcResponseContext context;
    std::optional<shared::AccountInfoResponseValue> value;

    static constexpr std::string_view kName = "AccountInfoResponse";
    static constexpr auto fields() {
        using S = AccountInfoResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value)};
    }
    friend bool operator==(const AccountInfoResponse&, const AccountInfoResponse&) = default;
};

}  // namespace messages::get_account_info

namespace messages::get_all_accounts {

struct AllAccountsEntry {
    std::string pubkey;  // base58
    shared::AccountInfoResponseValue account;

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

}  // namespace messages::get_all_accounts

namespace messages::get_accounts_by_owner {

struct OwnerAccount {
    std::string pubkey;  // base58
    shared::AccountInfoResponseValue account;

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

}  // namespace messages::get_accounts_by_owner

namespace messages::get_multiple_accounts {

/// One entry per requested address, in request order; an absent entry (null) is an address without account.
struct MultipleAccountsResponse {
    RpcResponseContext context;
    std::vector<std::optional<shared::AccountInfoResponseValue>> value;

    static constexpr std::string_view kName = "MultipleAccountsResponse";
    static constexpr auto fields() {
        using S = MultipleAccountsResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value)};
    }
    friend bool operator==(const MultipleAccountsResponse&, const MultipleAccountsResponse&) = default;
};

}  // namespace messages::get_multiple_accounts

namespace messages::get_token_account_balance {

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

}  // namespace messages::get_token_account_balance

}  // namespace velmo::rpc
