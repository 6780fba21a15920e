#pragma once
// BLAKE3 in its default hash mode with 32-byte output. Our own portable implementation (no Debian package has
// one), written after the BLAKE3 paper's reference design: chunks of 1024 bytes hashed as 16 blocks of 64,
// chunk chaining values merged pairwise in a binary tree, the last node compressed with the ROOT flag.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/crypto/bytes.hpp"

namespace velmo::crypto {

inline constexpr std::size_t BLAKE3_OUT_BYTES = 32;
inline constexpr std::size_t BLAKE3_BLOCK_BYTES = 64;
inline constexpr std::size_t BLAKE3_CHUNK_BYTES = 1024;
/// Enough chaining values for 2^54 chunks, which is 2^64 bytes of input.
inline constexpr std::size_t BLAKE3_MAX_DEPTH = 54;

using Blake3Digest = std::array<Byte, BLAKE3_OUT_BYTES>;

/// Incremental hasher: update() any number of times with pieces of any size, then finalize(), which does not
/// change the state (more input may follow).
class Blake3Hasher {
public:
    Blake3Hasher() noexcept;
    void update(ByteView input) noexcept;
    Blake3Digest finalize() const noexcept;

private:
    using Words = std::array<std::uint32_t, 8>;

    struct ChunkState {
        Words cv;
        std::uint64_t chunk_counter = 0;
        std::array<Byte, BLAKE3_BLOCK_BYTES> block{};
        std::size_t block_len = 0;
        std::size_t blocks_compressed = 0;
        std::size_t len() const noexcept { return BLAKE3_BLOCK_BYTES * blocks_compressed + block_len; }
    };

    void push_chunk_cv(Words cv, std::uint64_t total_chunks) noexcept;

    ChunkState m_chunk;
    std::array<Words, BLAKE3_MAX_DEPTH> m_cv_stack{};
    std::size_t m_cv_stack_len = 0;
};

/// The 32-byte BLAKE3 hash of `input`.
Blake3Digest blake3_hash(ByteView input) noexcept;

}  // namespace velmo::crypto
