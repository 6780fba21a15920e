// The account methods (accounts.hpp): their operations and the conversions of their results.
#include "core/rpc/accounts.hpp"

#include <span>
#include <string>
#include <utility>
#include <variant>

#include "core/rpc/conversions.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/messages.hpp"

namespace velmo::rpc {

types::AccountInfo convert_api_account(wire::AccountInfoResponseValue account) {
    // Only the owner is parsed; the data texts, flags and numbers pass through as the node sent
    // them.
    const ledger::Pubkey owner = parse_pubkey(account.owner, messages::INVALID_OWNER_PUBKEY);
    // The braced list follows types::AccountInfo's member order; rent_epoch and space are both
    // u64, so a reordering there would still compile and silently swap them.
    return {account.kelvin, owner, std::move(account.data), account.executable, account.rent_epoch, account.space};
}

std::optional<types::AccountInfo> convert_optional_account(std::optional<wire::AccountInfoResponseValue> account) {
    if (!account) return std::nullopt;
    // Any other result is the present account, converted and so still able to throw on its owner
    // key.
    return convert_api_account(std::move(*account));
}

types::AllAccountsEntry convert_all_accounts_entry(wire::get_all_accounts::AllAccountsEntry entry) {
    return {std::move(entry.pubkey), convert_api_account(std::move(entry.account))};
}

types::OwnerAccount convert_owner_account(wire::get_accounts_by_owner::OwnerAccount entry) {
    const ledger::Pubkey pubkey = parse_pubkey(entry.pubkey, messages::INVALID_ACCOUNT_PUBKEY);
    return {pubkey, convert_api_account(std::move(entry.account))};
}

types::PaginationInfo convert_pagination_info(wire::get_accounts_by_owner::PaginationInfo pagination) {
    return {pagination.has_more, std::move(pagination.next_cursor)};
}

types::StakeAccountInfo convert_stake_account_info(wire::get_stake_account::StakeAccountInfo stake) {
    // Positional like the account conversion: the three u64 balances and the four texts each sit
    // next to members of the same type, so the order here must track types::StakeAccountInfo
    // exactly.
    return {stake.state,
            stake.kelvins,
            stake.delegated_balance,
            stake.undelegated_balance,
            stake.activation_requested,
            stake.deactivation_requested,
            std::move(stake.validator),
            std::move(stake.admin_authority),
            std::move(stake.withdraw_authority),
            std::move(stake.reward_receiver)};
}

types::TokenBalance convert_token_balance(wire::get_token_account_balance::TokenAccountBalance balance) {
    // The node's ui_amount is dropped; only the amount text, the decimals and ui_amount_string are
    // kept.
    return {std::move(balance.amount), balance.decimals, std::move(balance.ui_amount_string)};
}

std::uint64_t HttpRpcClient::get_balance(const ledger::Pubkey& pubkey) {
    using namespace wire::get_balance;
    // Version 0 and the key's text; the context is discarded and the balance in kelvin returned as
    // is.
    return call_with<GetBalanceResponse>("getBalance", GetBalanceRequest{0, pubkey.to_string()}).value;
}

std::optional<types::AccountInfo> HttpRpcClient::find_account_info(const ledger::Pubkey& pubkey) {
    using namespace wire::get_account_info;
    // "config" is always sent, as an object of nulls.
    const GetAccountInfoRequest request{0, pubkey.to_string(), GetAccountInfoConfig{}};
    // A null or missing value, meaning no account, yields an empty optional rather than an error.
    return convert_optional_account(call_with<AccountInfoResponse>("getAccountInfo", request).value);
}

types::AccountInfo HttpRpcClient::get_account_info(const ledger::Pubkey& pubkey) {
    std::optional<types::AccountInfo> account = find_account_info(pubkey);
    // Unlike find_account_info, absence is an error here; the message is the constant with the
    // key's text appended directly.
    if (!account) throw client_error(std::string(messages::ACCOUNT_DOES_NOT_EXIST) + pubkey.to_string());
    return std::move(*account);
}

types::MultipleAccounts HttpRpcClient::get_multiple_accounts(const std::vector<ledger::Pubkey>& pubkeys) {
    using namespace wire::get_multiple_accounts;
    auto response = call_with<MultipleAccountsResponse>(
        "getMultipleAccounts", GetMultipleAccountsRequest{0, base58_texts(std::span(pubkeys))});
    // Each entry goes through convert_optional_account, so an address without an account stays an
    // empty entry instead of raising.
    return convert_list(std::move(response.value), convert_optional_account);
}

types::AccountsByOwnerPage HttpRpcClient::get_accounts_by_owner(const ledger::Pubkey& owner,
                                                                const std::optional<OwnerAccountFilter>& filter,
                                                                const std::optional<PaginationConfig>& config) {
    using namespace wire::get_accounts_by_owner;
    // No filter lists the program accounts; the configuration is always sent, as {} when nothing is set.
    GetAccountsByOwnerRequest request{0, owner.to_string(), ProgramAccounts{}, GetAccountsByOwnerConfig{}};
    // The lambda's return type turns whichever alternative the caller chose into the matching
    // alternative of the wire AccountFilter.
    if (filter) request.filter = std::visit([](const auto& chosen) -> AccountFilter { return chosen; }, *filter);
    // request.config was engaged at construction, so the arrows below are always valid.
    if (config) {
        // An unset limit is not copied, so it stays out of the written config, which becomes {}
        // when nothing is set.
        if (config->limit) request.config->limit = *config->limit;
        request.config->after = config->after;
    }
    auto response = call_with<GetAccountsByOwnerResponse>("getAccountsByOwner", request);
    // Each entry's address is parsed; one bad key throws and no page is returned.
    auto accounts = convert_list(std::move(response.value), convert_owner_account);
    std::optional<types::PaginationInfo> pagination;
    // Absent when the node sent no pagination; otherwise its snake-case keys become the kit's
    // camelCase record.
    if (response.pagination) pagination = convert_pagination_info(std::move(*response.pagination));
    return {std::move(accounts), std::move(pagination)};
}

std::vector<types::AllAccountsEntry> HttpRpcClient::get_all_accounts(
    const std::optional<wire::get_all_accounts::GetAllAccountsConfig>& config) {
    using namespace wire::get_all_accounts;
    // An empty config is left out of the request, since GetAllAccountsRequest omits unset members;
    // entry addresses stay unparsed text.
    return convert_list(call_with<GetAllAccountsResponse>("getAllAccounts", GetAllAccountsRequest{0, config}).value,
                        convert_all_accounts_entry);
}

types::StakeAccount HttpRpcClient::get_stake_account(const ledger::Pubkey& pubkey) {
    using namespace wire::get_stake_account;
    // use_frozen is always sent as false.
    const GetStakeAccountRequest request{0, pubkey.to_string(), false};
    auto response = call_with<GetStakeAccountResponse>("getStakeAccount", request);
    // No value means no stake account: an empty StakeAccount, not an error.
    if (!response.value) return std::nullopt;
    return convert_stake_account_info(std::move(*response.value));
}

types::TokenBalance HttpRpcClient::get_token_account_balance(const ledger::Pubkey& pubkey) {
    using namespace wire::get_token_account_balance;
    const GetTokenAccountBalanceRequest request{0, pubkey.to_string()};
    return convert_token_balance(
        call_with<GetTokenAccountBalanceResponse>("getTokenAccountBalance", request).value);
}

std::uint64_t HttpRpcClient::get_minimum_balance_for_rent_exemption(std::uint64_t data_length) {
    using wire::get_minimum_balance_for_rent_exemption::GetMinimumBalanceForRentExemptionRequest;
    // The reply's result is read straight as a u64, with no context envelope, unlike the other
    // methods here.
    return call_with<std::uint64_t>("getMinimumBalanceForRentExemption",
                                    GetMinimumBalanceForRentExemptionRequest{0, data_length});
}

}  // namespace velmo::rpc
