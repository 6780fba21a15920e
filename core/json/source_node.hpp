#pragma once
// The two sources a record is read from, behind one small interface that the generic reader uses:
//   TreeNode: a value of the parsed tree (node replies, configuration). Errors carry no position; an
//             object holds each key once.
//   TextNode: a value parsed straight from text (request texts, files). Errors name the line and column; an
//             object keeps repeated keys, so a repeated declared key is reported.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/describe.hpp"
#include "core/json/messages.hpp"
#include "core/json/read_error.hpp"
#include "core/json/strict_parser.hpp"

namespace velmo::json {

class TreeNode {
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

    /// An error about this value itself.
    [[noreturn]] void fail_value(ReadError error) const { throw error; }
    /// An error found when the whole array or object has been walked (missing member, too short).
    [[noreturn]] void fail_end(ReadError error) const { throw error; }
    /// A repeated key of this object; a tree never holds one, kept for the one reader of both sources.
    [[noreturn]] void fail_key(std::size_t, ReadError error) const { throw error; }
    /// The array holds more elements than the `expected` that were read.
    [[noreturn]] void fail_extra_elements(std::size_t) const {
        throw ReadError::invalid_length(size(), messages::EXPECT_FEWER_ELEMENTS);
    }

private:
    Json* m_value;
};

class TextNode {
public:
    TextNode(LocatedValue& value, std::string_view text) noexcept : m_value(&value), m_text(text) {}

    ValueKind kind() const noexcept { return m_value->kind; }
    bool boolean() const noexcept { return m_value->boolean; }
    std::uint64_t unsigned_number() const noexcept { return m_value->unsigned_number; }
    std::int64_t negative_number() const noexcept { return m_value->negative_number; }
    double float_number() const noexcept {
        switch (m_value->kind) {
            case ValueKind::Unsigned: return static_cast<double>(m_value->unsigned_number);
            case ValueKind::Negative: return static_cast<double>(m_value->negative_number);
            default: return m_value->float_number;
        }
    }
    std::string take_string() { return std::move(m_value->text); }
    nlohmann::ordered_json take_tree() { return m_value->take_tree(); }

    std::size_t size() const noexcept {
        return m_value->kind == ValueKind::Object ? m_value->members.size() : m_value->elements.size();
    }
    TextNode element(std::size_t i) { return TextNode(m_value->elements[i], m_text); }
    std::string_view key(std::size_t i) const { return m_value->members[i].key; }
    TextNode member(std::size_t i) { return TextNode(m_value->members[i].value, m_text); }

    std::string describe() const { return m_value->describe(); }

    // Where each error stands: after a scalar, which the reader has taken in whole; before the opening bracket
    // of a container of the wrong kind, which it has not entered; after the closing bracket for what is found
    // missing at the end; after a repeated key; on the first element too many, which the text reader calls
    // trailing characters.
    [[noreturn]] void fail_value(ReadError error) const {
        const bool container = m_value->kind == ValueKind::Array || m_value->kind == ValueKind::Object;
        throw std::move(error).at(position_after(m_text, container ? m_value->begin : m_value->end));
    }
    [[noreturn]] void fail_end(ReadError error) const {
        throw std::move(error).at(position_after(m_text, m_value->end));
    }
    [[noreturn]] void fail_key(std::size_t i, ReadError error) const {
        throw std::move(error).at(position_after(m_text, m_value->members[i].key_end));
    }
    [[noreturn]] void fail_extra_elements(std::size_t expected) const {
        throw ReadError(std::string(messages::TRAILING_CHARACTERS),
                        position_after(m_text, m_value->elements[expected].begin + 1));
    }

private:
    LocatedValue* m_value;
    std::string_view m_text;
};

}  // namespace velmo::json
