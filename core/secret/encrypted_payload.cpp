/*
 * Serializes a DkgEncryptedPayload in two passes over one field list. SizeCounter first sums the
 * exact byte count and rejects any byte string too long for a 32-bit length. Writer then appends
 * the fields into a buffer reserved once. Both visitors get their fields from
 * DkgEncryptedPayload::fields, so they see the same order, and the size counted matches the bytes
 * written.
 */
#include "core/secret/encrypted_payload.hpp"

#include <array>
#include <limits>

#include "core/crypto/little_endian.hpp"
#include "core/panic.hpp"

namespace velmo::secret {
namespace {

constexpr std::string_view LENGTH_OVERFLOW = "encrypted payload field longer than a 32-bit length";

// Size pass: the exact payload length, so that the writer allocates once.
struct SizeCounter {
    std::size_t total = 0;

    template <class... Fields>
    void operator()(const Fields&... fields) {
        (add(fields), ...);
    }
    // The epoch always takes DKG_EPOCH_BYTES, whatever its value. Fixed-size arrays count only
    // their N bytes, with no length.
    void add(std::uint64_t) { total += DKG_EPOCH_BYTES; }
    template <std::size_t N>
    void add(const std::array<crypto::Byte, N>&) {
        total += N;
    }
    // A 21-byte ciphertext counts 4 + 21 = 25 bytes. This check runs in the size pass, before
    // anything is written, so Writer's 4-byte length never receives a size it would cut short.
    void add(const crypto::Bytes& bytes) {
        if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) throw Panic(std::string(LENGTH_OVERFLOW));
        total += DKG_LENGTH_BYTES + bytes.size();
    }
};

struct Writer {
    crypto::Bytes& out;

    template <class... Fields>
    void operator()(const Fields&... fields) {
        (add(fields), ...);
    }
    void add(std::uint64_t value) { crypto::append_little_endian(out, value, DKG_EPOCH_BYTES); }
    template <std::size_t N>
    void add(const std::array<crypto::Byte, N>& bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    void add(const crypto::Bytes& bytes) {
        crypto::append_little_endian(out, bytes.size(), DKG_LENGTH_BYTES);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
};

}  // namespace

crypto::Bytes write_dkg_payload(const DkgEncryptedPayload& payload) {
    SizeCounter size;
    DkgEncryptedPayload::fields(payload, size);
    crypto::Bytes out;
    // The total leaves out the format byte, so it is added here.
    out.reserve(DKG_PAYLOAD_FORMAT_BYTES + size.total);
    out.push_back(DKG_PAYLOAD_FORMAT);
    Writer writer{out};
    DkgEncryptedPayload::fields(payload, writer);
    return out;
}

}  // namespace velmo::secret
