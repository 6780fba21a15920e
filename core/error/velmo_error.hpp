#pragma once
// The kit's one error type: 16 variants, each a fixed lead-in followed by its detail.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::error {

/// Room beyond its own size that a detail taken from a node's reply is made with: the lead-in of its display text,
/// and the head that replaces the lead-in where the error becomes a Python exception ("VelmoException:
/// [Network:2003] "), then go in front of it without moving a large detail.
inline constexpr std::size_t DETAIL_HEAD_ROOM = 64;

/// Variant index order is part of the contract (0..15).
enum class ErrorKind : std::uint8_t {
    Io,
    Rpc,
    ParsePubkey,
    InvalidBlockhashFormat,
    Keyring,
    Wallet,
    Config,
    Transaction,
    Network,
    Password,
    Encryption,
    Json,
    Bip32,
    InvalidInput,
    SerializationError,
    TransactionTimeout,
};

inline constexpr std::size_t ERROR_KIND_COUNT = 16;

/// The variant's name exactly as written in ErrorKind ("Io", "Rpc", ... "TransactionTimeout").
std::string_view error_kind_name(ErrorKind kind) noexcept;

/// Payload of `Rpc`. Failures found by the client itself carry code 0 and no status. Its display text is the
/// message alone (status and code are not shown).
struct RpcErrorDetails {
    std::optional<std::uint16_t> status;
    std::int64_t code = 0;
    std::string message;

    /// The debug form: `RpcErrorDetails { status: Some(404), code: -32601, message: "..." }`.
    std::string debug() const;
};

class VelmoError : public std::exception {
public:
    // One named factory per variant; `detail` is the payload's text form. The variants whose payload is a
    // platform or parse error take that payload's debug form as well; when it is empty, the debug form shows
    // the detail quoted like a text payload.
    static VelmoError io(std::string detail, std::string payload_debug = {}) {
        return {ErrorKind::Io, std::move(detail), std::move(payload_debug)};
    }
    static VelmoError rpc(RpcErrorDetails details);
    static VelmoError parse_pubkey(std::string detail, std::string payload_debug = {}) {
        return {ErrorKind::ParsePubkey, std::move(detail), std::move(payload_debug)};
    }
    static VelmoError invalid_blockhash_format(std::string detail, std::string payload_debug = {}) {
        return {ErrorKind::InvalidBlockhashFormat, std::move(detail), std::move(payload_debug)};
    }
    static VelmoError keyring(std::string detail) { return {ErrorKind::Keyring, std::move(detail)}; }
    static VelmoError wallet(std::string detail) { return {ErrorKind::Wallet, std::move(detail)}; }
    static VelmoError config(std::string detail) { return {ErrorKind::Config, std::move(detail)}; }
    static VelmoError transaction(std::string detail) { return {ErrorKind::Transaction, std::move(detail)}; }
    static VelmoError network(std::string detail, std::string payload_debug = {}) {
        return {ErrorKind::Network, std::move(detail), std::move(payload_debug)};
    }
    static VelmoError password(std::string detail) { return {ErrorKind::Password, std::move(detail)}; }
    static VelmoError encryption(std::string detail) { return {ErrorKind::Encryption, std::move(detail)}; }
    static VelmoError json(std::string detail, std::string payload_debug = {}) {
        return {ErrorKind::Json, std::move(detail), std::move(payload_debug)};
    }
    static VelmoError bip32(std::string detail, std::string payload_debug = {}) {
        return {ErrorKind::Bip32, std::move(detail), std::move(payload_debug)};
    }
    static VelmoError invalid_input(std::string detail) { return {ErrorKind::InvalidInput, std::move(detail)}; }
    static VelmoError serialization(std::string detail) {
        return {ErrorKind::SerializationError, std::move(detail)};
    }
    static VelmoError transaction_timeout() { return {ErrorKind::TransactionTimeout, std::string()}; }

    ErrorKind kind() const noexcept { return m_kind; }
    /// The payload's text form (for `Rpc`, the message alone; empty for `TransactionTimeout`): the display text
    /// after its lead-in.
    std::string_view detail() const noexcept { return std::string_view(m_text).substr(m_detail_offset); }
    /// The `Rpc` payload (its message a copy of detail()); present exactly when kind() is Rpc.
    std::optional<RpcErrorDetails> rpc_details() const;
    /// The Display text: the variant's lead-in with the detail in place.
    const char* what() const noexcept override { return m_text.c_str(); }
    const std::string& text() const noexcept { return m_text; }
    /// The Debug form: variant name and the payload's debug form in parentheses (`Keyring("...")`,
    /// `Rpc(RpcErrorDetails { ... })`); `TransactionTimeout` is its bare name.
    std::string debug() const;
    /// Hands the display text over to the last user of the error (the Python boundary, which makes its own text
    /// of it), so that a large detail is never held twice; the error's texts are empty afterwards.
    std::string release_text() noexcept;

    /// Keeps `cause`, the error that this one's fixed text leaves out (the last failed request of a wait that ran
    /// out of attempts), for the Python exception's __cause__. Neither text changes.
    void set_cause(VelmoError cause);
    /// The kept cause, if any.
    const VelmoError* cause() const noexcept { return m_cause.get(); }
    /// Hands the cause over to the last user of the error (see release_text); none is kept afterwards.
    std::shared_ptr<VelmoError> take_cause() noexcept { return std::move(m_cause); }

private:
    VelmoError(ErrorKind kind, std::string detail, std::string payload_debug = {});

    // The display text holds the detail once, after the lead-in: a node's reply of any size may be the detail.
    ErrorKind m_kind;
    std::string m_text;
    std::size_t m_detail_offset = 0;
    std::string m_payload_debug;
    std::optional<std::uint16_t> m_rpc_status;  // `Rpc` only
    std::int64_t m_rpc_code = 0;                // `Rpc` only
    std::shared_ptr<VelmoError> m_cause;        // shared by copies: an exception may be copied as it is thrown
};

}  // namespace velmo::error
