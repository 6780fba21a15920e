// Base58 text and bytes, and the three key types read from it. Invariants: decoding agrees with the schoolbook
// algorithm; a decoded text encodes back to itself (each value has exactly one text: a "1" per leading zero byte,
// then digits without a leading zero); any bytes encode to the schoolbook text and decode back; a key type
// accepts a text only when it holds exactly its size, and prints it back unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/crypto/base58.hpp"
#include "core/ledger/hash.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "tests/core/crypto/base58_reference.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using namespace velmo;
using fuzz::require;

// The schoolbook code is quadratic; keys and signatures are far shorter than this, and the limb code's edges
// (limb and chunk boundaries, leading "1"s) all show up well within it.
constexpr std::size_t REFERENCE_MAX_INPUT = 256;

void check_decode(std::string_view text, std::size_t capacity) {
    crypto::Bytes out(capacity);
    const auto length = crypto::base58_decode_into(text, out);
    if (text.size() <= REFERENCE_MAX_INPUT) {
        const auto expected = crypto::test::reference_decode(text, capacity);
        require(length.has_value() == expected.has_value(), "decoder and schoolbook disagree on acceptance");
        if (expected) {
            require(fuzz::same_bytes(crypto::ByteView(out).first(*length), *expected),
                    "decoder and schoolbook disagree on the bytes");
        }
    }
    if (length) {
        require(*length <= capacity, "decoded past the buffer");
        require(crypto::base58_encode(crypto::ByteView(out).first(*length)) == text,
                "decode then encode is not the text");
    }
}

void check_encode(crypto::ByteView bytes) {
    const std::string text = crypto::base58_encode(bytes);
    if (bytes.size() <= REFERENCE_MAX_INPUT) {
        require(text == crypto::test::reference_encode(bytes), "encoder and schoolbook disagree");
    }
    crypto::Bytes back(bytes.size());
    const auto length = crypto::base58_decode_into(text, back);
    require(length == bytes.size() && fuzz::same_bytes(back, bytes), "encode then decode is not the bytes");
}

template <class Value, class Error, std::size_t Size, std::size_t MaxText>
void check_key_text(std::string_view text) {
    try {
        const Value value = Value::from_str(text);
        require(text.size() <= MaxText, "a key type accepted a text above its length limit");
        require(value.to_string() == text, "a key's text does not print back unchanged");
    } catch (const Error& error) {
        std::array<crypto::Byte, Size> out{};
        const auto length = crypto::base58_decode_into(text, out);
        // WrongSize exactly for a text too long or of another size; any other refusal is a text that does not decode.
        const bool wrong_size = text.size() > MaxText || (length && *length != Size);
        require(wrong_size == (error.kind() == ledger::ParseErrorKind::WrongSize), "wrong parse error variant");
        require(wrong_size || !length, "a key type refused a text of its size");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    for (const std::size_t capacity : {ledger::PUBKEY_BYTES, ledger::SIGNATURE_BYTES, size}) {
        check_decode(text, capacity);
    }
    check_encode(fuzz::bytes_of(data, size));
    check_key_text<ledger::Pubkey, ledger::ParsePubkeyError, ledger::PUBKEY_BYTES, ledger::MAX_BASE58_PUBKEY_LEN>(text);
    check_key_text<ledger::Signature, ledger::ParseSignatureError, ledger::SIGNATURE_BYTES,
                   ledger::MAX_BASE58_SIGNATURE_LEN>(text);
    check_key_text<ledger::Hash, ledger::ParseHashError, ledger::HASH_BYTES, ledger::MAX_BASE58_HASH_LEN>(text);
    return 0;
}
