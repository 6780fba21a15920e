// The JSON forms of the two error catalogues, as a node writes them: a variant without data is its name (or an
// object mapping its name to null); a variant with data is an object with one key, its name, holding the data.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

#include "core/json/describe.hpp"
#include "core/json/messages.hpp"
#include "core/json/read_error.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/ledger/catalogue_messages.hpp"
#include "core/ledger/instruction_error.hpp"
#include "core/ledger/transaction_error.hpp"

namespace velmo::ledger {

namespace {

using Json = nlohmann::ordered_json;
using json::ReadError;

// The record inside `InsufficientFundsForRent`, read by the generic record reader: keys other than
// "account_index" are skipped unread. Scalars go through that reader too, so every integer and text is judged by
// the same rules as in any other record.
struct AccountIndexFields {
    std::uint8_t account_index = 0;
    static constexpr std::string_view kName = "InsufficientFundsForRent";
    static constexpr auto fields() {
        return std::tuple{json::field(ACCOUNT_INDEX_FIELD, &AccountIndexFields::account_index)};
    }
};

// The variant whose name is `name`, compared exactly; else the unknown-variant error listing every name.
template <class Kind, std::size_t N>
Kind variant_named(std::string_view name, const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<Kind>(i);
    }
    throw ReadError::unknown_variant(name, std::span<const std::string_view>(names));
}

// The tagged form's two shapes. A string names the variant and gives no data (`data` null); an object must hold
// exactly one key, which names the variant and whose value is the data.
struct Tagged {
    std::string_view name;
    const Json* data = nullptr;
};

Tagged tagged(const Json& value) {
    if (value.is_string()) return {value.get_ref<const Json::string_t&>(), nullptr};
    if (value.is_object()) {
        if (value.size() != 1) throw ReadError::invalid_value(json::messages::DESCRIBE_MAP,
                                                              json::messages::EXPECT_SINGLE_KEY_MAP);
        const auto only = value.begin();
        return {only.key(), &only.value()};
    }
    throw ReadError::invalid_type(json::describe(value), json::messages::EXPECT_STRING_OR_MAP);
}

// The data of a variant that carries none: absent (the string form) or null.
void read_unit(const Json* data) {
    if (data != nullptr && !data->is_null()) {
        throw ReadError::invalid_type(json::describe(*data), json::messages::EXPECT_UNIT);
    }
}

// The data of a variant that carries some: present only in the object form.
const Json& required_data(const Json* data, std::string_view expected_variant) {
    if (data == nullptr) throw ReadError::invalid_type(DESCRIBE_UNIT_VARIANT, expected_variant);
    return *data;
}

// [index, InstructionError]: the elements are read in order before their count is judged, so an element's
// own error comes first.
TransactionError read_instruction_error_tuple(const Json& data) {
    if (!data.is_array()) throw ReadError::invalid_type(json::describe(data), EXPECT_TUPLE_VARIANT);
    if (data.empty()) throw ReadError::invalid_type(DESCRIBE_UNIT_VALUE, EXPECT_INSTRUCTION_ERROR_TUPLE);
    const auto index = json::from_json_value<std::uint8_t>(data[0]);
    if (data.size() < INSTRUCTION_ERROR_TUPLE_LENGTH) {
        throw ReadError::invalid_length(data.size(), EXPECT_INSTRUCTION_ERROR_TUPLE_LENGTH);
    }
    InstructionError error = InstructionError::from_json_value(data[1]);
    if (data.size() > INSTRUCTION_ERROR_TUPLE_LENGTH) {
        throw ReadError::invalid_length(data.size(), json::messages::EXPECT_FEWER_ELEMENTS);
    }
    return TransactionError::instruction_error(index, std::move(error));
}

// {"account_index": index}, read as a record only from an object: the positional form is no struct variant.
std::uint8_t read_account_index(const Json& data) {
    if (!data.is_object()) throw ReadError::invalid_type(json::describe(data), EXPECT_STRUCT_VARIANT);
    return json::from_json_value<AccountIndexFields>(data).account_index;
}

}  // namespace

InstructionError InstructionError::from_json_value(const Json& value) {
    const Tagged form = tagged(value);
    const auto kind = variant_named<InstructionErrorKind>(form.name, INSTRUCTION_ERROR_NAMES);
    switch (kind) {
    case InstructionErrorKind::Custom:
        return custom(json::from_json_value<std::uint32_t>(required_data(form.data, EXPECT_NEWTYPE_VARIANT)));
    case InstructionErrorKind::BorshIoError:
        return borsh_io_error(json::from_json_value<std::string>(required_data(form.data, EXPECT_NEWTYPE_VARIANT)));
    default: read_unit(form.data); return InstructionError(kind);
    }
}

TransactionError TransactionError::from_json_value(const Json& value) {
    const Tagged form = tagged(value);
    const auto kind = variant_named<TransactionErrorKind>(form.name, TRANSACTION_ERROR_NAMES);
    switch (kind) {
    case TransactionErrorKind::InstructionError:
        return read_instruction_error_tuple(required_data(form.data, EXPECT_TUPLE_VARIANT));
    case TransactionErrorKind::DuplicateInstruction:
        return duplicate_instruction(
            json::from_json_value<std::uint8_t>(required_data(form.data, EXPECT_NEWTYPE_VARIANT)));
    case TransactionErrorKind::InsufficientFundsForRent:
        return insufficient_funds_for_rent(read_account_index(required_data(form.data, EXPECT_STRUCT_VARIANT)));
    default: read_unit(form.data); return TransactionError(kind);
    }
}

std::optional<TransactionError> TransactionError::optional_from_json_value(const Json& value) {
    if (value.is_null()) return std::nullopt;
    return from_json_value(value);
}

}  // namespace velmo::ledger
