#pragma once
// The wire form of messages and transactions. A wire record lists its fields once, in wire order,
// in `static void fields(auto& self, auto& io)`; the size pass and the write pass both run over that list, so
// the computed length and the written bytes cannot drift apart. Field kinds: one byte (u8, bool as 00/01),
// 8-byte little-endian integers, fixed-size keys and signatures, records, and std::vector as a compact-u16
// count followed by its elements.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/crypto/bytes.hpp"
#include "core/crypto/little_endian.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/short_vec.hpp"
#include "core/ledger/signature.hpp"

namespace velmo::ledger::wire {

template <class T, class Io>
concept Record = requires(const T& value, Io& io) { T::fields(value, io); };

/// The exact byte length of a record. Throws SerializeError for a sequence longer than 65535 elements, so an
/// oversized record fails before anything is allocated or written.
class SizePass {
public:
    template <class... Fields>
    void operator()(const Fields&... fields) {
        (add(fields), ...);
    }
    std::size_t size() const noexcept { return m_size; }

private:
    void add(std::uint8_t) noexcept { m_size += 1; }
    void add(bool) noexcept { m_size += 1; }
    void add(std::int64_t) noexcept { m_size += sizeof(std::int64_t); }
    void add(std::uint64_t) noexcept { m_size += sizeof(std::uint64_t); }
    void add(const Pubkey&) noexcept { m_size += PUBKEY_BYTES; }
    void add(const Signature&) noexcept { m_size += SIGNATURE_BYTES; }
    template <class T>
    void add(const std::vector<T>& items) {
        m_size += compact_u16_len(checked_compact_u16_len(items.size()));
        if constexpr (std::is_same_v<T, std::uint8_t>) {
            m_size += items.size();
        } else {
            for (const T& item : items) add(item);
        }
    }
    template <class T>
        requires Record<T, SizePass>
    void add(const T& record) {
        T::fields(record, *this);
    }

    std::size_t m_size = 0;
};

/// Appends a record's bytes. Run it after SizePass has checked every length and the buffer has been reserved
/// to that size, so that nothing reallocates while writing.
class WritePass {
public:
    explicit WritePass(crypto::Bytes& out) noexcept : m_out(out) {}
    template <class... Fields>
    void operator()(const Fields&... fields) {
        (add(fields), ...);
    }

private:
    void add(std::uint8_t value) { m_out.push_back(value); }
    void add(bool value) { m_out.push_back(value ? 1 : 0); }
    void add(std::int64_t value) { add_le(static_cast<std::uint64_t>(value)); }
    void add(std::uint64_t value) { add_le(value); }
    void add(const Pubkey& key) { m_out.insert(m_out.end(), key.bytes().begin(), key.bytes().end()); }
    void add(const Signature& signature) {
        m_out.insert(m_out.end(), signature.bytes().begin(), signature.bytes().end());
    }
    template <class T>
    void add(const std::vector<T>& items) {
        encode_compact_u16(checked_compact_u16_len(items.size()), m_out);
        if constexpr (std::is_same_v<T, std::uint8_t>) {
            m_out.insert(m_out.end(), items.begin(), items.end());
        } else {
            for (const T& item : items) add(item);
        }
    }
    template <class T>
        requires Record<T, WritePass>
    void add(const T& record) {
        T::fields(record, *this);
    }
    void add_le(std::uint64_t value) {
        crypto::append_little_endian(m_out, value, sizeof value);
    }

    crypto::Bytes& m_out;
};

/// The record's bytes, allocated once at their exact length. Throws SerializeError ("length larger than u16").
template <class T>
crypto::Bytes serialize(const T& record) {
    SizePass size;
    T::fields(record, size);
    crypto::Bytes out;
    out.reserve(size.size());
    WritePass write(out);
    T::fields(record, write);
    return out;
}

}  // namespace velmo::ledger::wire
