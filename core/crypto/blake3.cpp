#include "core/crypto/blake3.hpp"

#include <algorithm>
#include <bit>

#include "core/crypto/little_endian.hpp"

namespace velmo::crypto {
namespace {

using Words = std::array<std::uint32_t, 8>;
using BlockWords = std::array<std::uint32_t, 16>;

constexpr std::size_t WORD_BYTES = 4;

constexpr Words IV = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
constexpr std::array<std::size_t, 16> MSG_PERMUTATION = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};
constexpr std::size_t ROUNDS = 7;

constexpr std::uint32_t CHUNK_START = 1U << 0;
constexpr std::uint32_t CHUNK_END = 1U << 1;
constexpr std::uint32_t PARENT = 1U << 2;
constexpr std::uint32_t ROOT = 1U << 3;

void g(BlockWords& s, std::size_t a, std::size_t b, std::size_t c, std::size_t d, std::uint32_t mx, std::uint32_t my) {
    s[a] = s[a] + s[b] + mx;
    s[d] = std::rotr(s[d] ^ s[a], 16);
    s[c] = s[c] + s[d];
    s[b] = std::rotr(s[b] ^ s[c], 12);
    s[a] = s[a] + s[b] + my;
    s[d] = std::rotr(s[d] ^ s[a], 8);
    s[c] = s[c] + s[d];
    s[b] = std::rotr(s[b] ^ s[c], 7);
}

void round(BlockWords& s, const BlockWords& m) {
    g(s, 0, 4, 8, 12, m[0], m[1]);  // columns
    g(s, 1, 5, 9, 13, m[2], m[3]);
    g(s, 2, 6, 10, 14, m[4], m[5]);
    g(s, 3, 7, 11, 15, m[6], m[7]);
    g(s, 0, 5, 10, 15, m[8], m[9]);  // diagonals
    g(s, 1, 6, 11, 12, m[10], m[11]);
    g(s, 2, 7, 8, 13, m[12], m[13]);
    g(s, 3, 4, 9, 14, m[14], m[15]);
}

// The compression function; only the first 8 words of its output are needed in the default 32-byte mode.
Words compress(const Words& cv, const BlockWords& block, std::uint64_t counter, std::uint32_t block_len, std::uint32_t flags) {
    BlockWords s = {cv[0], cv[1], cv[2], cv[3], cv[4], cv[5], cv[6], cv[7],
                    IV[0], IV[1], IV[2], IV[3], static_cast<std::uint32_t>(counter),
                    static_cast<std::uint32_t>(counter >> 32), block_len, flags};
    BlockWords m = block;
    for (std::size_t r = 0; r < ROUNDS; ++r) {
        round(s, m);
        if (r + 1 < ROUNDS) {
            BlockWords permuted{};
            for (std::size_t i = 0; i < permuted.size(); ++i) permuted[i] = m[MSG_PERMUTATION[i]];
            m = permuted;
        }
    }
    Words out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = s[i] ^ s[i + 8];
    return out;
}

// Little-endian words of a 64-byte block; bytes past `len` are zero.
BlockWords block_words(const Byte* bytes, std::size_t len) {
    std::array<Byte, BLAKE3_BLOCK_BYTES> padded{};
    std::copy(bytes, bytes + len, padded.begin());
    BlockWords words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = static_cast<std::uint32_t>(load_little_endian(&padded[WORD_BYTES * i], WORD_BYTES));
    }
    return words;
}

BlockWords parent_block(const Words& left, const Words& right) {
    BlockWords block{};
    std::copy(left.begin(), left.end(), block.begin());
    std::copy(right.begin(), right.end(), block.begin() + 8);
    return block;
}

// A node not yet compressed: the root is compressed with the ROOT flag, every other node without it.
struct Output {
    Words cv;
    BlockWords block;
    std::uint64_t counter;
    std::uint32_t block_len;
    std::uint32_t flags;

    Words chaining_value() const { return compress(cv, block, counter, block_len, flags); }
    Blake3Digest root_hash() const {
        const Words words = compress(cv, block, 0, block_len, flags | ROOT);
        Blake3Digest digest{};
        for (std::size_t i = 0; i < words.size(); ++i) {
            store_little_endian(words[i], WORD_BYTES, digest.begin() + static_cast<std::ptrdiff_t>(WORD_BYTES * i));
        }
        return digest;
    }
};

Output parent_output(const Words& left, const Words& right) {
    return {IV, parent_block(left, right), 0, static_cast<std::uint32_t>(BLAKE3_BLOCK_BYTES), PARENT};
}

// The last block of a chunk, flagged CHUNK_END (and CHUNK_START when it is also the first block).
Output chunk_output(const Words& cv, const std::array<Byte, BLAKE3_BLOCK_BYTES>& block, std::size_t block_len,
                    std::size_t blocks_compressed, std::uint64_t chunk_counter) {
    const std::uint32_t start = blocks_compressed == 0 ? CHUNK_START : 0;
    return {cv, block_words(block.data(), block_len), chunk_counter, static_cast<std::uint32_t>(block_len), start | CHUNK_END};
}

}  // namespace

Blake3Hasher::Blake3Hasher() noexcept { m_chunk.cv = IV; }

void Blake3Hasher::push_chunk_cv(Words cv, std::uint64_t total_chunks) noexcept {
    // Each trailing zero bit of the chunk count completes one subtree: merge it with the stack's top. The last
    // chunk is never pushed before more input arrives, so the tree stays lazy for finalize().
    while ((total_chunks & 1) == 0) {
        cv = parent_output(m_cv_stack[--m_cv_stack_len], cv).chaining_value();
        total_chunks >>= 1;
    }
    m_cv_stack[m_cv_stack_len++] = cv;
}

void Blake3Hasher::update(ByteView input) noexcept {
    std::size_t pos = 0;
    while (pos < input.size()) {
        if (m_chunk.len() == BLAKE3_CHUNK_BYTES) {
            // The chunk is full and more input follows, so it is not the root: close it and start the next.
            const Words cv = chunk_output(m_chunk.cv, m_chunk.block, m_chunk.block_len, m_chunk.blocks_compressed,
                                          m_chunk.chunk_counter)
                                 .chaining_value();
            const std::uint64_t total = m_chunk.chunk_counter + 1;
            push_chunk_cv(cv, total);
            m_chunk = ChunkState{};
            m_chunk.cv = IV;
            m_chunk.chunk_counter = total;
        }
        if (m_chunk.block_len == BLAKE3_BLOCK_BYTES) {
            // The block is full and more input follows, so it is not the chunk's last block.
            const std::uint32_t flags = m_chunk.blocks_compressed == 0 ? CHUNK_START : 0;
            m_chunk.cv = compress(m_chunk.cv, block_words(m_chunk.block.data(), BLAKE3_BLOCK_BYTES), m_chunk.chunk_counter,
                                  static_cast<std::uint32_t>(BLAKE3_BLOCK_BYTES), flags);
            ++m_chunk.blocks_compressed;
            m_chunk.block_len = 0;
        }
        const std::size_t take = std::min(BLAKE3_BLOCK_BYTES - m_chunk.block_len, input.size() - pos);
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(pos), take, m_chunk.block.begin() + static_cast<std::ptrdiff_t>(m_chunk.block_len));
        m_chunk.block_len += take;
        pos += take;
    }
}

Blake3Digest Blake3Hasher::finalize() const noexcept {
    Output output = chunk_output(m_chunk.cv, m_chunk.block, m_chunk.block_len, m_chunk.blocks_compressed, m_chunk.chunk_counter);
    for (std::size_t i = m_cv_stack_len; i > 0; --i) {
        output = parent_output(m_cv_stack[i - 1], output.chaining_value());
    }
    return output.root_hash();
}

Blake3Digest blake3_hash(ByteView input) noexcept {
    Blake3Hasher hasher;
    hasher.update(input);
    return hasher.finalize();
}

}  // namespace velmo::crypto
