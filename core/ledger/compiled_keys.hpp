#pragma once
// CompiledKeys: the merge of every key a message names, with its signer and writable flags, and the ordering of
// those keys into the message's key list and header. The kit's own transaction builder orders its
// keys with order_message_keys below, so both writers produce the same key list.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ledger/instruction.hpp"
#include "core/ledger/message_header.hpp"
#include "core/ledger/pubkey.hpp"

namespace velmo::ledger {

/// The most keys a message can index with one byte.
inline constexpr std::size_t MAX_MESSAGE_KEYS = 256;
/// The most signer keys, and the most read-only non-signer keys, a one-byte header count holds.
inline constexpr std::size_t MAX_HEADER_COUNT = 255;

/// Compilation failures. Compiling keys produces only AccountIndexOverflow.
class CompileError : public std::runtime_error {
public:
    enum class Kind : std::uint8_t { AccountIndexOverflow, UnknownInstructionKey };
    static CompileError account_index_overflow();
    static CompileError unknown_instruction_key(const Pubkey& key);
    Kind kind() const noexcept { return m_kind; }

private:
    CompileError(Kind kind, const std::string& text) : std::runtime_error(text), m_kind(kind) {}
    Kind m_kind;
};

struct CompiledKeyMeta {
    bool is_signer = false;
    bool is_writable = false;
    friend bool operator==(const CompiledKeyMeta&, const CompiledKeyMeta&) = default;
};

/// The header and the ordered key list of a message.
struct MessageComponents {
    MessageHeader header;
    std::vector<Pubkey> account_keys;
};

class CompiledKeys {
public:
    /// Merges the keys of `instructions`: each program id with no flags, each account meta's flags ORed into its
    /// key's entry, and the payer (when given) as signer and writable.
    static CompiledKeys compile(std::span<const Instruction> instructions, const std::optional<Pubkey>& payer);
    /// The same merge over a flat list of metas (program ids passed as read-only non-signer metas), for callers
    /// with an instruction type of their own. Flags are ORed, so the order of `metas` does not matter.
    static CompiledKeys compile_metas(std::span<const AccountMeta> metas, const std::optional<Pubkey>& payer);

    /// Orders the keys: the payer (when given), then writable signers, read-only signers, writable non-signers
    /// and read-only non-signers, each group in ascending key bytes. Throws CompileError AccountIndexOverflow
    /// when there are more than 255 signer keys, more than 255 read-only non-signers, or more than 256 keys in
    /// all (the last check is ours: an index past 255 would not fit its byte, and we refuse rather than
    /// truncate it).
    MessageComponents try_into_message_components() const;

    const std::optional<Pubkey>& payer() const noexcept { return m_payer; }
    /// Every key with its merged flags, in key order.
    const std::map<Pubkey, CompiledKeyMeta>& key_meta_map() const noexcept { return m_key_meta_map; }

private:
    void merge(const Pubkey& key, bool is_signer, bool is_writable);
    void merge_payer(const std::optional<Pubkey>& payer);

    std::optional<Pubkey> m_payer;
    std::map<Pubkey, CompiledKeyMeta> m_key_meta_map;
};

/// The key ordering of a message in one call: CompiledKeys::compile_metas(metas, payer)
/// .try_into_message_components(). Throws CompileError AccountIndexOverflow as that function does.
MessageComponents order_message_keys(const std::optional<Pubkey>& payer, std::span<const AccountMeta> metas);

}  // namespace velmo::ledger
