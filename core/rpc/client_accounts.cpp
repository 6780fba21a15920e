// The account queries, in the order of the interface.
#include <span>
#include <string>
#include <variant>

#include "core/rpc/conversions.hpp"
#include "core/rpc/result_types.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/messages.hpp"

namespace velmo::rpc {

// The address goes out as its base58 text. A reply without a value is treated as an error rather
// than an empty result: it throws client_error, whose text is ACCOUNT_DOES_NOT_EXIST followed by
// that same address text, so the message names the key that was queried.
types::AccountInfo HttpRpcClient::get_account_info(const ledger::Pubkey& pubkey) {
    using namespace messages::get_account_info;
    // "config" is always sent, as an object of nulls.
    const GetAccountInfoRequest request{0, pubkey.to_string(), GetAccountInfoConfig{}};
    auto response = call_with<AccountInfoResponse>("getAccountInfo", request);
    if (!response.value) throw client_error(std::string(messages::ACCOUNT_DOES_NOT_EXIST) + request.address);
    return convert_api_account(std::move(*response.value));
}

// The pubkeys go out as base58 texts in the caller's order. Each element of the reply's value is
// converted by convert_optional_account through convert_list.
types::MultipleAccounts HttpRpcClient::get_multiple_accounts(const std::vector<ledger::Pubkey>& pubkeys) {
    using namespace messages::get_multiple_accounts;
    const GetMultipleAccountsRequest request{0, base58_texts(std::span(pubkeys))};
    return convert_list(call_with<MultipleAccountsResponse>("getMultipleAccounts", request).value,
                        convert_optional_account);
}

types::AccountsByOwnerPage HttpRpcClient::get_accounts_by_owner(const ledger::Pubkey& owner,
                                                                const std::optional<OwnerAccountFilter>& filter,
                                                                const std::optional<PaginationConfig>& config) {
    using namespace messages::get_accounts_by_owner;
    // No filter lists the program accounts; the configuration is always sent, as {} when nothing is set.
    GetAccountsByOwnerRequest request{0, owner.to_string(), ProgramAccounts{}, GetAccountsByOwnerConfig{}};
    // std::visit turns whichever alternative the caller's variant holds into the wire
    // AccountFilter, replacing the ProgramAccounts default. With no filter, the request keeps that
    // default.
    if (filter) request.filter = std::visit([](const auto& chosen) -> AccountFilter { return chosen; }, *filter);
    if (config) {
        // request.config is always engaged, because it was built above, so dereferencing it is
        // valid. The limit is overwritten only when the caller set one; otherwise the default
        // configuration's limit stays. The after cursor is copied as it is, so an unset cursor
        // stays unset.
        if (config->limit) request.config->limit = *config->limit;
        request.config->after = config->after;
    }
    auto response = call_with<GetAccountsByOwnerResponse>("getAccountsByOwner", request);
    auto accounts = convert_list(std::move(response.value), convert_owner_account);
    std::optional<types::PaginationInfo> pagination;
    // Pagination is converted only when the node sent it; otherwise the page carries none.
    if (response.pagination) pagination = convert_pagination_info(std::move(*response.pagination));
    return {std::move(accounts), std::move(pagination)};
}

std::vector<types::AllAccountsEntry> HttpRpcClient::get_all_accounts(
    const std::optional<messages::get_all_accounts::GetAllAccountsConfig>& config) {
    using namespace messages::get_all_accounts;
    return convert_list(call_with<GetAllAccountsResponse>("getAllAccounts", GetAllAccountsRequest{0, config}).value,
                        convert_all_accounts_entry);
}

types::StakeAccount HttpRpcClient::get_stake_account(const ledger::Pubkey& pubkey) {
    using namespace messages::get_stake_account;
    const GetStakeAccountRequest request{0, pubkey.to_string(), false};
    auto response = call_with<GetStakeAccountResponse>("getStakeAccount", request);
    // Unlike get_account_info, a missing value is not an error here: the caller gets an empty
    // result.
    if (!response.value) return std::nullopt;
    return convert_stake_account_info(std::move(*response.value));
}

types::TokenBalance HttpRpcClient::get_token_account_balance(const ledger::Pubkey& pubkey) {
    using namespace messages::get_token_account_balance;
    const GetTokenAccountBalanceRequest request{0, pubkey.to_string()};
    // The reply's value is handed to convert_token_balance as it is.
    return convert_token_balance(
        call_with<GetTokenAccountBalanceResponse>("getTokenAccountBalance", request).value);
}

}  // namespace velmo::rpc
