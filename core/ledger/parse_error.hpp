#pragma once
// The parse errors of the three base58 value types (Pubkey, Signature, Hash). Each is a distinct type with two
// unit variants, WrongSize then Invalid; its display text is what() and its debug form the variant name.
#include <cstdint>
#include <exception>
#include <string_view>

namespace velmo::ledger {

/// Variant order is part of the contract: WrongSize (0), Invalid (1).
enum class ParseErrorKind : std::uint8_t { WrongSize, Invalid };

/// One parse error type per value type; `Texts` supplies its two display texts. Three instantiations, so a
/// template rather than three copies of the same class.
template <class Texts>
class BasicParseError : public std::exception {
public:
    explicit BasicParseError(ParseErrorKind kind) noexcept : m_kind(kind) {}
    static BasicParseError wrong_size() noexcept { return BasicParseError(ParseErrorKind::WrongSize); }
    static BasicParseError invalid() noexcept { return BasicParseError(ParseErrorKind::Invalid); }

    ParseErrorKind kind() const noexcept { return m_kind; }
    /// The display text.
    const char* what() const noexcept override {
        return m_kind == ParseErrorKind::WrongSize ? Texts::WRONG_SIZE : Texts::INVALID;
    }
    /// The debug form: the variant name.
    std::string_view debug() const noexcept { return m_kind == ParseErrorKind::WrongSize ? "WrongSize" : "Invalid"; }

    friend bool operator==(const BasicParseError& a, const BasicParseError& b) noexcept { return a.m_kind == b.m_kind; }

private:
    ParseErrorKind m_kind;
};

struct ParsePubkeyTexts {
    static constexpr const char* WRONG_SIZE = "String is the wrong size";
    static constexpr const char* INVALID = "Invalid Base58 string";
};
struct ParseSignatureTexts {
    static constexpr const char* WRONG_SIZE = "string decoded to wrong size for signature";
    static constexpr const char* INVALID = "failed to decode string to signature";
};
struct ParseHashTexts {
    static constexpr const char* WRONG_SIZE = "string decoded to wrong size for hash";
    // "decoded" is the chain's own wording, kept letter for letter.
    static constexpr const char* INVALID = "failed to decoded string to hash";
};

using ParsePubkeyError = BasicParseError<ParsePubkeyTexts>;
using ParseSignatureError = BasicParseError<ParseSignatureTexts>;
using ParseHashError = BasicParseError<ParseHashTexts>;

}  // namespace velmo::ledger
