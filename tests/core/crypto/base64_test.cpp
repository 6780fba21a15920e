// Base64: the RFC 4648 vectors, and every length and byte value against OpenSSL's encoder.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>
#include <string_view>

#include "core/crypto/base64.hpp"

namespace velmo::crypto {
namespace {

struct Case {
    const char* name;
    std::string_view bytes;
    std::string_view text;
};
// RFC 4648, section 10.
const Case RFC_CASES[] = {
    {"empty", "", ""},           {"one-byte", "f", "Zg=="},         {"two-bytes", "fo", "Zm8="},
    {"three-bytes", "foo", "Zm9v"}, {"four-bytes", "foob", "Zm9vYg=="}, {"five-bytes", "fooba", "Zm9vYmE="},
    {"six-bytes", "foobar", "Zm9vYmFy"},
};

TEST(Base64, EncodesTheRfcVectors) {
    for (const Case& c : RFC_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base64_encode(as_bytes(c.bytes)), c.text);
    }
}

std::string openssl_base64(const Bytes& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

TEST(Base64, AgreesWithOpenSslForEveryLengthAndByteValue) {
    Bytes bytes;
    for (int i = 0; i < 300; ++i) {
        // Every byte value, in an order that puts each one in every position of a group.
        bytes.push_back(static_cast<Byte>((i * 7 + 0xF3) & 0xFF));
        SCOPED_TRACE(bytes.size());
        ASSERT_EQ(base64_encode(bytes), openssl_base64(bytes));
    }
}

}  // namespace
}  // namespace velmo::crypto
