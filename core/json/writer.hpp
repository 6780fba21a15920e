#pragma once
// The one generic writer: a value walked once by the member declarations the reader reads (record.hpp), into a
// sink. The sinks: a value tree (to_json_value, below), compact JSON text (TextSink, text_sink.hpp) and, in the
// extension, Python objects. Keys come in declaration order; unset optional members are written as null, or left
// out when the record sets kUnset to UnsetMembers::Omit. It needs only the declarations: a record that is never
// read does not pull in the reader.
//
// A sink takes the values in the order of their text:
//   void null();  void boolean(bool);  void unsigned_number(std::uint64_t);  void signed_number(std::int64_t);
//   void float_number(double);  void string(std::string_view);
//   void begin_array(std::size_t size);  void end_array();
//   void begin_object(std::size_t size);  void key(std::string_view);  void end_object();
// and may take a record's keys by their position instead, to keep a prepared form of each key, and a list of byte
// values (keys, signatures, byte lists) at once:
//   template <Record R> void record_key(std::size_t index);
//   void byte_values(std::span<const std::uint8_t> bytes);
// A member of raw JSON (nlohmann::ordered_json) is walked value by value like any other.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"

namespace velmo::json {

/// Writes any kind the reader reads (see reader.hpp) into `sink`; unsigned integers stay unsigned, signed ones
/// signed, and the keys of a number-keyed map are written as their decimal texts.
template <class T, class Sink>
void write_value(const T& value, Sink& sink);

namespace detail {

// Whether `member` is written at all: an unset optional member of an omitting record is left out.
template <Record R, class Member>
bool is_written(const Member& member) {
    if constexpr (is_optional_v<Member>) {
        return member.has_value() || unset_members<R>() == UnsetMembers::WriteNull;
    } else {
        return true;
    }
}

template <Record R, class Sink>
void write_record_key(Sink& sink, std::size_t index) {
    if constexpr (requires { sink.template record_key<R>(index); }) {
        sink.template record_key<R>(index);
    } else {
        static constexpr auto keys = field_keys<R>();
        sink.key(keys[index]);
    }
}

}  // namespace detail

/// How many members of `record` are written: all but the unset optional ones of an omitting record.
template <Record R>
std::size_t written_member_count(const R& record) {
    return std::apply(
        [&](const auto&... f) { return (std::size_t{0} + ... + (detail::is_written<R>(record.*(f.member)) ? 1 : 0)); },
        R::fields());
}

/// The written members of `record`, each key then its value, without the object around them: for a codec that
/// adds members of its own.
template <Record R, class Sink>
void write_members(const R& record, Sink& sink) {
    std::apply(
        [&](const auto&... f) {
            std::size_t index = 0;
            [[maybe_unused]] const auto write_one = [&](const auto& one) {
                const auto& member = record.*(one.member);
                if (detail::is_written<R>(member)) {
                    detail::write_record_key<R>(sink, index);
                    write_value(member, sink);
                }
                ++index;
            };
            (write_one(f), ...);
        },
        R::fields());
}

namespace detail {

template <Record R, class Sink>
void write_record(const R& record, Sink& sink) {
    sink.begin_object(written_member_count(record));
    write_members(record, sink);
    sink.end_object();
}

template <class Sequence, class Sink>
void write_sequence(const Sequence& sequence, Sink& sink) {
    using Element = typename Sequence::value_type;
    if constexpr (std::is_same_v<Element, std::uint8_t> &&
                  requires { sink.byte_values(std::span<const std::uint8_t>(sequence)); }) {
        sink.byte_values(std::span<const std::uint8_t>(sequence));
    } else {
        sink.begin_array(sequence.size());
        for (const auto& element : sequence) write_value(element, sink);
        sink.end_array();
    }
}

template <class Map, class Sink>
void write_map(const Map& map, Sink& sink) {
    sink.begin_object(map.size());
    for (const auto& [key, value] : map) {
        if constexpr (is_number_map<Map>::value) {
            sink.key(std::to_string(key));
        } else {
            sink.key(key);
        }
        write_value(value, sink);
    }
    sink.end_object();
}

// Raw JSON: the value tree's own kinds, objects in their stored key order.
template <class Sink>
void write_tree(const nlohmann::ordered_json& value, Sink& sink) {
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
        case Type::null:
        case Type::discarded: return sink.null();
        case Type::boolean: return sink.boolean(value.get<bool>());
        case Type::number_unsigned: return sink.unsigned_number(value.get<std::uint64_t>());
        case Type::number_integer: return sink.signed_number(value.get<std::int64_t>());
        case Type::number_float: return sink.float_number(value.get<double>());
        case Type::string: return sink.string(value.get_ref<const std::string&>());
        case Type::binary: {
            const auto& bytes = value.get_binary();
            sink.begin_array(bytes.size());
            for (const std::uint8_t byte : bytes) sink.unsigned_number(byte);
            return sink.end_array();
        }
        case Type::array: {
            const auto& elements = value.get_ref<const nlohmann::ordered_json::array_t&>();
            sink.begin_array(elements.size());
            for (const auto& element : elements) write_tree(element, sink);
            return sink.end_array();
        }
        case Type::object: {
            const auto& members = value.get_ref<const nlohmann::ordered_json::object_t&>();
            sink.begin_object(members.size());
            for (const auto& [key, member] : members) {
                sink.key(key);
                write_tree(member, sink);
            }
            return sink.end_object();
        }
    }
}

}  // namespace detail

template <class T, class Sink>
void write_value(const T& value, Sink& sink) {
    if constexpr (HasCodec<T>) {
        Codec<T>::write(value, sink);
    } else if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
        detail::write_tree(value, sink);
    } else if constexpr (is_optional_v<T>) {
        if (value.has_value()) {
            write_value(*value, sink);
        } else {
            sink.null();
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        sink.boolean(value);
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        sink.unsigned_number(static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        sink.signed_number(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_same_v<T, U128>) {
        sink.unsigned_number(value.value);
    } else if constexpr (std::is_same_v<T, double>) {
        sink.float_number(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        sink.string(value);
    } else if constexpr (TextEnum<T>) {
        sink.string(json_enum_texts(value)[static_cast<std::size_t>(value)]);
    } else if constexpr (detail::is_vector<T>::value || detail::is_std_array<T>::value) {
        detail::write_sequence(value, sink);
    } else if constexpr (detail::is_pair<T>::value) {
        sink.begin_array(2);
        write_value(value.first, sink);
        write_value(value.second, sink);
        sink.end_array();
    } else if constexpr (detail::is_text_map<T>::value || detail::is_number_map<T>::value) {
        detail::write_map(value, sink);
    } else if constexpr (Record<T>) {
        detail::write_record(value, sink);
    } else {
        static_assert(detail::always_false<T>, "no JSON writing rule for this type");
    }
}

/// The sink that builds a value tree: containers are placed in their parent when they open, so each is filled
/// where it stays.
class TreeSink {
public:
    using Json = nlohmann::ordered_json;

    TreeSink() { m_open.reserve(8); }

    Json take() { return std::move(m_root); }

    void null() { add(Json()); }
    void boolean(bool flag) { add(Json(flag)); }
    void unsigned_number(std::uint64_t number) { add(Json(number)); }
    void signed_number(std::int64_t number) { add(Json(number)); }
    void float_number(double number) { add(Json(number)); }
    void string(std::string_view text) { add(Json(std::string(text))); }
    void begin_array(std::size_t size) {
        Json& array = add(Json::array());
        array.get_ref<Json::array_t&>().reserve(size);
        m_open.push_back(&array);
    }
    void begin_object(std::size_t size) {
        Json& object = add(Json::object());
        object.get_ref<Json::object_t&>().reserve(size);
        m_open.push_back(&object);
    }
    void key(std::string_view name) { m_key.assign(name); }
    void end_array() { m_open.pop_back(); }
    void end_object() { m_open.pop_back(); }

private:
    // Keys are appended without the object's search for an equal one: a writer never repeats a key.
    Json& add(Json&& value) {
        if (m_open.empty()) {
            m_root = std::move(value);
            return m_root;
        }
        Json& parent = *m_open.back();
        if (parent.is_object()) {
            auto& members = parent.get_ref<Json::object_t&>();
            members.emplace_back(std::move(m_key), std::move(value));
            return members.back().second;
        }
        auto& elements = parent.get_ref<Json::array_t&>();
        elements.push_back(std::move(value));
        return elements.back();
    }

    Json m_root;
    std::vector<Json*> m_open;  // the open containers, innermost last; each stays in place while it is open
    std::string m_key;          // the key whose value comes next
};

/// The value tree of `value`.
template <class T>
nlohmann::ordered_json to_json_value(const T& value) {
    TreeSink sink;
    write_value(value, sink);
    return sink.take();
}

}  // namespace velmo::json
