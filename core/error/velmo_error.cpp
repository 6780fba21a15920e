/*
 * Builds each error's display text once, as the variant's lead-in from messages.hpp followed by
 * the detail, and records where the detail starts so that detail() and rpc_details() can slice it
 * back out instead of keeping a second copy. The Rpc factory passes the message as the detail and
 * keeps status and code in their own fields. debug() rebuilds the variant name and payload form
 * each time it is called.
 */
#include "core/error/velmo_error.hpp"

#include "core/error/messages.hpp"
#include "core/text/debug_quoted.hpp"
#include "core/text/replace_front.hpp"

namespace velmo::error {

namespace {

std::size_t index_of(ErrorKind kind) noexcept { return static_cast<std::size_t>(kind); }

// The lead-in put in front of the detail, in place where its room allows: a detail that is large (a node's reply)
// is held at most twice.
std::string display_text(ErrorKind kind, std::string detail) {
    // The lead-in is the whole sentence here, and the empty detail is dropped.
    if (kind == ErrorKind::TransactionTimeout) return std::string(messages::LEAD_INS[index_of(kind)]);
    text::replace_front(detail, 0, messages::LEAD_INS[index_of(kind)]);
    return detail;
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

// m_text is declared before m_detail_offset, so it is already built when the offset reads its
// size. For TransactionTimeout the offset is the full size, so detail() is empty; otherwise it is
// the lead-in's length, e.g. 14 for "Wallet error: ".
VelmoError::VelmoError(ErrorKind kind, std::string detail, std::string payload_debug)
    : m_kind(kind), m_text(display_text(kind, std::move(detail))),
      m_detail_offset(kind == ErrorKind::TransactionTimeout ? m_text.size()
                                                            : messages::LEAD_INS[index_of(kind)].size()),
      m_payload_debug(std::move(payload_debug)) {}

// Only the message enters the display text; status and code live beside it, since Display does not
// show them.
VelmoError VelmoError::rpc(RpcErrorDetails details) {
    VelmoError error(ErrorKind::Rpc, std::move(details.message));
    error.m_rpc_status = details.status;
    error.m_rpc_code = details.code;
    return error;
}

std::optional<RpcErrorDetails> VelmoError::rpc_details() const {
    if (m_kind != ErrorKind::Rpc) return std::nullopt;
    return RpcErrorDetails{m_rpc_status, m_rpc_code, std::string(detail())};
}

// Offset 0 stays within whatever text remains after the move, so detail() cannot slice past its
// end.
std::string VelmoError::release_text() noexcept {
    m_detail_offset = 0;
    return std::move(m_text);
}

void VelmoError::set_cause(VelmoError cause) { m_cause = std::make_shared<VelmoError>(std::move(cause)); }

std::string VelmoError::debug() const {
    std::string out(error_kind_name(m_kind));
    if (m_kind == ErrorKind::TransactionTimeout) {
        return out;
    }
    out += '(';
    if (m_kind == ErrorKind::Rpc) {
        // Never empty here, as the kind was just checked to be Rpc.
        out += rpc_details()->debug();
    } else if (!m_payload_debug.empty()) {
        out += m_payload_debug;
    } else {
        out += text::debug_quoted(detail());
    }
    out += ')';
    return out;
}

}  // namespace velmo::error
