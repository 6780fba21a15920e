#pragma once
// The two sources a record is read from, behind one small interface that the generic reader uses:
//   TreeNode: a value of the parsed tree (node replies, configuration). Errors carry no position; an
//             object holds each key once.
//   TextNode: a value of a text parsed with positions (request texts, files). Errors name the line and column;
//             an object keeps repeated keys, so a repeated declared key is reported.
//   LocatedTreeNode: a value of a text parsed with positions, read as TreeNode reads its tree (node replies:
//             parsed once into located nodes, from which the records are read).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/describe.hpp"
#include "core/json/messages.hpp"
#include "core/json/read_error.hpp"
#include "core/json/strict_parser.hpp"

namespace velmo::json {

namespace detail {

/// The errors of a node whose readings carry no position, as a tree's do: each is thrown as it is.
template <class Node>
class PositionlessErrors {
public:
    /// An error about this value itself.
    [[noreturn]] void fail_value(ReadError error) const { throw error; }
    /// An error found when the whole array or object has been walked (missing member, too short).
    [[noreturn]] void fail_end(ReadError error) const { throw error; }
    /// A repeated key of this object; a tree never holds one, kept for the one reader of both sources.
    [[noreturn]] void fail_key(std::size_t, ReadError error) const { throw error; }
    /// The array holds more elements than the `expected` that were read.
    [[noreturn]] void fail_extra_elements(std::size_t) const {
        throw ReadError::invalid_length(static_cast<const Node&>(*this).size(), messages::EXPECT_FEWER_ELEMENTS);
    }
};

}  // namespace detail

class TreeNode : public detail::PositionlessErrors<TreeNode> {
public:
    using Json = nlohmann::ordered_json;

    explicit TreeNode(Json& value) noexcept : m_value(&value) {}

    ValueKind kind() const noexcept { return kind_of(*m_value); }
    bool boolean() const { return m_value->get<bool>(); }
    std::uint64_t unsigned_number() const { return m_value->get<std::uint64_t>(); }
    std::int64_t negative_number() const { return m_value->get<std::int64_t>(); }
    double float_number() const { return m_value->get<double>(); }
    std::string take_string() { return std::move(m_value->get_ref<std::string&>()); }
    Json take_tree() { return std::move(*m_value); }

    /// Elements of an array, members of an object.
    std::size_t size() const noexcept { return m_value->size(); }
    TreeNode element(std::size_t i) { return TreeNode(m_value->get_ref<Json::array_t&>()[i]); }
    std::string_view key(std::size_t i) const {
        return (m_value->get_ref<const Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(i))->first;
    }
    TreeNode member(std::size_t i) {
        return TreeNode((m_value->get_ref<Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(i))->second);
    }

    std::string describe() const { return json::describe(*m_value); }

private:
    Json* m_value;
};

namespace detail {

/// What the two node kinds over a located text share: the value's scalars and description, and the walk over a
/// container's children.
class LocatedCursor {
public:
    ValueKind kind() const noexcept { return node().kind; }
    bool boolean() const noexcept { return node().payload != 0; }
    std::uint64_t unsigned_number() const noexcept { return node().payload; }
    std::int64_t negative_number() const noexcept { return std::bit_cast<std::int64_t>(node().payload); }
    double float_number() const noexcept {
        switch (node().kind) {
            case ValueKind::Unsigned: return static_cast<double>(unsigned_number());
            case ValueKind::Negative: return static_cast<double>(negative_number());
            default: return std::bit_cast<double>(node().payload);
        }
    }
    std::string take_string() const { return m_value->take_string(m_index); }
    /// Whether a String held escapes: its text() is then a resolved copy, which outlives the located text.
    bool text_is_resolved() const noexcept { return node().payload != 0; }
    /// The text of a String, valid while its located text lives.
    std::string_view text() const noexcept { return m_value->string_at(m_index); }
    nlohmann::ordered_json take_tree() const { return m_value->take_tree(m_index); }
    /// take_tree for the value's last reader (LocatedValue::release_tree).
    nlohmann::ordered_json release_tree() const { return m_value->release_tree(m_index); }
    /// The value's node in its located text.
    std::size_t index() const noexcept { return m_index; }
    /// The length of the value's own text.
    std::size_t text_length() const noexcept { return node().end - node().begin; }

    std::string describe() const {
        switch (node().kind) {
            case ValueKind::Null: return std::string(messages::DESCRIBE_NULL);
            case ValueKind::Boolean: return describe_boolean(boolean());
            case ValueKind::Unsigned: return describe_unsigned(unsigned_number());
            case ValueKind::Negative: return describe_negative(negative_number());
            case ValueKind::Float: return describe_float(float_number());
            case ValueKind::String: return describe_string(m_value->string_at(m_index));
            case ValueKind::Array: return std::string(messages::DESCRIBE_SEQUENCE);
            case ValueKind::Object: return std::string(messages::DESCRIBE_MAP);
        }
        return std::string(messages::DESCRIBE_NULL);
    }

protected:
    LocatedCursor(LocatedValue& value, std::size_t index) noexcept : m_value(&value), m_index(index) {}

    const LocatedNode& node() const noexcept { return m_value->nodes[m_index]; }

    /// The node of the container's child at `slot` (elements, or keys and values in turn). The readers walk the
    /// children in order, so the walk goes on from the last child asked for: each step skips one whole value.
    std::size_t child(std::size_t slot) const noexcept {
        if (m_cursor_node == 0 || slot < m_cursor_slot) {
            m_cursor_slot = 0;
            m_cursor_node = m_index + 1;
        }
        for (; m_cursor_slot < slot; ++m_cursor_slot) m_cursor_node = m_value->next(m_cursor_node);
        return m_cursor_node;
    }

    LocatedValue* m_value;
    std::size_t m_index;

private:
    mutable std::size_t m_cursor_slot = 0;
    mutable std::size_t m_cursor_node = 0;  // 0: no child visited yet (the container itself is node m_index)
};

}  // namespace detail

class TextNode : public detail::LocatedCursor {
public:
    TextNode(LocatedValue& value, std::string_view text) noexcept : TextNode(value, text, 0) {}

    /// Elements of an array, members of an object (a member is its key's node, then its value's).
    std::size_t size() const noexcept { return node().count; }
    TextNode element(std::size_t i) { return TextNode(*m_value, m_text, child(i)); }
    std::string_view key(std::size_t i) const { return m_value->string_at(child(2 * i)); }
    TextNode member(std::size_t i) { return TextNode(*m_value, m_text, child(2 * i + 1)); }

    // Where each error stands: after a scalar, which the reader has taken in whole; before the opening bracket
    // of a container of the wrong kind, which it has not entered; after the closing bracket for what is found
    // missing at the end; after a repeated key; on the first element too many, which the text reader calls
    // trailing characters.
    [[noreturn]] void fail_value(ReadError error) const {
        const bool container = kind() == ValueKind::Array || kind() == ValueKind::Object;
        throw std::move(error).at(position_after(m_text, container ? node().begin : node().end));
    }
    [[noreturn]] void fail_end(ReadError error) const { throw std::move(error).at(position_after(m_text, node().end)); }
    [[noreturn]] void fail_key(std::size_t i, ReadError error) const {
        throw std::move(error).at(position_after(m_text, m_value->nodes[child(2 * i)].end));
    }
    [[noreturn]] void fail_extra_elements(std::size_t expected) const {
        throw ReadError(std::string(messages::TRAILING_CHARACTERS),
                        position_after(m_text, m_value->nodes[child(expected)].begin + 1));
    }

private:
    TextNode(LocatedValue& value, std::string_view text, std::size_t index) noexcept
        : LocatedCursor(value, index), m_text(text) {}

    std::string_view m_text;
};

/// A value of a located text read as its value tree would be read by TreeNode, without making the tree: an
/// object holds each key once, at its first position, with its last value, and errors carry no position.
class LocatedTreeNode : public detail::LocatedCursor, public detail::PositionlessErrors<LocatedTreeNode> {
public:
    explicit LocatedTreeNode(LocatedValue& value, std::size_t index = 0) noexcept : LocatedCursor(value, index) {}

    /// Elements of an array, members of an object (each key once).
    std::size_t size() const { return repeats() ? tree_members().size() : node().count; }
    LocatedTreeNode element(std::size_t i) { return LocatedTreeNode(*m_value, child(i)); }
    std::string_view key(std::size_t i) const {
        return m_value->string_at(repeats() ? tree_members()[i].key : child(2 * i));
    }
    LocatedTreeNode member(std::size_t i) {
        return LocatedTreeNode(*m_value, repeats() ? tree_members()[i].value : child(2 * i + 1));
    }

    /// Member `key` of this value when it is an object that has it (a member whose value is null counts as
    /// present); nothing when the key is absent or this is no object.
    std::optional<LocatedTreeNode> find(std::string_view name) const {
        if (kind() != ValueKind::Object) return std::nullopt;
        std::optional<LocatedTreeNode> found;
        for (std::size_t i = 0, key = m_index + 1; i < node().count; ++i, key = m_value->next(key + 1)) {
            if (m_value->string_at(key) != name) continue;
            found.emplace(*m_value, key + 1);
            if (!repeats()) break;  // else the last of the repeated keys holds the value
        }
        return found;
    }

private:
    bool repeats() const noexcept { return node().repeated_keys; }
    const std::vector<TreeMember>& tree_members() const { return m_value->tree_members(m_index); }
};

}  // namespace velmo::json
