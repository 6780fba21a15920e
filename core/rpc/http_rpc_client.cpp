#include "core/rpc/http_rpc_client.hpp"

#include <utility>

namespace velmo::rpc {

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
