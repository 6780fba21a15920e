// BLAKE3: every published vector of tests/data/blake3.json, one-shot and fed in uneven pieces.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/crypto/blake3.hpp"
#include "core/crypto/hex.hpp"

namespace velmo::crypto {
namespace {

// One vector from the data file: the input length and the expected hash as text, which is compared
// against hex_encode's output.
struct Blake3Case {
    std::size_t input_len;
    std::string hash;
};

std::vector<Blake3Case> load_cases() {
    std::ifstream file(std::string(VELMO_TEST_DATA_DIR) + "/blake3.json");
    const auto json = nlohmann::json::parse(file);
    std::vector<Blake3Case> cases;
    for (const auto& c : json.at("cases")) cases.push_back({c.at("input_len").get<std::size_t>(), c.at("hash").get<std::string>()});
    return cases;
}

// The vectors' input: bytes 0, 1, ..., 250, 0, 1, ... of the given length.
Bytes vector_input(std::size_t len) {
    // Byte i is i mod 251, so byte 250 is 250, byte 251 is 0 again and byte 300 is 49.
    Bytes input(len);
    for (std::size_t i = 0; i < len; ++i) input[i] = static_cast<Byte>(i % 251);
    return input;
}

TEST(Blake3, PublishedVectorsOneShot) {
    const auto cases = load_cases();
    ASSERT_FALSE(cases.empty());  // the file was found and read
    for (const auto& c : cases) {
        SCOPED_TRACE("input_len=" + std::to_string(c.input_len));
        EXPECT_EQ(hex_encode(blake3_hash(vector_input(c.input_len))), c.hash);
    }
}

TEST(Blake3, PublishedVectorsIncremental) {
    // Piece sizes that straddle block (64) and chunk (1024) boundaries in different ways.
    for (const std::size_t piece : {1UL, 63UL, 64UL, 65UL, 1000UL, 1024UL, 1025UL, 4096UL}) {
        for (const auto& c : load_cases()) {
            SCOPED_TRACE("input_len=" + std::to_string(c.input_len) + " piece=" + std::to_string(piece));
            const Bytes input = vector_input(c.input_len);
            Blake3Hasher hasher;
            // The last piece is cut to the bytes left. An input_len of 0 makes no update call, so
            // the empty hash comes from finalize alone.
            for (std::size_t pos = 0; pos < input.size(); pos += piece) {
                hasher.update(ByteView(input).subspan(pos, std::min(piece, input.size() - pos)));
            }
            EXPECT_EQ(hex_encode(hasher.finalize()), c.hash);
        }
    }
}

// finalize must not use up the hasher. After the first 1024 bytes, one full chunk, it keeps taking
// input, and the second result covers all 2049 bytes, reaching into a third chunk.
TEST(Blake3, FinalizeLeavesStateForMoreInput) {
    const Bytes input = vector_input(2049);
    Blake3Hasher hasher;
    hasher.update(ByteView(input).first(1024));
    EXPECT_EQ(hasher.finalize(), blake3_hash(ByteView(input).first(1024)));
    hasher.update(ByteView(input).subspan(1024));
    EXPECT_EQ(hasher.finalize(), blake3_hash(input));
}

}  // namespace
}  // namespace velmo::crypto
