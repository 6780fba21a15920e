#pragma once
// The strict JSON text reader for files, request texts and node replies. Syntax errors carry the line and
// column ("expected `:` at line 2 column 9"); nothing but white space may follow the value; nesting deeper than
// MAX_NESTING_DEPTH arrays and objects is refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/describe.hpp"
#include "core/json/read_error.hpp"

namespace velmo::json {

/// Arrays and objects nest at most this deep; the recursive reader's stack stays bounded whatever the input.
inline constexpr std::size_t MAX_NESTING_DEPTH = 128;

/// Parses one JSON text into the value tree. A key repeated within one object keeps its first position and
/// its last value. Numbers follow the reading model: unsigned 64-bit, negative signed 64-bit, else float.
/// Throws ReadError (with position) on malformed text.
nlohmann::ordered_json parse_strict(std::string_view text);

struct LocatedMember;

/// A parsed value that remembers where it stood in the text and keeps every key of an object, repeats
/// included, so that records read straight from text can report positions and repeated fields.
/// Offsets are byte offsets into the text: `begin` of the first byte, `end` one past the last.
struct LocatedValue {
    ValueKind kind = ValueKind::Null;
    bool boolean = false;
    std::uint64_t unsigned_number = 0;
    std::int64_t negative_number = 0;
    double float_number = 0.0;
    std::string text;
    std::vector<LocatedValue> elements;
    std::vector<LocatedMember> members;
    std::size_t begin = 0;
    std::size_t end = 0;

    /// The value as a tree (a repeated key keeps its first position and last value); consumes texts.
    nlohmann::ordered_json take_tree();
    std::string describe() const;
};

struct LocatedMember {
    std::string key;
    std::size_t key_end = 0;  // one past the key's closing quote
    LocatedValue value;
};

/// Parses the JSON value at the start of `text` (after white space) keeping positions and repeated keys, with the
/// syntax rules of parse_strict; the text after the value is not looked at (see expect_only_white_space_after).
LocatedValue parse_located_value(std::string_view text);

/// Throws ReadError "trailing characters" (with the position of the first such byte) unless nothing but white
/// space follows byte offset `end` of `text`.
void expect_only_white_space_after(std::string_view text, std::size_t end);

}  // namespace velmo::json
