#pragma once
// The BIP-39 English word list, compiled in from data/bip39-english.txt (cmake/embed.cmake).
#include <cstddef>
#include <span>
#include <string_view>

namespace velmo::keyring {

inline constexpr std::size_t BIP39_WORD_COUNT = 2048;
/// Each word stands for 11 bits.
inline constexpr std::size_t BIP39_BITS_PER_WORD = 11;

/// The 2048 words in list order (which is also ascending byte order).
std::span<const std::string_view, BIP39_WORD_COUNT> bip39_english_words() noexcept;

}  // namespace velmo::keyring
