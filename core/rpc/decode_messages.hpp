#pragma once
// The fixed texts of result decoding beyond the shared reading rules (core/json/messages.hpp): the expected
// texts and value descriptions of the error catalogues' JSON forms.
#include <cstddef>
#include <string_view>

namespace velmo::rpc::messages {

inline constexpr std::string_view EXPECT_TUPLE_VARIANT = "tuple variant";
inline constexpr std::string_view EXPECT_NEWTYPE_VARIANT = "newtype variant";
inline constexpr std::string_view EXPECT_STRUCT_VARIANT = "struct variant";
inline constexpr std::string_view EXPECT_INSTRUCTION_ERROR_TUPLE = "tuple variant TransactionError::InstructionError";
inline constexpr std::string_view EXPECT_INSTRUCTION_ERROR_TUPLE_LENGTH =
    "tuple variant TransactionError::InstructionError with 2 elements";
inline constexpr std::string_view DESCRIBE_UNIT_VARIANT = "unit variant";
inline constexpr std::string_view DESCRIBE_UNIT_VALUE = "unit value";

}  // namespace velmo::rpc::messages
