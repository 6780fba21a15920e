#include "core/rpc/http_rpc_client.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace velmo::rpc {

namespace {

/// The wire methods that change state on the node: a transaction submitted, the faucet's airdrop (a transfer that the
/// node signs and takes), an epoch change. Every other method only reads.
constexpr std::string_view STATE_CHANGING_METHODS[] = {"sendTransaction", "requestAirdrop", "submitEpochChange"};

/// Whether `method` is one of STATE_CHANGING_METHODS, byte for byte.
[[nodiscard]] constexpr bool changes_node_state(std::string_view method) noexcept {
    return std::ranges::find(STATE_CHANGING_METHODS, method) != std::ranges::end(STATE_CHANGING_METHODS);
}

}  // namespace

HttpRpcClient::HttpRpcClient(std::string url, runtime::Clock& clock)
    : m_url(std::move(url)), m_transport(std::make_unique<HttpTransport>(m_url)), m_clock(clock) {}

HttpRpcClient::HttpRpcClient(std::string url, std::unique_ptr<Transport> transport, runtime::Clock& clock)
    : m_url(std::move(url)), m_transport(std::move(transport)), m_clock(clock) {}

ReplyResult HttpRpcClient::exchange(std::string_view method, std::string body) {
    HttpReply reply = m_transport->post_json(body, changes_node_state(method) ? Resend::Never : Resend::Allowed);
    std::string().swap(body);
    return ReplyResult(std::move(reply));
}

}  // namespace velmo::rpc
