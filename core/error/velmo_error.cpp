#include "core/error/velmo_error.hpp"

#include "core/error/messages.hpp"
#include "core/text/debug_quoted.hpp"

namespace velmo::error {

namespace {

std::size_t index_of(ErrorKind kind) noexcept { return static_cast<std::size_t>(kind); }

std::string display_text(ErrorKind kind, const std::string& detail) {
    std::string text(messages::LEAD_INS[index_of(kind)]);
    if (kind != ErrorKind::TransactionTimeout) {
        text += detail;
    }
    return text;
}

}  // namespace

std::string_view error_kind_name(ErrorKind kind) noexcept { return messages::KIND_NAMES[index_of(kind)]; }

std::string RpcErrorDetails::debug() const {
    std::string out = "RpcErrorDetails { status: ";
    out += status ? "Some(" + std::to_string(*status) + ")" : std::string("None");
    out += ", code: ";
    out += std::to_string(code);
    out += ", message: ";
    out += text::debug_quoted(message);
    out += " }";
    return out;
}

VelmoError::VelmoError(ErrorKind kind, std::string detail, std::string payload_debug)
    : m_kind(kind), m_detail(std::move(detail)), m_payload_debug(std::move(payload_debug)),
      m_text(display_text(m_kind, m_detail)) {}

VelmoError VelmoError::rpc(RpcErrorDetails details) {
    VelmoError error(ErrorKind::Rpc, details.text());
    error.m_rpc = std::move(details);
    return error;
}

std::string VelmoError::debug() const {
    std::string out(error_kind_name(m_kind));
    if (m_kind == ErrorKind::TransactionTimeout) {
        return out;
    }
    out += '(';
    if (m_rpc) {
        out += m_rpc->debug();
    } else if (!m_payload_debug.empty()) {
        out += m_payload_debug;
    } else {
        out += text::debug_quoted(m_detail);
    }
    out += ')';
    return out;
}

}  // namespace velmo::error
