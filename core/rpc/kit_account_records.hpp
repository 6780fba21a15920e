#pragma once
// The kit's account records, as the RPC client returns them and as Python receives them: every key written in
// declaration order, an unset optional member as null, public keys as arrays of 32 numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/rpc/kit_codecs.hpp"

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

}  // namespace velmo::rpc::types
