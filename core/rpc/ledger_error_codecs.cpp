#include "core/rpc/ledger_error_codecs.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/json/messages.hpp"
#include "core/json/read_error.hpp"
#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/ledger/catalogue_messages.hpp"
#include "core/rpc/messages.hpp"

namespace velmo::json {

namespace {

using Json = nlohmann::ordered_json;
using ledger::InstructionError;
using ledger::InstructionErrorKind;
using ledger::TransactionError;
using ledger::TransactionErrorKind;

// The payload of `InstructionError`: the instruction index, then the InstructionError.
constexpr std::size_t INSTRUCTION_ERROR_TUPLE_LENGTH = 2;

// The record inside `InsufficientFundsForRent`, read and written by the generic record rules: keys other than
// "account_index" are skipped unread.
struct AccountIndexFields {
    std::uint8_t account_index = 0;
    static constexpr std::string_view kName = "InsufficientFundsForRent";
    static constexpr auto fields() {
        return std::tuple{field(ledger::ACCOUNT_INDEX_FIELD, &AccountIndexFields::account_index)};
    }
};

// The variant names in declaration order: the JSON names, and the list of the unknown-variant error.
template <std::size_t N>
constexpr std::array<std::string_view, N> catalogue_names(const std::array<ledger::CatalogueText, N>& texts) {
    std::array<std::string_view, N> names{};
    for (std::size_t i = 0; i < N; ++i) names[i] = texts[i].name;
    return names;
}
constexpr auto INSTRUCTION_ERROR_NAMES = catalogue_names(ledger::INSTRUCTION_ERROR_TEXTS);
constexpr auto TRANSACTION_ERROR_NAMES = catalogue_names(ledger::TRANSACTION_ERROR_TEXTS);

template <class Kind, std::size_t N>
Kind variant_named(std::string_view name, const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<Kind>(i);
    }
    throw ReadError::unknown_variant(name, names);
}

// The tagged form's two shapes. A string names the variant and gives no data; an object must hold exactly one
// key, which names the variant and whose value is the data.
template <class Node>
struct Tagged {
    std::string name;
    std::optional<Node> data;
};

template <class Node>
Tagged<Node> tagged(Node node) {
    switch (node.kind()) {
        case ValueKind::String: return {node.take_string(), std::nullopt};
        case ValueKind::Object:
            if (node.size() != 1) {
                throw ReadError::invalid_value(messages::DESCRIBE_MAP, messages::EXPECT_SINGLE_KEY_MAP);
            }
            return {std::string(node.key(0)), node.member(0)};
        default: throw ReadError::invalid_type(node.describe(), messages::EXPECT_STRING_OR_MAP);
    }
}

// The data of a variant that carries none: absent (the string form) or null.
template <class Node>
void read_unit(const std::optional<Node>& data) {
    if (data && data->kind() != ValueKind::Null) {
        throw ReadError::invalid_type(data->describe(), messages::EXPECT_UNIT);
    }
}

// The data of a variant that carries some: present only in the object form.
template <class Node>
Node required_data(const std::optional<Node>& data, std::string_view expected_variant) {
    if (!data) throw ReadError::invalid_type(rpc::messages::DESCRIBE_UNIT_VARIANT, expected_variant);
    return *data;
}

// [index, InstructionError]: the elements are read in order before their count is judged, so an element's own
// error comes first.
template <class Node>
TransactionError read_instruction_error_tuple(Node data) {
    if (data.kind() != ValueKind::Array) {
        throw ReadError::invalid_type(data.describe(), rpc::messages::EXPECT_TUPLE_VARIANT);
    }
    if (data.size() == 0) {
        throw ReadError::invalid_type(rpc::messages::DESCRIBE_UNIT_VALUE,
                                      rpc::messages::EXPECT_INSTRUCTION_ERROR_TUPLE);
    }
    const auto index = read_node<std::uint8_t>(data.element(0));
    if (data.size() < INSTRUCTION_ERROR_TUPLE_LENGTH) {
        throw ReadError::invalid_length(data.size(), rpc::messages::EXPECT_INSTRUCTION_ERROR_TUPLE_LENGTH);
    }
    InstructionError error = Codec<InstructionError>::read(data.element(1));
    if (data.size() > INSTRUCTION_ERROR_TUPLE_LENGTH) {
        throw ReadError::invalid_length(data.size(), messages::EXPECT_FEWER_ELEMENTS);
    }
    return TransactionError::instruction_error(index, std::move(error));
}

// {"account_index": index}, read as a record only from an object: the positional form is no struct variant.
template <class Node>
std::uint8_t read_account_index(Node data) {
    if (data.kind() != ValueKind::Object) {
        throw ReadError::invalid_type(data.describe(), rpc::messages::EXPECT_STRUCT_VARIANT);
    }
    return read_node<AccountIndexFields>(data).account_index;
}

// {name: data}.
Json with_data(std::string_view name, Json data) {
    Json object = Json::object();
    object.get_ref<Json::object_t&>().emplace_back(std::string(name), std::move(data));
    return object;
}

}  // namespace

template <class Node>
InstructionError Codec<InstructionError>::read(Node node) {
    const Tagged<Node> form = tagged(node);
    const auto kind = variant_named<InstructionErrorKind>(form.name, INSTRUCTION_ERROR_NAMES);
    switch (kind) {
        case InstructionErrorKind::Custom:
            return InstructionError::custom(
                read_node<std::uint32_t>(required_data(form.data, rpc::messages::EXPECT_NEWTYPE_VARIANT)));
        case InstructionErrorKind::BorshIoError:
            return InstructionError::borsh_io_error(
                read_node<std::string>(required_data(form.data, rpc::messages::EXPECT_NEWTYPE_VARIANT)));
        default: read_unit(form.data); return InstructionError(kind);
    }
}

Json Codec<InstructionError>::to_tree(const InstructionError& error) {
    switch (error.kind()) {
        case InstructionErrorKind::Custom: return with_data(error.name(), to_json_value(error.custom_code()));
        case InstructionErrorKind::BorshIoError:
            return with_data(error.name(), Json(std::string(error.borsh_io_text())));
        default: return Json(std::string(error.name()));
    }
}

template <class Node>
TransactionError Codec<TransactionError>::read(Node node) {
    const Tagged<Node> form = tagged(node);
    const auto kind = variant_named<TransactionErrorKind>(form.name, TRANSACTION_ERROR_NAMES);
    switch (kind) {
        case TransactionErrorKind::InstructionError:
            return read_instruction_error_tuple(required_data(form.data, rpc::messages::EXPECT_TUPLE_VARIANT));
        case TransactionErrorKind::DuplicateInstruction:
            return TransactionError::duplicate_instruction(
                read_node<std::uint8_t>(required_data(form.data, rpc::messages::EXPECT_NEWTYPE_VARIANT)));
        case TransactionErrorKind::InsufficientFundsForRent:
            return TransactionError::insufficient_funds_for_rent(
                read_account_index(required_data(form.data, rpc::messages::EXPECT_STRUCT_VARIANT)));
        default: read_unit(form.data); return TransactionError(kind);
    }
}

Json Codec<TransactionError>::to_tree(const TransactionError& error) {
    switch (error.kind()) {
        case TransactionErrorKind::InstructionError: {
            Json tuple = Json::array();
            tuple.push_back(to_json_value(error.index()));
            tuple.push_back(Codec<InstructionError>::to_tree(*error.instruction_error()));
            return with_data(error.name(), std::move(tuple));
        }
        case TransactionErrorKind::DuplicateInstruction: return with_data(error.name(), to_json_value(error.index()));
        case TransactionErrorKind::InsufficientFundsForRent:
            return with_data(error.name(), to_json_value(AccountIndexFields{error.index()}));
        default: return Json(std::string(error.name()));
    }
}

template InstructionError Codec<InstructionError>::read(TreeNode);
template InstructionError Codec<InstructionError>::read(LocatedTreeNode);
template TransactionError Codec<TransactionError>::read(TreeNode);
template TransactionError Codec<TransactionError>::read(LocatedTreeNode);

}  // namespace velmo::json
