#pragma once
// The one generic reader of JSON records and their member kinds. Entry points:
//   from_json_value<T>(tree)            read T from a parsed value tree, consuming it (configuration)
//   from_json_text<T>(text)             read T straight from JSON text; errors name line and column (files,
//                                       requests)
//   from_located_value<T>(value, node)  read T from a located text as from_json_value reads the same value's
//                                       tree, without making the tree (node replies)
// T is any supported kind: a record (see record.hpp), bool, an integer of 8-64 bits, U128, double, std::string,
// std::vector<T>, std::optional<T> (null reads as absent), std::array<T, N>, std::pair<A, B>,
// std::map<std::string, T> (an object; a repeated key keeps its last value), std::map<std::uint64_t, T> (an
// object whose keys are number texts), an enumeration with texts (TextEnum), nlohmann::ordered_json (the raw
// value, kept whole), or a type with a Codec (record.hpp).
//
// Every failure throws ReadError with the text of the reading rules; the first failure ends the read, and
// nothing read so far is returned. Reading is linear in the size of the value: undeclared keys are skipped
// unlooked at, and no object is ever searched by key.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/describe.hpp"
#include "core/json/messages.hpp"
#include "core/json/read_error.hpp"
#include "core/json/record.hpp"
#include "core/json/source_node.hpp"
#include "core/json/strict_parser.hpp"
#include "core/json/tree_teardown.hpp"

namespace velmo::json {

/// Lists reserve room for at most this many bytes of elements up front, whatever length the input claims;
/// beyond it they grow as elements arrive, so a long array costs only what its elements really need.
inline constexpr std::size_t MAX_LIST_RESERVE_BYTES = std::size_t{1} << 20;

/// The value of enumeration E whose text is exactly `name` (bytes compared whole, case counts), or nothing.
template <TextEnum E>
constexpr std::optional<E> enum_from_text(std::string_view name) noexcept {
    constexpr auto texts = json_enum_texts(E{});
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == name) return static_cast<E>(i);
    }
    return std::nullopt;
}

/// The error of a text that names no value of E: "unknown variant `{}`, expected {}" listing E's texts in
/// index order ("`A` or `B`", "one of `A`, `B`, `C`").
template <TextEnum E>
ReadError unknown_variant_of(std::string_view name) {
    return ReadError::unknown_variant(name, json_enum_texts(E{}));
}

/// The value of E named `name`; throws the unknown-variant ReadError for any other text.
template <TextEnum E>
E variant_from_name(std::string_view name) {
    if (const auto value = enum_from_text<E>(name)) return *value;
    throw unknown_variant_of<E>(name);
}

namespace detail {

template <class T>
constexpr std::string_view integer_name() {
    if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
    else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
    else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
    else static_assert(always_false<T>, "integers are read by their fixed width");
}

template <class Node>
[[noreturn]] void fail_invalid_type(const Node& node, std::string_view expected) {
    node.fail_value(ReadError::invalid_type(node.describe(), expected));
}

template <class Node>
[[noreturn]] void fail_invalid_value(const Node& node, std::string_view expected) {
    node.fail_value(ReadError::invalid_value(node.describe(), expected));
}

template <class T, class Node>
T read_integer(Node node, std::string_view name) {
    using Limits = std::numeric_limits<T>;
    switch (node.kind()) {
        case ValueKind::Unsigned: {
            const std::uint64_t value = node.unsigned_number();
            if (value > static_cast<std::uint64_t>(Limits::max())) fail_invalid_value(node, name);
            return static_cast<T>(value);
        }
        case ValueKind::Negative: {
            const std::int64_t value = node.negative_number();
            if constexpr (std::is_unsigned_v<T>) {
                fail_invalid_value(node, name);
            } else {
                if (value < static_cast<std::int64_t>(Limits::min())) fail_invalid_value(node, name);
                return static_cast<T>(value);
            }
        }
        default: fail_invalid_type(node, name);
    }
}

template <class T, class Node>
T read_value(Node node, std::string_view integer_name_override = {});

// A string names the value; so does the one key of an object whose value is null (the tagged form of a unit).
template <TextEnum E, class Node>
E read_enum(Node node) {
    switch (node.kind()) {
        case ValueKind::String: {
            const std::string name = node.take_string();
            const auto value = enum_from_text<E>(name);
            if (!value) node.fail_value(unknown_variant_of<E>(name));
            return *value;
        }
        case ValueKind::Object: {
            if (node.size() != 1) {
                node.fail_value(ReadError::invalid_value(messages::DESCRIBE_MAP, messages::EXPECT_SINGLE_KEY_MAP));
            }
            const auto value = enum_from_text<E>(node.key(0));
            if (!value) node.fail_key(0, unknown_variant_of<E>(node.key(0)));
            auto unit = node.member(0);
            if (unit.kind() != ValueKind::Null) fail_invalid_type(unit, messages::EXPECT_UNIT);
            return *value;
        }
        default: fail_invalid_type(node, messages::EXPECT_STRING_OR_MAP);
    }
}

template <class T, class Node>
std::vector<T> read_list(Node node) {
    if (node.kind() != ValueKind::Array) fail_invalid_type(node, messages::EXPECT_SEQUENCE);
    const std::size_t count = node.size();
    std::vector<T> list;
    list.reserve(std::min(count, MAX_LIST_RESERVE_BYTES / sizeof(T)));
    for (std::size_t i = 0; i < count; ++i) {
        list.push_back(read_value<T>(node.element(i)));
    }
    return list;
}

template <class M, class Node>
M read_text_map(Node node) {
    if (node.kind() != ValueKind::Object) fail_invalid_type(node, messages::EXPECT_MAP);
    M map;
    for (std::size_t i = 0; i < node.size(); ++i) {
        map.insert_or_assign(std::string(node.key(i)), read_value<typename M::mapped_type>(node.member(i)));
    }
    return map;
}

// The key text of a number-keyed map is read as the text of one JSON number: it must start like one and hold
// nothing after it; the number then faces the rules of an unsigned 64-bit value ("-1" is an invalid value, "1.5"
// an invalid type), and a malformed number gets the text reader's own error. Errors carry no position.
inline std::uint64_t read_number_key(std::string_view key) {
    const auto is_white_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const bool starts_as_number = !key.empty() && (key.front() == '-' || (key.front() >= '0' && key.front() <= '9'));
    // The text reader allows white space after the value; a key allows nothing.
    if (!starts_as_number || is_white_space(key.back())) throw ReadError(std::string(messages::NUMBER_KEY));
    nlohmann::ordered_json number;
    try {
        number = parse_strict(key);
    } catch (const ReadError& error) {
        if (error.message() == messages::TRAILING_CHARACTERS) throw ReadError(std::string(messages::NUMBER_KEY));
        throw ReadError(error.message());
    }
    return read_integer<std::uint64_t>(TreeNode(number), integer_name<std::uint64_t>());
}

template <class M, class Node>
M read_number_map(Node node) {
    if (node.kind() != ValueKind::Object) fail_invalid_type(node, messages::EXPECT_MAP);
    M map;
    for (std::size_t i = 0; i < node.size(); ++i) {
        std::uint64_t key = 0;
        try {
            key = read_number_key(node.key(i));
        } catch (ReadError& error) {
            node.fail_key(i, std::move(error));
        }
        // A number named twice (only text keeps a repeated key; a tree holds it once) keeps the later value.
        map.insert_or_assign(key, read_value<typename M::mapped_type>(node.member(i)));
    }
    return map;
}

// Fixed-length sequences (arrays, pairs): too short names the length found, too long the extra elements.
template <class Node>
void check_fixed_length(Node& node, std::size_t expected, std::string_view expected_text) {
    if (node.kind() != ValueKind::Array) fail_invalid_type(node, expected_text);
    if (node.size() < expected) node.fail_end(ReadError::invalid_length(node.size(), expected_text));
}

template <class A, class Node>
A read_fixed_array(Node node) {
    constexpr std::size_t count = std::tuple_size_v<A>;
    const std::string expected = std::string(messages::EXPECT_ARRAY_OF_LENGTH) + std::to_string(count);
    check_fixed_length(node, count, expected);
    A out{};
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = read_value<typename A::value_type>(node.element(i));
    }
    if (node.size() > count) node.fail_extra_elements(count);
    return out;
}

template <class P, class Node>
P read_pair(Node node) {
    check_fixed_length(node, 2, messages::EXPECT_TUPLE_OF_TWO);
    P out{read_value<typename P::first_type>(node.element(0)), read_value<typename P::second_type>(node.element(1))};
    if (node.size() > 2) node.fail_extra_elements(2);
    return out;
}

template <class R, class F, class Node>
void read_member(R& record, const F& f, Node node) {
    using M = typename F::member_type;
    if constexpr (std::is_integral_v<M> && !std::is_same_v<M, bool>) {
        record.*(f.member) = read_value<M>(node, f.integer_name);
    } else {
        record.*(f.member) = read_value<M>(node);
    }
}

template <class Tuple, class Visit, std::size_t... I>
void visit_field_at(const Tuple& fields, std::size_t index, Visit&& visit, std::index_sequence<I...>) {
    ((I == index ? visit(std::get<I>(fields)) : void()), ...);
}

template <Record R, class Node>
R read_keyed(Node node) {
    constexpr auto fields = R::fields();
    constexpr std::size_t count = field_count_v<R>;
    R record{};
    std::array<bool, count> seen{};
    std::size_t expected = 0;
    for (std::size_t i = 0; i < node.size(); ++i) {
        const std::string_view key = node.key(i);
        const std::optional<std::size_t> index = field_from_key<R>(key, expected);
        if (!index) {
            if constexpr (denies_unknown_fields<R>()) {
                node.fail_key(i, ReadError::unknown_field(key, field_keys<R>()));
            }
            continue;  // an undeclared key is skipped, its value unlooked at
        }
        if (seen[*index]) node.fail_key(i, ReadError::duplicate_field(key));
        expected = *index + 1;
        visit_field_at(fields, *index, [&](const auto& f) { read_member(record, f, node.member(i)); },
                       std::make_index_sequence<count>{});
        seen[*index] = true;
    }
    std::apply(
        [&](const auto&... f) {
            std::size_t index = 0;
            ((f.presence == Presence::Required && !seen[index] ? node.fail_end(ReadError::missing_field(f.key))
                                                               : void(), ++index), ...);
        },
        fields);
    return record;
}

template <Record R, class Node>
R read_positional(Node node) {
    constexpr std::size_t count = field_count_v<R>;
    const std::size_t length = node.size();
    R record{};
    std::apply(
        [&](const auto&... f) {
            std::size_t index = 0;
            auto read_one = [&](const auto& one) {
                if (index < length) {
                    read_member(record, one, node.element(index));
                } else if (one.presence != Presence::Defaulted && !one.may_be_left_off) {
                    node.fail_end(ReadError::invalid_length(index, record_length_text<R>()));
                }
                ++index;
            };
            (read_one(f), ...);
        },
        R::fields());
    if (length > count) node.fail_extra_elements(count);
    return record;
}

template <Record R, class Node>
R read_record(Node node) {
    switch (node.kind()) {
        case ValueKind::Object: return read_keyed<R>(node);
        case ValueKind::Array: return read_positional<R>(node);
        default: fail_invalid_type(node, record_name_text<R>());
    }
}

template <class T, class Node>
T read_value(Node node, std::string_view integer_name_override) {
    if constexpr (HasCodec<T>) {
        return Codec<T>::read(node);
    } else if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
        return node.take_tree();
    } else if constexpr (is_optional_v<T>) {
        if (node.kind() == ValueKind::Null) return std::nullopt;
        return read_value<typename T::value_type>(node);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (node.kind() != ValueKind::Boolean) fail_invalid_type(node, messages::EXPECT_BOOLEAN);
        return node.boolean();
    } else if constexpr (std::is_integral_v<T>) {
        return read_integer<T>(node, integer_name_override.empty() ? integer_name<T>() : integer_name_override);
    } else if constexpr (std::is_same_v<T, U128>) {
        return U128{read_integer<std::uint64_t>(node, messages::EXPECT_U128)};
    } else if constexpr (std::is_same_v<T, double>) {
        const ValueKind kind = node.kind();
        if (kind != ValueKind::Unsigned && kind != ValueKind::Negative && kind != ValueKind::Float) {
            fail_invalid_type(node, messages::EXPECT_F64);
        }
        return node.float_number();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (node.kind() != ValueKind::String) fail_invalid_type(node, messages::EXPECT_STRING);
        return node.take_string();
    } else if constexpr (TextEnum<T>) {
        return read_enum<T>(node);
    } else if constexpr (is_vector<T>::value) {
        return read_list<typename T::value_type>(node);
    } else if constexpr (is_std_array<T>::value) {
        return read_fixed_array<T>(node);
    } else if constexpr (is_pair<T>::value) {
        return read_pair<T>(node);
    } else if constexpr (is_text_map<T>::value) {
        return read_text_map<T>(node);
    } else if constexpr (is_number_map<T>::value) {
        return read_number_map<T>(node);
    } else if constexpr (Record<T>) {
        return read_record<T>(node);
    } else {
        static_assert(always_false<T>, "no JSON reading rule for this type");
    }
}

}  // namespace detail

/// Reads T from one value of a tree or a text through its node (source_node.hpp), by the same rules as
/// from_json_value and from_json_text; for codecs that read their parts like any other member.
template <class T, class Node>
T read_node(Node node) {
    return detail::read_value<T>(node);
}

/// Reads T from a parsed value tree, moving its texts and lists out of it. Errors carry no position.
/// A record reads from an object (by key) or an array (by position); any other kind is an invalid type
/// expecting "struct <Name>". For std::optional<R>, null gives absent. What is left of the tree is torn down
/// without allocating, also when reading fails because memory ran out.
template <class T>
T from_json_value(nlohmann::ordered_json value) {
    OwnedTree tree(std::move(value));
    return detail::read_value<T>(TreeNode(tree.get()));
}

/// Reads T from the value at `node` of a located text exactly as from_json_value reads that value's tree: a
/// repeated key keeps its first position and its last value, and errors carry no position. Texts are copied out
/// of the located text, which stays whole.
template <class T>
T from_located_value(LocatedValue& value, std::size_t node = 0) {
    return detail::read_value<T>(LocatedTreeNode(value, node));
}

/// Reads T straight from JSON text: strict syntax, nesting bounded, a repeated declared key refused with
/// "duplicate field", and, once the value is read, nothing but white space after it ("trailing characters").
/// Every error ends with " at line L column C".
template <class T>
T from_json_text(std::string_view text) {
    LocatedValue root = parse_located_value(text);
    const std::size_t end = root.end;
    T value = detail::read_value<T>(TextNode(root, text));
    expect_only_white_space_after(text, end);
    return value;
}

}  // namespace velmo::json
