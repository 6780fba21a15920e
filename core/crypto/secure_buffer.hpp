#pragma once
// Self-wiping holders for secret material: seeds, secret keys, plaintexts, mnemonic copies.
// Wiping goes through sodium_memzero so that the compiler cannot drop it.
#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <sodium/utils.h>

#include "core/crypto/bytes.hpp"

namespace velmo::crypto {

/// A fixed-size secret, zeroed when destroyed or overwritten by a move.
template <std::size_t N>
class SecretArray {
public:
    SecretArray() noexcept { m_bytes.fill(0); }
    explicit SecretArray(ByteView bytes) noexcept;  // copies min(N, size) bytes; callers check the size
    SecretArray(const SecretArray& other) noexcept : m_bytes(other.m_bytes) {}
    SecretArray& operator=(const SecretArray& other) noexcept {
        if (this != &other) m_bytes = other.m_bytes;
        return *this;
    }
    ~SecretArray() { wipe(); }

    static constexpr std::size_t size() noexcept { return N; }
    Byte* data() noexcept { return m_bytes.data(); }
    const Byte* data() const noexcept { return m_bytes.data(); }
    Byte& operator[](std::size_t i) noexcept { return m_bytes[i]; }
    const Byte& operator[](std::size_t i) const noexcept { return m_bytes[i]; }
    ByteView view() const noexcept { return {m_bytes.data(), N}; }
    std::span<Byte, N> span() noexcept { return std::span<Byte, N>(m_bytes); }
    void wipe() noexcept { sodium_memzero(m_bytes.data(), N); }

private:
    std::array<Byte, N> m_bytes;
};

template <std::size_t N>
SecretArray<N>::SecretArray(ByteView bytes) noexcept {
    m_bytes.fill(0);
    const std::size_t n = bytes.size() < N ? bytes.size() : N;
    for (std::size_t i = 0; i < n; ++i) m_bytes[i] = bytes[i];
}

/// A variable-size secret byte string, zeroed when destroyed. It never grows, so no unwiped copy of a smaller
/// buffer is ever left behind: its size is fixed by the constructor.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size) : m_bytes(size, 0) {}
    explicit SecretBytes(ByteView bytes) : m_bytes(bytes.begin(), bytes.end()) {}
    SecretBytes(const SecretBytes&) = default;
    SecretBytes& operator=(const SecretBytes& other) {
        if (this != &other) {
            wipe();
            m_bytes = other.m_bytes;
        }
        return *this;
    }
    SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) { other.m_bytes.clear(); }
    SecretBytes& operator=(SecretBytes&& other) noexcept {
        if (this != &other) {
            wipe();
            m_bytes = std::move(other.m_bytes);
            other.m_bytes.clear();
        }
        return *this;
    }
    ~SecretBytes() { wipe(); }

    std::size_t size() const noexcept { return m_bytes.size(); }
    bool empty() const noexcept { return m_bytes.empty(); }
    Byte* data() noexcept { return m_bytes.data(); }
    const Byte* data() const noexcept { return m_bytes.data(); }
    ByteView view() const noexcept { return {m_bytes.data(), m_bytes.size()}; }
    void wipe() noexcept {
        if (!m_bytes.empty()) sodium_memzero(m_bytes.data(), m_bytes.size());
    }

private:
    Bytes m_bytes;
};

/// A secret text (a mnemonic working copy, a password), zeroed when destroyed.
class SecretString {
public:
    SecretString() = default;
    explicit SecretString(std::string_view text) : m_text(text) {}
    /// Takes over the storage of a plain string that holds a secret, so that no unwiped copy of it stays behind
    /// (what a short text kept in the source's inline buffer is wiped).
    static SecretString adopt(std::string&& text) noexcept {
        SecretString secret;
        secret.m_text = std::move(text);
        wipe_storage(text);
        return secret;
    }
    SecretString(const SecretString&) = default;
    SecretString& operator=(const SecretString& other) {
        if (this != &other) {
            wipe();
            m_text = other.m_text;
        }
        return *this;
    }
    // A moved short string keeps its characters in the source's inline buffer, so the source is wiped.
    SecretString(SecretString&& other) noexcept : m_text(std::move(other.m_text)) { other.wipe(); }
    SecretString& operator=(SecretString&& other) noexcept {
        if (this != &other) {
            wipe();
            m_text = std::move(other.m_text);
            other.wipe();
        }
        return *this;
    }
    ~SecretString() { wipe(); }

    const std::string& str() const noexcept { return m_text; }
    std::string_view view() const noexcept { return m_text; }
    std::size_t size() const noexcept { return m_text.size(); }
    bool empty() const noexcept { return m_text.empty(); }
    /// Appends without leaving an unwiped shorter copy behind: reserve first, then append.
    void reserve(std::size_t n) {
        if (n <= m_text.capacity()) return;
        std::string bigger;
        bigger.reserve(n);
        bigger.append(m_text);
        wipe();
        m_text.swap(bigger);
    }
    void append(std::string_view text) {
        reserve(m_text.size() + text.size());
        m_text.append(text);
    }
    /// Zeroes the whole storage, including what lies past the current size, then empties the text. Growing to
    /// the capacity never reallocates, and it makes every stored byte part of the string that is zeroed.
    void wipe() noexcept { wipe_storage(m_text); }

private:
    static void wipe_storage(std::string& text) noexcept {
        text.resize(text.capacity());
        sodium_memzero(text.data(), text.size());
        text.clear();
    }

    std::string m_text;
};

}  // namespace velmo::crypto
