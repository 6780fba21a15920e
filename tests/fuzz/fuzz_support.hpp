#pragma once
// What every fuzz target shares: the input as bytes or text, and the check of an invariant. A target lets only
// the kit's own errors of the parser under test pass; any other exception leaves LLVMFuzzerTestOneInput and ends
// the run, which libFuzzer (or the replay driver) reports with the input that caused it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/crypto/bytes.hpp"

namespace velmo::fuzz {

inline crypto::ByteView bytes_of(const std::uint8_t* data, std::size_t size) noexcept { return {data, size}; }

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) noexcept {
    return {reinterpret_cast<const char*>(data), size};
}

inline bool same_bytes(crypto::ByteView a, crypto::ByteView b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

/// Stops the process with `what` unless `holds`: a broken invariant is a finding, like a crash.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

}  // namespace velmo::fuzz
