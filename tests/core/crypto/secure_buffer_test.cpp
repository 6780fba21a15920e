// Self-wiping secret holders: no copy of the secret is left in an object's own storage once it is destroyed or
// moved from. The holders are built in a plain byte array so that the bytes can be looked at afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <new>
#include <string_view>
#include <utility>

#include "core/crypto/secure_buffer.hpp"

namespace velmo::crypto {
namespace {

// Shorter than any string's inline buffer, so a SecretString keeps it inside the object itself.
constexpr std::string_view SECRET = "hunter2";

template <class T>
struct Storage {
    alignas(T) std::array<unsigned char, sizeof(T)> bytes{};

    bool holds_secret() const {
        return std::search(bytes.begin(), bytes.end(), SECRET.begin(), SECRET.end()) != bytes.end();
    }
};

TEST(SecureBuffer, SecretArrayIsWipedWhenDestroyed) {
    Storage<SecretArray<32>> storage;
    auto* secret = new (storage.bytes.data()) SecretArray<32>(as_bytes(SECRET));
    ASSERT_TRUE(storage.holds_secret());
    secret->~SecretArray<32>();
    EXPECT_FALSE(storage.holds_secret());
}

TEST(SecureBuffer, SecretStringIsWipedWhenDestroyedOrMovedFrom) {
    Storage<SecretString> storage;
    auto* text = new (storage.bytes.data()) SecretString(SECRET);
    ASSERT_TRUE(storage.holds_secret());

    const SecretString moved(std::move(*text));
    EXPECT_EQ(moved.view(), SECRET);
    EXPECT_FALSE(storage.holds_secret());  // the source's inline buffer kept no copy

    *text = SecretString(SECRET);
    ASSERT_TRUE(storage.holds_secret());
    text->~SecretString();
    EXPECT_FALSE(storage.holds_secret());
}

TEST(SecureBuffer, SecretStringAppendKeepsTheText) {
    SecretString text;
    text.append("hun");
    text.append(std::string(40, 'x'));  // grows past the inline buffer
    EXPECT_EQ(text.view(), "hun" + std::string(40, 'x'));
    text.wipe();
    EXPECT_TRUE(text.empty());
}

TEST(SecureBuffer, SecretBytesWipeAndMove) {
    SecretBytes bytes(as_bytes(SECRET));
    const Byte* storage = bytes.data();
    SecretBytes moved(std::move(bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(moved.data(), storage);  // the storage moved with it, so no second copy exists
    moved.wipe();
    EXPECT_TRUE(std::all_of(moved.view().begin(), moved.view().end(), [](Byte b) { return b == 0; }));
}

}  // namespace
}  // namespace velmo::crypto
