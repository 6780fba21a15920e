/*
 * Gives each InstructionErrorKind its catalogue texts, looked up by the enumerator's position in
 * the table, and builds an error's name, display and debug forms from them. Custom and
 * BorshIoError come only from their factories, which fill m_data with a u32 code or a string; the
 * public constructor leaves m_data empty and rejects those two kinds. The display and debug forms
 * add the carried data for those two kinds and use the bare text for every other kind.
 */
#include "core/ledger/instruction_error.hpp"

#include <string>

#include "core/ledger/catalogue_messages.hpp"
#include "core/panic.hpp"
#include "core/text/debug_quoted.hpp"
#include "core/text/fill.hpp"

namespace velmo::ledger {

// Ties the texts table to the enum: if a variant is appended after
// BuiltinProgramsMustConsumeComputeUnits without raising INSTRUCTION_ERROR_VARIANTS, compilation
// stops here instead of text_of reading past the table.
static_assert(static_cast<std::size_t>(InstructionErrorKind::BuiltinProgramsMustConsumeComputeUnits) + 1 ==
              INSTRUCTION_ERROR_VARIANTS);

namespace {

// Indexes by the enumerator's underlying value, so the table's entries must follow the enum's
// declaration order.
const CatalogueText& text_of(InstructionErrorKind kind) noexcept {
    return INSTRUCTION_ERROR_TEXTS[static_cast<std::size_t>(kind)];
}

// Each step prepends the low nibble, so the digits come out most significant first with no leading
// zeros: 6000 gives 0, 7, 7, 1, then "1770", then "0x1770". The do-while makes 0 give "0x0" rather
// than a bare "0x".
std::string lower_hex(std::uint32_t value) {
    constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), DIGITS[value & 0xfU]);
        value >>= 4U;
    } while (value != 0);
    return "0x" + digits;
}

}  // namespace

std::string_view instruction_error_name(InstructionErrorKind kind) noexcept { return text_of(kind).name; }

InstructionError::InstructionError(InstructionErrorKind kind) : m_kind(kind) {
    // Built here, these two kinds would hold monostate, and custom_code or borsh_io_text would
    // quietly report 0 or an empty text, so the constructor stops with Panic instead.
    if (kind == InstructionErrorKind::Custom || kind == InstructionErrorKind::BorshIoError) {
        throw Panic(std::string(VARIANT_NEEDS_DATA) + std::string(text_of(kind).name));
    }
}

InstructionError InstructionError::custom(std::uint32_t code) { return {InstructionErrorKind::Custom, code}; }

InstructionError InstructionError::borsh_io_error(std::string text) {
    return {InstructionErrorKind::BorshIoError, std::move(text)};
}

std::uint32_t InstructionError::custom_code() const noexcept {
    const auto* code = std::get_if<std::uint32_t>(&m_data);
    return code != nullptr ? *code : 0;
}

std::string_view InstructionError::borsh_io_text() const noexcept {
    const auto* text = std::get_if<std::string>(&m_data);
    return text != nullptr ? std::string_view(*text) : std::string_view{};
}

std::string_view InstructionError::name() const noexcept { return text_of(m_kind).name; }

std::string InstructionError::to_string() const {
    switch (m_kind) {
    // The display form shows the code in lower-case hex, while debug() shows it in decimal: code
    // 6000 displays as 0x1770 but debugs as Custom(6000).
    case InstructionErrorKind::Custom: return text::fill(text_of(m_kind).display, {lower_hex(custom_code())});
    case InstructionErrorKind::BorshIoError: return text::fill(text_of(m_kind).display, {borsh_io_text()});
    default: return std::string(text_of(m_kind).display);
    }
}

std::string InstructionError::debug() const {
    std::string out(name());
    switch (m_kind) {
    case InstructionErrorKind::Custom: return out + "(" + std::to_string(custom_code()) + ")";
    // Unlike the display form, the debug form quotes and escapes the text.
    case InstructionErrorKind::BorshIoError: return out + "(" + text::debug_quoted(borsh_io_text()) + ")";
    default: return out;
    }
}

std::ostream& operator<<(std::ostream& out, const InstructionError& error) { return out << error.to_string(); }

}  // namespace velmo::ledger
