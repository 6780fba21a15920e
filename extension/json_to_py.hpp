#pragma once
// JSON values, the kit's records and key-pair descriptions as Python objects. The results of bound functions
// take these forms through pyapi::ToPython: a record (a json::Record) becomes a dict, a DerivedKeypairInfo the
// key-pair info dict.
//
// A record becomes exactly what json_value_to_py would make of its JSON form (json::to_json_value): the same
// keys in declaration order, the same values (keys and signatures as lists of their byte values, byte lists as
// lists of ints, enumerations as their texts, pairs as lists of two, unset optional members as None, or left out
// where the record omits them). It is built straight from the record, without the value tree in between: a
// reply of ten thousand accounts would otherwise build and free a tree node for every value of every account.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/json/writer.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "extension/pyapi/convert.hpp"

namespace velmo::extension {

/// null None, booleans, unsigned and signed integers as int (the whole unsigned 64-bit range included),
/// floats as float, strings as str, arrays as lists, objects as dicts in their stored key order (each value
/// converted before its key). Throws PythonError with the first failure. The recursion uses C stack per level,
/// so a tree nested deeper than the readers' limit json::MAX_NESTING_DEPTH (the root container is level 1)
/// is refused rather than trusted: VelmoException "JSON nesting is deeper than 128 levels".
pyapi::Ref json_value_to_py(const nlohmann::ordered_json& value);

/// {"index": int, "pubkey": bytes (32), "pubkeyString": str (stored, not recomputed),
///  "derivationPath": str or None}, inserted in that order.
pyapi::Ref derived_keypair_info_to_py(const keyring::DerivedKeypairInfo& info);

/// The list of a byte sequence's values as ints (the written form of keys, signatures and byte lists).
pyapi::Ref byte_values_to_py(const std::uint8_t* bytes, std::size_t count);

/// The Python object of `value`'s JSON form, by the rules of json::to_json_value (writer.hpp), rule for rule, built
/// without the value tree (see the file comment).
template <class T>
pyapi::Ref written_form_to_py(const T& value);

namespace detail {

/// The record's keys as interned strings, made once per record type and kept for the process (never released:
/// the interpreter may be gone when static objects are destroyed).
template <json::Record R>
PyObject* const* interned_keys() {
    static PyObject* const* const keys = [] {
        constexpr auto names = json::field_keys<R>();
        auto kept = std::make_unique<PyObject*[]>(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto length = static_cast<Py_ssize_t>(names[i].size());
            kept[i] = pyapi::check(PyUnicode_FromStringAndSize(names[i].data(), length)).release();
            PyUnicode_InternInPlace(&kept[i]);
        }
        return kept.release();
    }();
    return keys;
}

template <json::Record R>
pyapi::Ref record_to_py(const R& record) {
    PyObject* const* keys = interned_keys<R>();
    pyapi::Ref dict = pyapi::check(PyDict_New());
    std::size_t index = 0;
    const auto add = [&](const auto& field) {
        const auto& member = record.*(field.member);
        if (json::detail::is_written<R>(member)) {
            pyapi::Ref value = written_form_to_py(member);
            pyapi::check(PyDict_SetItem(dict.get(), keys[index], value.get()));
        }
        ++index;
    };
    std::apply([&](const auto&... fields) { (add(fields), ...); }, R::fields());
    return dict;
}

template <class Sequence>
pyapi::Ref sequence_to_py(const Sequence& sequence) {
    pyapi::Ref list = pyapi::check(PyList_New(static_cast<Py_ssize_t>(sequence.size())));
    Py_ssize_t index = 0;
    for (const auto& element : sequence) {
        pyapi::check(PyList_SetItem(list.get(), index++, written_form_to_py(element).release()));  // steals it
    }
    return list;
}

template <class Map>
pyapi::Ref map_to_py(const Map& map) {
    pyapi::Ref dict = pyapi::check(PyDict_New());
    for (const auto& [key, value] : map) {
        pyapi::Ref name;
        if constexpr (json::detail::is_number_map<Map>::value) {
            name = pyapi::to_python(std::to_string(key));
        } else {
            name = pyapi::to_python(key);
        }
        pyapi::Ref item = written_form_to_py(value);
        pyapi::check(PyDict_SetItem(dict.get(), name.get(), item.get()));
    }
    return dict;
}

}  // namespace detail

template <class T>
pyapi::Ref written_form_to_py(const T& value) {
    using nlohmann::ordered_json;
    if constexpr (std::is_same_v<T, ledger::Pubkey> || std::is_same_v<T, ledger::Signature>) {
        // Their codec (core/rpc/kit_codecs.hpp) writes the byte values.
        return byte_values_to_py(value.bytes().data(), value.bytes().size());
    } else if constexpr (json::HasCodec<T>) {
        return json_value_to_py(json::Codec<T>::write(value));
    } else if constexpr (std::is_same_v<T, ordered_json>) {
        return json_value_to_py(value);
    } else if constexpr (json::is_optional_v<T>) {
        return value.has_value() ? written_form_to_py(*value) : pyapi::none();
    } else if constexpr (std::is_same_v<T, bool>) {
        return pyapi::to_python(value);
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        return pyapi::to_python(static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        return pyapi::to_python(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_same_v<T, json::U128>) {
        return pyapi::to_python(value.value);
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
        return pyapi::to_python(value);
    } else if constexpr (json::TextEnum<T>) {
        return pyapi::to_python(json_enum_texts(value)[static_cast<std::size_t>(value)]);
    } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
        return byte_values_to_py(value.data(), value.size());
    } else if constexpr (json::detail::is_vector<T>::value || json::detail::is_std_array<T>::value) {
        return detail::sequence_to_py(value);
    } else if constexpr (json::detail::is_pair<T>::value) {
        pyapi::Ref first = written_form_to_py(value.first);
        pyapi::Ref second = written_form_to_py(value.second);
        pyapi::Ref list = pyapi::check(PyList_New(2));
        pyapi::check(PyList_SetItem(list.get(), 0, first.release()));  // steals the items
        pyapi::check(PyList_SetItem(list.get(), 1, second.release()));
        return list;
    } else if constexpr (json::detail::is_text_map<T>::value || json::detail::is_number_map<T>::value) {
        return detail::map_to_py(value);
    } else if constexpr (json::Record<T>) {
        return detail::record_to_py(value);
    } else {
        static_assert(json::detail::always_false<T>, "no JSON writing rule for this type");
    }
}

}  // namespace velmo::extension

namespace velmo::pyapi {

/// A kit record becomes the dict of its JSON form: its keys in written order.
template <json::Record R>
struct ToPython<R> {
    static Ref convert(const R& record) { return extension::detail::record_to_py(record); }
};

template <>
struct ToPython<keyring::DerivedKeypairInfo> {
    static Ref convert(const keyring::DerivedKeypairInfo& info) { return extension::derived_keypair_info_to_py(info); }
};

}  // namespace velmo::pyapi
