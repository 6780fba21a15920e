/*
 * Implements English BIP-39: making a phrase from entropy, checking and normalising a typed
 * phrase, and turning it into a 64-byte seed and then a SLIP-10 signing key. Text passes through
 * ScratchText for NFKD, so ICU buffers are wiped, and results come back as SecretString or
 * SecretBytes. normalize_mnemonic is the gate that every public function taking a phrase goes
 * through. derive_keypair normalises the phrase, parses and validates the path, computes the seed
 * and then derives, in that order.
 */
#include "core/keyring/mnemonic.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>


#include "core/crypto/pbkdf2.hpp"
#include "core/crypto/random.hpp"
#include "core/crypto/secret_memory.hpp"
#include "core/crypto/sha2.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/bip39_words.hpp"
#include "core/keyring/derivation.hpp"
#include "core/keyring/messages.hpp"
#include "core/panic.hpp"

namespace velmo::keyring {

namespace {

// Every seed salt starts with this, followed by the NFKD passphrase.
constexpr std::string_view SEED_SALT_PREFIX = "mnemonic";
constexpr std::size_t MIN_WORDS = 12;
constexpr std::size_t MAX_WORDS = 24;
constexpr std::size_t WORD_COUNT_STEP = 3;  // each 3 words carry 32 bits of entropy and 1 checksum bit
// A phrase's entropy grows by 4 bytes per 3 words: 12 words hold 16 bytes and 24 words hold 32.
constexpr std::size_t ENTROPY_BYTES_STEP = 4;
// The longest English word has 8 letters.
constexpr std::size_t MAX_WORD_LETTERS = 8;
// 24 words of at most 8 letters plus 23 single blanks give 215 bytes, the reserve used for any
// built phrase.
constexpr std::size_t MAX_PHRASE_BYTES = MAX_WORDS * MAX_WORD_LETTERS + (MAX_WORDS - 1);
// Each letter of a list word may arrive as a compatibility form of up to 4 UTF-8 bytes (fullwidth,
// mathematical letters) that NFKD folds back; anything longer is no list word and is not normalised.
constexpr std::size_t MAX_WORD_INPUT_BYTES = MAX_WORD_LETTERS * 4;
// Entropy plus checksum: 24 words of 11 bits need 33 bytes.
constexpr std::size_t MAX_BITS_BYTES = (MAX_WORDS * BIP39_BITS_PER_WORD + 7) / 8;
// One UTF-16 unit never needs more than 3 UTF-8 bytes.
constexpr std::size_t UTF8_BYTES_PER_UTF16_UNIT = 3;

// Wraps a checker reason into the INVALID_MNEMONIC error, so every rejection of a phrase carries
// the same outer text.
error::VelmoError invalid_mnemonic(std::string_view reason) {
    return error::VelmoError::keyring(messages::fill(messages::INVALID_MNEMONIC, {reason}));
}

/// An ICU string whose buffer is wiped when it goes, for words and passphrases under normalisation.
class ScratchText {
public:
    explicit ScratchText(std::string_view utf8) {
        // ICU counts in int32_t; no caller hands in that much (words are capped, passphrases are typed).
        if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) throw Panic("text too long to normalise");
        m_text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    }
    explicit ScratchText(icu::UnicodeString&& text) : m_text(std::move(text)) {}
    ScratchText(const ScratchText&) = delete;
    ScratchText& operator=(const ScratchText&) = delete;
    // getBuffer(-1) opens the whole allocation, not just the used length, so characters left past
    // the end are wiped too. releaseBuffer(0) then closes it with length zero. When ICU offers no
    // writable buffer, nothing is wiped.
    ~ScratchText() {
        const int32_t capacity = m_text.getCapacity();
        char16_t* buffer = m_text.getBuffer(-1);
        if (buffer != nullptr) {
            crypto::wipe(buffer, static_cast<std::size_t>(capacity) * sizeof(char16_t));
            m_text.releaseBuffer(0);
        }
    }

    const icu::UnicodeString& text() const noexcept { return m_text; }

    /// The NFKD form, also wiped when it goes.
    ScratchText nfkd() const {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKDInstance(status);
        if (U_FAILURE(status)) throw Panic("ICU NFKD normaliser is unavailable");
        // normalize returns a new UnicodeString, which is moved straight into a ScratchText so its
        // buffer is wiped as well.
        icu::UnicodeString normalized = normalizer->normalize(m_text, status);
        if (U_FAILURE(status)) throw Panic("ICU NFKD normalisation failed");
        return ScratchText(std::move(normalized));
    }

    /// Appends the UTF-8 form to `out` without leaving an unwiped copy behind.
    void append_utf8_to(crypto::SecretString& out) const {
        // Three bytes per UTF-16 unit bound the output. A surrogate pair is two units for a
        // four-byte sequence, under the six reserved, so the checked sink never runs out of room.
        crypto::SecretBytes buffer(static_cast<std::size_t>(m_text.length()) * UTF8_BYTES_PER_UTF16_UNIT);
        icu::CheckedArrayByteSink sink(reinterpret_cast<char*>(buffer.data()), static_cast<int32_t>(buffer.size()));
        m_text.toUTF8(sink);
        // Only the bytes actually written are appended, and the scratch buffer is a self-wiping
        // SecretBytes.
        const std::string_view utf8(reinterpret_cast<const char*>(buffer.data()),
                                    static_cast<std::size_t>(sink.NumberOfBytesAppended()));
        out.append(utf8);
    }

private:
    icu::UnicodeString m_text;
};

/// The words of `phrase`, split at runs of Unicode white space (the White_Space property).
std::vector<std::string_view> split_words(std::string_view phrase) {
    std::vector<std::string_view> words;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(phrase.data());
    const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(phrase.size());
    // Holds -1 while no word is open; otherwise it is the byte where the current word started.
    std::ptrdiff_t word_start = -1;
    std::ptrdiff_t i = 0;
    while (i < length) {
        const std::ptrdiff_t at = i;
        UChar32 c = 0;
        // U8_NEXT moves i past one code point. For an ill-formed sequence it yields a negative c,
        // which counts as a letter, so stray bytes stay inside a word and fail the list lookup
        // later.
        U8_NEXT(bytes, i, length, c);
        const bool blank = c >= 0 && u_isUWhiteSpace(c);
        // A blank closes the open word at its first byte, and further blanks find no open word, so
        // "a  b" gives "a" and "b" with no empty words.
        if (blank && word_start >= 0) {
            words.push_back(phrase.substr(static_cast<std::size_t>(word_start), static_cast<std::size_t>(at - word_start)));
            word_start = -1;
        } else if (!blank && word_start < 0) {
            word_start = at;
        }
    }
    // A word running to the end of the phrase has no closing blank; empty or all-blank input
    // yields no words.
    if (word_start >= 0) words.push_back(phrase.substr(static_cast<std::size_t>(word_start)));
    return words;
}

std::optional<std::size_t> word_index(std::string_view word) {
    const auto words = bip39_english_words();
    // Binary search, which relies on the list being sorted by bytes. A miss, or a neighbour that
    // is not equal, gives no index.
    const auto found = std::lower_bound(words.begin(), words.end(), word);
    if (found == words.end() || *found != word) return std::nullopt;
    return static_cast<std::size_t>(found - words.begin());
}

bool bit_at(crypto::ByteView bytes, std::size_t bit) {
    // Bits are counted from the most significant bit of byte 0, so bit 9 is byte 1 shifted right
    // by 6.
    return ((bytes[bit / 8] >> (7 - bit % 8)) & 1) != 0;
}

void set_bit(crypto::SecretBytes& bytes, std::size_t bit) {
    // Uses the same bit order as bit_at. Bits are only ever set, never cleared, so this relies on
    // the buffer starting with no bits set.
    bytes.data()[bit / 8] = static_cast<crypto::Byte>(bytes.data()[bit / 8] | (0x80 >> (bit % 8)));
}

crypto::SecretString nfkd_utf8(std::string_view text) {
    const ScratchText normalized = ScratchText(text).nfkd();
    crypto::SecretString out;
    // Reserves the three-bytes-per-unit bound first, so the append need not grow the string.
    out.reserve(static_cast<std::size_t>(normalized.text().length()) * UTF8_BYTES_PER_UTF16_UNIT);
    normalized.append_utf8_to(out);
    return out;
}

Bip39Seed seed_of_normalized(const crypto::SecretString& normalized, std::string_view passphrase) {
    // The passphrase gets the same NFKD as the words, so differently composed forms of it give one
    // seed.
    const crypto::SecretString normalized_passphrase = nfkd_utf8(passphrase);
    crypto::SecretString salt;
    salt.reserve(SEED_SALT_PREFIX.size() + normalized_passphrase.size());
    salt.append(SEED_SALT_PREFIX);
    salt.append(normalized_passphrase.view());
    // The normalised phrase is the PBKDF2 password and the prefixed passphrase is the salt, with a
    // 64-byte output over 2048 rounds.
    const auto seed = crypto::pbkdf2_hmac_sha512(BIP39_SEED_BYTES, crypto::as_bytes(salt.view()),
                                                 BIP39_PBKDF2_ROUNDS, crypto::as_bytes(normalized.view()));
    if (!seed) throw Panic("PBKDF2-HMAC-SHA512 failed");
    return Bip39Seed(seed->view());
}

}  // namespace

crypto::SecretString mnemonic_from_entropy(crypto::ByteView entropy) {
    // Accepts 16, 20, 24, 28 or 32 bytes. For example, 18 fails the multiple-of-4 test and 36
    // fails the upper bound.
    if (entropy.size() < BIP39_MIN_ENTROPY_BYTES || entropy.size() > BIP39_MAX_ENTROPY_BYTES ||
        entropy.size() % ENTROPY_BYTES_STEP != 0) {
        throw Panic("BIP-39 entropy must be 16 to 32 bytes, a multiple of 4");
    }
    const crypto::Sha256Digest checksum = crypto::sha256(entropy);
    const std::size_t entropy_bits = entropy.size() * 8;
    // One checksum bit is added per 32 entropy bits: 128 bits give (128 + 4) / 11 = 12 words, and
    // 256 give (256 + 8) / 11 = 24.
    const std::size_t word_count = (entropy_bits + entropy_bits / 32) / BIP39_BITS_PER_WORD;
    crypto::SecretString phrase;
    phrase.reserve(MAX_PHRASE_BYTES);
    for (std::size_t word = 0; word < word_count; ++word) {
        std::size_t index = 0;
        for (std::size_t k = 0; k < BIP39_BITS_PER_WORD; ++k) {
            const std::size_t bit = word * BIP39_BITS_PER_WORD + k;
            // Bits past the entropy come from the start of the SHA-256 digest, so the last word
            // mixes entropy and checksum bits.
            const bool set = bit < entropy_bits ? bit_at(entropy, bit) : bit_at(checksum, bit - entropy_bits);
            // Each word's 11 bits build its list index most significant bit first, giving a value
            // from 0 to 2047.
            index = (index << 1) | (set ? 1U : 0U);
        }
        if (word > 0) phrase.append(" ");
        phrase.append(bip39_english_words()[index]);
    }
    return phrase;
}

crypto::SecretString generate_mnemonic_with_strength(std::uint32_t strength) {
    // Only 128 and 256 pass; 160 to 224, though valid entropy sizes for mnemonic_from_entropy, are
    // refused here.
    if (strength != MNEMONIC_STRENGTH_12_WORDS && strength != MNEMONIC_STRENGTH_24_WORDS) {
        throw error::VelmoError::keyring(
            messages::fill(messages::INVALID_MNEMONIC_STRENGTH, {std::to_string(strength)}));
    }
    crypto::SecretArray<BIP39_MAX_ENTROPY_BYTES> entropy;
    // Only the first 16 or 32 bytes of the array are drawn and used; the array is sized for the
    // largest case.
    const std::span<crypto::Byte> drawn = entropy.span().first(strength / 8);
    crypto::random_bytes(drawn);
    return mnemonic_from_entropy(drawn);
}

crypto::SecretString generate_mnemonic() {
    return generate_mnemonic_with_strength(MNEMONIC_STRENGTH_12_WORDS);
}

crypto::SecretString normalize_mnemonic(std::string_view phrase) {
    const std::vector<std::string_view> words = split_words(phrase);
    const std::size_t count = words.size();
    crypto::SecretString normalized;
    normalized.reserve(MAX_PHRASE_BYTES);
    // Holds the bits of up to 24 words; the continue below keeps later words from writing past its
    // 33 bytes.
    crypto::SecretBytes bits(MAX_BITS_BYTES);
    // Every word is looked up before the count is judged, so a misspelt word is reported as such whatever the
    // phrase's length; only the words a valid phrase can hold are kept.
    for (std::size_t position = 0; position < count; ++position) {
        // A word too long to be a list word is rejected without being normalised, which caps the
        // work done on any single word.
        const bool too_long = words[position].size() > MAX_WORD_INPUT_BYTES;
        const crypto::SecretString word = too_long ? crypto::SecretString() : nfkd_utf8(words[position]);
        const std::optional<std::size_t> index = too_long ? std::nullopt : word_index(word.view());
        if (!index) {
            throw invalid_mnemonic(messages::fill(messages::MNEMONIC_INVALID_WORD, {std::to_string(position)}));
        }
        // Words past the 24th are still checked above but are neither written into bits nor
        // stored; the count check below then rejects the phrase.
        if (position >= MAX_WORDS) continue;
        for (std::size_t k = 0; k < BIP39_BITS_PER_WORD; ++k) {
            // Copies the index into the bit stream at 11 bits per position, most significant bit
            // first.
            if (((*index >> (BIP39_BITS_PER_WORD - 1 - k)) & 1U) != 0) {
                set_bit(bits, position * BIP39_BITS_PER_WORD + k);
            }
        }
        if (position > 0) normalized.append(" ");
        normalized.append(word.view());
    }
    // Accepted counts are 12, 15, 18, 21 and 24, so 13 well-spelt words stop here.
    if (count < MIN_WORDS || count > MAX_WORDS || count % WORD_COUNT_STEP != 0) {
        throw invalid_mnemonic(messages::fill(messages::MNEMONIC_INVALID_WORD_COUNT, {std::to_string(count)}));
    }
    // There is one checksum bit per 3 words: 12 words give 4 bits and (132 - 4) / 8 = 16 entropy
    // bytes, and 24 words give 8 bits and 32 bytes.
    const std::size_t checksum_bits = count / WORD_COUNT_STEP;
    const std::size_t entropy_bytes = (count * BIP39_BITS_PER_WORD - checksum_bits) / 8;
    const crypto::Sha256Digest checksum = crypto::sha256(bits.view().first(entropy_bytes));
    for (std::size_t k = 0; k < checksum_bits; ++k) {
        // Compares the leading digest bits with the bits that follow the entropy in the stream.
        if (bit_at(checksum, k) != bit_at(bits.view(), entropy_bytes * 8 + k)) {
            throw invalid_mnemonic(messages::MNEMONIC_INVALID_CHECKSUM);
        }
    }
    // The normalised text is returned, not the input: NFKD words joined by single blanks.
    return normalized;
}

bool is_valid_mnemonic(std::string_view phrase) {
    try {
        (void)normalize_mnemonic(phrase);
        return true;
    } catch (const error::VelmoError&) {
        return false;
    }
}

Bip39Seed mnemonic_to_seed(std::string_view phrase, std::string_view passphrase) {
    return seed_of_normalized(normalize_mnemonic(phrase), passphrase);
}

ledger::Keypair derive_keypair(std::string_view phrase, std::optional<std::string_view> passphrase,
                               KeypairIndex index) {
    const crypto::SecretString normalized = normalize_mnemonic(phrase);
    // The path is parsed before the seed is computed: same outcome, without 2048 rounds for a doomed index.
    const DerivationPath path = parse_derivation_path(kit_derivation_path(index));
    // An index the path parser accepts but the scheme rejects ends in a Panic, not a keyring
    // error.
    if (!validate_path(path)) throw Panic(std::string(messages::PATH_OUTSIDE_SCHEME));
    // No passphrase is treated the same as an empty one.
    const Bip39Seed seed = seed_of_normalized(normalized, passphrase.value_or(std::string_view()));
    SecretKey secret = slip10_ed25519_derive(seed.view(), path);
    // The SLIP-10 key is used as the keypair's seed.
    return ledger::Keypair::from_seed(secret.span());
}

ledger::Keypair keypair_from_mnemonic(std::string_view phrase, std::optional<std::string_view> passphrase) {
    return derive_keypair(phrase, passphrase, 0);
}

Keyring keyring_from_mnemonic(std::string_view name, std::string_view phrase) {
    // The phrase is stored as given, not normalised, while pair 0 comes from its normalised form.
    // Derivation is an argument, so an invalid phrase throws before the Keyring is constructed.
    return Keyring(std::string(name), derive_keypair(phrase, std::nullopt, 0), std::string(phrase),
                   kit_derivation_path(0));
}

}  // namespace velmo::keyring
