#include "core/rpc/http_rpc_client.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace velmo::rpc {

namespace {

/// A wire method and whether its request may go out again on a fresh connection.
struct MethodResend {
    std::string_view method;
    Resend resend;
};

/// Every wire method that an operation calls, with its rule: Resend::Allowed for a method that only reads,
/// Resend::Never for one that changes state on the node (a transaction submitted, the faucet's airdrop, which the
/// node signs and takes, an epoch change). A method without a row goes out once at most, so that a write whose row
/// was forgotten can never reach the node twice.
constexpr MethodResend RESEND_RULES[] = {
    // accounts
    {"getBalance", Resend::Allowed},
    {"getAccountInfo", Resend::Allowed},
    {"getMultipleAccounts", Resend::Allowed},
    {"getAccountsByOwner", Resend::Allowed},
    {"getAllAccounts", Resend::Allowed},
    {"getStakeAccount", Resend::Allowed},
    {"getTokenAccountBalance", Resend::Allowed},
    {"getMinimumBalanceForRentExemption", Resend::Allowed},
    // blocks
    {"getBlock", Resend::Allowed},
    {"getBlocks", Resend::Allowed},
    {"getBlockHeight", Resend::Allowed},
    {"getEpochInfo", Resend::Allowed},
    {"getRecentValidatorConfigHash", Resend::Allowed},
    // network
    {"getHealth", Resend::Allowed},
    {"getValidatorHealth", Resend::Allowed},
    {"getClusterNodes", Resend::Allowed},
    {"getConnectedFullNodes", Resend::Allowed},
    {"getConnectedValidators", Resend::Allowed},
    {"getValidatorAccounts", Resend::Allowed},
    {"getSecretSharingPubkey", Resend::Allowed},
    {"submitEpochChange", Resend::Never},
    // sending
    {"sendTransaction", Resend::Never},
    {"requestAirdrop", Resend::Never},
    {"getSignatureStatuses", Resend::Allowed},
    {"isBlockhashValid", Resend::Allowed},
    {"getFeeForMessage", Resend::Allowed},
    // subscriptions
    {"getSubscription", Resend::Allowed},
    {"getTriggeredTransactions", Resend::Allowed},
    {"getWorkflowLineage", Resend::Allowed},
    {"getRexRequests", Resend::Allowed},
    {"getRexMissedDuties", Resend::Allowed},
    // transactions
    {"getTransaction", Resend::Allowed},
    {"getTransactionCount", Resend::Allowed},
    {"getSignaturesForAddress", Resend::Allowed},
    {"getTransactions", Resend::Allowed},
};

/// The rule of `method` in RESEND_RULES, its name compared byte for byte; Resend::Never for a method without a row.
[[nodiscard]] constexpr Resend resend_rule_of(std::string_view method) noexcept {
    const auto* const row = std::ranges::find(RESEND_RULES, method, &MethodResend::method);
    return row == std::ranges::end(RESEND_RULES) ? Resend::Never : row->resend;
}

}  // namespace

HttpRpcClient::HttpRpcClient(std::string url, runtime::Clock& clock)
    : m_url(std::move(url)), m_transport(std::make_unique<HttpTransport>(m_url)), m_clock(clock) {}

HttpRpcClient::HttpRpcClient(std::string url, std::unique_ptr<Transport> transport, runtime::Clock& clock)
    : m_url(std::move(url)), m_transport(std::move(transport)), m_clock(clock) {}

ReplyResult HttpRpcClient::exchange(std::string_view method, std::string body) {
    HttpReply reply = m_transport->post_json(body, resend_rule_of(method));
    std::string().swap(body);
    return ReplyResult(std::move(reply));
}

}  // namespace velmo::rpc
