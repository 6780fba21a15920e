#include "core/rpc/http_rpc_client.hpp"

#include <utility>

namespace velmo::rpc {

HttpRpcClient::HttpRpcClient(std::string url, runtime::Clock& clock)
    : m_url(std::move(url)), m_transport(std::make_unique<HttpTransport>(m_url)), m_clock(clock) {}

HttpRpcClient::HttpRpcClient(std::string url, std::unique_ptr<Transport> transport, runtime::Clock& clock)
    : m_url(std::move(url)), m_transport(std::move(transport)), m_clock(clock) {}

nlohmann::ordered_json HttpRpcClient::call_for_result(std::string_view method, const nlohmann::ordered_json& params) {
    const std::uint64_t id = m_next_id.take();
    const std::string body = write_request_body(id, method, params);
    return read_reply_result(m_transport->post_json(body));
}

}  // namespace velmo::rpc
