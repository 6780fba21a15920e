/*
 * Gives TransactionError its names, display texts and debug forms by using the kind as an index
 * into TRANSACTION_ERROR_TEXTS. The public constructor rejects the three kinds that carry data.
 * The factories build those kinds through the private constructor, which checks nothing, so they
 * are the only way to create them.
 */
#include "core/ledger/transaction_error.hpp"

#include <string>

#include "core/ledger/catalogue_messages.hpp"
#include "core/panic.hpp"
#include "core/text/fill.hpp"

namespace velmo::ledger {

// text_of uses the enum value directly as the table index. This check only holds while the enum
// stays contiguous from zero and InvalidConfigHashPrefix stays last.
static_assert(static_cast<std::size_t>(TransactionErrorKind::InvalidConfigHashPrefix) + 1 ==
              TRANSACTION_ERROR_VARIANTS);

namespace {

const CatalogueText& text_of(TransactionErrorKind kind) noexcept {
    // Requires a declared kind, because there is no bounds check on the index.
    return TRANSACTION_ERROR_TEXTS[static_cast<std::size_t>(kind)];
}

}  // namespace

std::string_view transaction_error_name(TransactionErrorKind kind) noexcept { return text_of(kind).name; }

TransactionError::TransactionError(TransactionErrorKind kind) : m_kind(kind) {
    if (kind == TransactionErrorKind::InstructionError || kind == TransactionErrorKind::DuplicateInstruction ||
        kind == TransactionErrorKind::InsufficientFundsForRent) {
        // The Panic text is VARIANT_NEEDS_DATA followed by the variant's name.
        throw Panic(std::string(VARIANT_NEEDS_DATA) + std::string(text_of(kind).name));
    }
}

TransactionError TransactionError::instruction_error(std::uint8_t instruction_index, InstructionError error) {
    return {TransactionErrorKind::InstructionError, instruction_index, std::move(error)};
}

TransactionError TransactionError::duplicate_instruction(std::uint8_t instruction_index) {
    return {TransactionErrorKind::DuplicateInstruction, instruction_index, std::nullopt};
}

TransactionError TransactionError::insufficient_funds_for_rent(std::uint8_t account_index) {
    return {TransactionErrorKind::InsufficientFundsForRent, account_index, std::nullopt};
}

std::string_view TransactionError::name() const noexcept { return text_of(m_kind).name; }

std::string TransactionError::to_string() const {
    const std::string_view display = text_of(m_kind).display;
    switch (m_kind) {
    case TransactionErrorKind::InstructionError:
        // m_instruction_error is always present for this kind, since instruction_error() is the
        // only way to build it. The display takes two values: the index, then the inner error's
        // display text.
        return text::fill(display, {std::to_string(m_index), m_instruction_error->to_string()});
    case TransactionErrorKind::DuplicateInstruction:
    // These two kinds fill their display text with the index alone.
    case TransactionErrorKind::InsufficientFundsForRent: return text::fill(display, {std::to_string(m_index)});
    default: return std::string(display);
    }
}

std::string TransactionError::debug() const {
    std::string out(name());
    switch (m_kind) {
    case TransactionErrorKind::InstructionError:
        // Example: instruction_error(2, e) gives InstructionError(2, ) with e's debug form after
        // the comma; duplicate_instruction(3) gives DuplicateInstruction(3).
        return out + "(" + std::to_string(m_index) + ", " + m_instruction_error->debug() + ")";
    case TransactionErrorKind::DuplicateInstruction: return out + "(" + std::to_string(m_index) + ")";
    case TransactionErrorKind::InsufficientFundsForRent:
        // This kind uses a named-field form with ACCOUNT_INDEX_FIELD, unlike the tuple form of the
        // other two.
        return out + " { " + std::string(ACCOUNT_INDEX_FIELD) + ": " + std::to_string(m_index) + " }";
    default: return out;
    }
}

// Streams the display text, not the debug form.
std::ostream& operator<<(std::ostream& out, const TransactionError& error) { return out << error.to_string(); }

}  // namespace velmo::ledger
