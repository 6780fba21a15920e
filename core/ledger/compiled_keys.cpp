/*
 * Builds message key lists by merging every named key into a sorted map of signer and writable
 * flags. It then splits that map into four flag groups behind the payer and checks that the counts
 * fit one-byte fields.
 */
#include "core/ledger/compiled_keys.hpp"

namespace velmo::ledger {

CompileError CompileError::account_index_overflow() {
    return {Kind::AccountIndexOverflow, "account index overflowed during compilation"};
}

CompileError CompileError::unknown_instruction_key(const Pubkey& key) {
    return {Kind::UnknownInstructionKey, "encountered unknown account key `" + key.to_string() + "` during instruction compilation"};
}

void CompiledKeys::merge(const Pubkey& key, bool is_signer, bool is_writable) {
    // operator[] inserts a key seen for the first time with both flags false, so a program id
    // merged with no flags still gets an entry. Later merges only OR flags in, so a key named
    // read-only once and writable once ends up writable.
    CompiledKeyMeta& meta = m_key_meta_map[key];
    meta.is_signer = meta.is_signer || is_signer;
    meta.is_writable = meta.is_writable || is_writable;
}

void CompiledKeys::merge_payer(const std::optional<Pubkey>& payer) {
    // The payer is merged last, but because merging only ORs flags, the result is the same as
    // merging it first.
    m_payer = payer;
    if (payer) merge(*payer, true, true);
}

CompiledKeys CompiledKeys::compile(std::span<const Instruction> instructions, const std::optional<Pubkey>& payer) {
    CompiledKeys keys;
    for (const Instruction& instruction : instructions) {
        keys.merge(instruction.program_id, false, false);
        for (const AccountMeta& meta : instruction.accounts) keys.merge(meta.pubkey, meta.is_signer, meta.is_writable);
    }
    keys.merge_payer(payer);
    return keys;
}

CompiledKeys CompiledKeys::compile_metas(std::span<const AccountMeta> metas, const std::optional<Pubkey>& payer) {
    CompiledKeys keys;
    for (const AccountMeta& meta : metas) keys.merge(meta.pubkey, meta.is_signer, meta.is_writable);
    keys.merge_payer(payer);
    return keys;
}

MessageComponents CompiledKeys::try_into_message_components() const {
    std::vector<Pubkey> writable_signers, readonly_signers, writable_non_signers, readonly_non_signers;
    // The payer leads the list whatever its merged flags are, and the loop skips it so it is not
    // listed twice. The map iterates in ascending key order, so each group comes out sorted.
    if (m_payer) writable_signers.push_back(*m_payer);
    for (const auto& [key, meta] : m_key_meta_map) {
        if (m_payer && key == *m_payer) continue;
        auto& group = meta.is_signer ? (meta.is_writable ? writable_signers : readonly_signers)
                                     : (meta.is_writable ? writable_non_signers : readonly_non_signers);
        group.push_back(key);
    }
    const std::size_t signers = writable_signers.size() + readonly_signers.size();
    const std::size_t total = signers + writable_non_signers.size() + readonly_non_signers.size();
    // These checks run before the uint8_t casts below. Example: a payer plus 150 writable and 150
    // read-only non-signers gives 1 signer and 150 read-only keys, both within 255, but 301 keys
    // in all, so this throws.
    if (signers > MAX_HEADER_COUNT || readonly_non_signers.size() > MAX_HEADER_COUNT || total > MAX_MESSAGE_KEYS) {
        throw CompileError::account_index_overflow();
    }

    MessageComponents components;
    components.header = {static_cast<std::uint8_t>(signers), static_cast<std::uint8_t>(readonly_signers.size()),
                         static_cast<std::uint8_t>(readonly_non_signers.size())};
    components.account_keys.reserve(total);
    for (const auto* group : {&writable_signers, &readonly_signers, &writable_non_signers, &readonly_non_signers}) {
        components.account_keys.insert(components.account_keys.end(), group->begin(), group->end());
    }
    return components;
}

MessageComponents order_message_keys(const std::optional<Pubkey>& payer, std::span<const AccountMeta> metas) {
    return CompiledKeys::compile_metas(metas, payer).try_into_message_components();
}

}  // namespace velmo::ledger
