#pragma once
// The strict JSON text reader for files, request texts and node replies. Syntax errors carry the line and
// column ("expected `:` at line 2 column 9"); nothing but white space may follow the value; nesting deeper than
// MAX_NESTING_DEPTH arrays and objects is refused. Both results take time and memory linear in the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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

/// Texts read with positions (parse_located_value) hold their offsets in 32 bits: at most this many bytes.
inline constexpr std::size_t MAX_LOCATED_TEXT_BYTES = UINT32_MAX;

/// One value of a located text. Values stand in text order, a container before its contents and each member
/// of an object as two nodes, its key (a String whose `end` is one past the closing quote) then its value.
/// No value owns memory of its own, so a number or a key costs these 24 bytes.
struct LocatedNode {
    /// Boolean: 0 or 1. Unsigned, Negative: the integer's bits. Float: the double's bits. String: 0 when the
    /// text stands between its quotes as it is, else 1 + the offset of its resolved copy in
    /// LocatedValue::unescaped. Array, Object: how many nodes the whole value takes, itself included.
    std::uint64_t payload = 0;
    std::uint32_t begin = 0;  // byte offset of the value's first byte
    std::uint32_t end = 0;    // one past its last byte
    /// Array: its elements; Object: its members, repeats included; String with escapes: the resolved length.
    std::uint32_t count = 0;
    ValueKind kind = ValueKind::Null;
    /// Object: two of its members have the same key.
    bool repeated_keys = false;
};

/// A member of an object as its value tree holds it: the key's node and the node of the key's last value.
struct TreeMember {
    std::uint32_t key = 0;
    std::uint32_t value = 0;
};

/// A JSON text parsed for records read straight from it: every value with its place in the text, and every key
/// of an object, repeats included, so that readers can report positions and repeated fields, or read it as its
/// value tree would hold it. The text must outlive it. Node 0 is the value itself.
struct LocatedValue {
    std::string_view text;
    std::vector<LocatedNode> nodes;
    std::string unescaped;  // the strings that hold escapes, resolved, one after another
    std::size_t end = 0;    // one past the last byte of the value

    /// The node after the whole value at `node`.
    std::size_t next(std::size_t node) const noexcept;
    /// The text of the String at `node` (valid while the value lives).
    std::string_view string_at(std::size_t node) const noexcept;
    std::string take_string(std::size_t node) const { return std::string(string_at(node)); }
    /// The text of the String at `node`, taken out of the value without a copy where it is all of `unescaped`
    /// (the only string that held escapes), copied otherwise; that string is not read again afterwards.
    std::string release_string(std::size_t node);
    /// The value at `node` as a tree (a repeated key keeps its first position and last value).
    nlohmann::ordered_json take_tree(std::size_t node) const;
    /// take_tree for the value's last reader: a String is taken by release_string.
    nlohmann::ordered_json release_tree(std::size_t node);
    /// The members of the Object at `node` as its value tree holds them: each key once, at its first position,
    /// with its last value. Made when first asked for; only objects with repeated keys need it.
    const std::vector<TreeMember>& tree_members(std::size_t node);

private:
    std::unordered_map<std::size_t, std::vector<TreeMember>> m_tree_members;
};

/// Parses the JSON value at the start of `text` (after white space) keeping positions and repeated keys, with the
/// syntax rules of parse_strict; the text after the value is not looked at (see expect_only_white_space_after).
/// A text longer than MAX_LOCATED_TEXT_BYTES is refused with ReadError "text too long" at its first byte
/// beyond.
LocatedValue parse_located_value(std::string_view text);

/// Throws ReadError "trailing characters" (with the position of the first such byte) unless nothing but white
/// space follows byte offset `end` of `text`.
void expect_only_white_space_after(std::string_view text, std::size_t end);

}  // namespace velmo::json
