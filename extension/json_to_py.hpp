#pragma once
// The kit's records, JSON values and key-pair descriptions as Python objects. The results of bound functions take
// these forms through pyapi::ToPython: a record (a json::Record) becomes a dict, a DerivedKeypairInfo the key-pair
// info dict.
//
// A record is written by the kit's one writer (core/json/writer.hpp) into PySink, which builds exactly what
// json.loads makes of the record's JSON text: the same keys in declaration order, the same values (keys and
// signatures as lists of their byte values, byte lists as lists of ints, enumerations as their texts, pairs as
// lists of two, unset optional members as None, or left out where the record omits them). No value tree or text
// is made in between: a reply of ten thousand accounts goes from its records straight to Python.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/json/strict_parser.hpp"
#include "core/json/writer.hpp"
#include "core/keyring/keyring.hpp"
#include "extension/pyapi/convert.hpp"

namespace velmo::extension {

/// The writer's sink that builds Python objects: null None, booleans, unsigned and signed integers as int (the
/// whole unsigned 64-bit range included), floats as float, strings as str, arrays as lists, objects as dicts in
/// their written key order. Throws PythonError with the first failure. Containers nest at most
/// json::MAX_NESTING_DEPTH deep (the outermost is level 1); a deeper one is refused rather than trusted:
/// VelmoException "JSON nesting is deeper than 128 levels".
class PySink {
public:
    /// The object written, once the whole value has been.
    pyapi::Ref take() noexcept { return std::move(m_root); }

    void null();
    void boolean(bool flag);
    void unsigned_number(std::uint64_t number);
    void signed_number(std::int64_t number);
    void float_number(double number);
    void string(std::string_view text);
    void begin_array(std::size_t size);
    void end_array() noexcept { --m_depth; }
    void begin_object(std::size_t size);
    void key(std::string_view name);
    void end_object() noexcept { --m_depth; }
    /// A list of ints, from the interpreter's own objects of the values 0 to 255.
    void byte_values(std::span<const std::uint8_t> bytes);

    /// A record's key, from the record's interned key strings.
    template <json::Record R>
    void record_key(std::size_t index) {
        m_key = pyapi::Ref::borrow(interned_keys<R>()[index]);
    }

private:
    /// An open container: a list filled by position or a dict, owned by its parent (or by m_root).
    struct Open {
        PyObject* container;
        bool is_list;
        Py_ssize_t next;  // the list's next position
    };

    /// The record's keys as interned strings, made once per record type and kept for the process (never
    /// released: the interpreter may be gone when static objects are destroyed). A first use that fails keeps
    /// nothing.
    template <json::Record R>
    static PyObject* const* interned_keys() {
        static PyObject* const* const keys = intern_keys(json::field_keys<R>());
        return keys;
    }
    static PyObject* const* intern_keys(std::span<const std::string_view> names);

    void add(pyapi::Ref value);
    void open(pyapi::Ref container, bool is_list);

    pyapi::Ref m_root;
    pyapi::Ref m_key;  // the key whose value comes next
    // Only the first m_depth are ever read: every record written makes a sink, so the rest stay unwritten.
    std::array<Open, json::MAX_NESTING_DEPTH> m_open;
    std::size_t m_depth = 0;
};

/// The Python object of `value`'s JSON form (see the file comment).
template <class T>
pyapi::Ref written_form_to_py(const T& value) {
    PySink sink;
    json::write_value(value, sink);
    return sink.take();
}

/// A value tree as json.loads would make it from the tree's text (see PySink).
inline pyapi::Ref json_value_to_py(const nlohmann::ordered_json& value) { return written_form_to_py(value); }

/// {"index": int, "pubkey": bytes (32), "pubkeyString": str (stored, not recomputed),
///  "derivationPath": str or None}, inserted in that order.
pyapi::Ref derived_keypair_info_to_py(const keyring::DerivedKeypairInfo& info);

}  // namespace velmo::extension

namespace velmo::pyapi {

/// A kit record becomes the dict of its JSON form: its keys in written order.
template <json::Record R>
struct ToPython<R> {
    static Ref convert(const R& record) { return extension::written_form_to_py(record); }
};

template <>
struct ToPython<keyring::DerivedKeypairInfo> {
    static Ref convert(const keyring::DerivedKeypairInfo& info) { return extension::derived_keypair_info_to_py(info); }
};

}  // namespace velmo::pyapi
