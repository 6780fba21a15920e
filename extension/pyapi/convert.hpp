#pragma once
// Conversions between Python objects and C++ values, chosen by C++ type.
//
// Arguments: `FromPython<T>::convert(object)` returns a T or throws PythonError with TypeError (wrong type),
// OverflowError (integer out of range) or RuntimeError (refused borrow). The binder adds the note
// "while processing '{}'" naming the parameter. Strict rules:
//   bool                         only True or False
//   std::int64_t, std::uint64_t, std::uint32_t
//                                an int (or an object with __index__) that fits the width
//   double                       any number convertible to a float
//   std::string, std::string_view
//                                a str, as UTF-8 (a view borrows the str's own text for the call)
//   std::vector<std::uint8_t>    bytes, bytearray or any sequence of ints 0 to 255, never a str
//   BytesObject                  a bytes object only
//   DictObject                   a dict (or a subclass), borrowed
//   std::vector<T>               any sequence except a str, each item converted as T
//   std::optional<T>             None, or a T
//   T (a PythonClass)            an instance of T's class, copied out under a shared borrow
//   PyObject*                    any object, borrowed for the call
// Add a parameter type by specialising FromPython.
//
// Results: `to_python(value)` returns a new reference: Ref as is, bool, integers, double, text as str,
// std::vector<std::uint8_t> and std::array<std::uint8_t, N> as bytes, std::optional as None or the value,
// std::vector<T> as a list, std::pair as a 2-tuple, a PythonClass payload as a new instance of its class.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extension/pyapi/instance.hpp"

namespace velmo::pyapi {

/// A parameter that accepts only a bytes object (not bytearray, not a sequence).
struct BytesObject {
    std::vector<std::uint8_t> bytes;
};

/// A parameter that accepts a dict or a dict subclass, borrowed for the call.
struct DictObject {
    PyObject* dict;
};

template <class T>
struct FromPython;

template <>
struct FromPython<bool> {
    static bool convert(PyObject* object);
};
template <>
struct FromPython<std::int64_t> {
    static std::int64_t convert(PyObject* object);
};
template <>
struct FromPython<std::uint64_t> {
    static std::uint64_t convert(PyObject* object);
};
template <>
struct FromPython<std::uint32_t> {
    static std::uint32_t convert(PyObject* object);
};
template <>
struct FromPython<double> {
    static double convert(PyObject* object);
};
/// The str's own UTF-8 text, valid while the argument object lives (the whole call).
template <>
struct FromPython<std::string_view> {
    static std::string_view convert(PyObject* object);
};
template <>
struct FromPython<std::string> {
    static std::string convert(PyObject* object) { return std::string(FromPython<std::string_view>::convert(object)); }
};
template <>
struct FromPython<std::vector<std::uint8_t>> {
    static std::vector<std::uint8_t> convert(PyObject* object);
};
template <>
struct FromPython<BytesObject> {
    static BytesObject convert(PyObject* object);
};
template <>
struct FromPython<DictObject> {
    static DictObject convert(PyObject* object);
};
template <>
struct FromPython<PyObject*> {
    static PyObject* convert(PyObject* object) noexcept { return object; }
};

/// The length of a sequence that is not a str; TypeError naming `target` otherwise.
Py_ssize_t sequence_length_or_raise(PyObject* object, const char* target);

template <class T>
struct FromPython<std::vector<T>> {
    static std::vector<T> convert(PyObject* object) {
        const Py_ssize_t length = sequence_length_or_raise(object, "Sequence");
        std::vector<T> items;
        for (Py_ssize_t i = 0; i < length; ++i) {
            Ref item = check(PySequence_GetItem(object, i));
            items.push_back(FromPython<T>::convert(item.get()));
        }
        return items;
    }
};

template <class T>
struct FromPython<std::optional<T>> {
    static std::optional<T> convert(PyObject* object) {
        if (object == Py_None) return std::nullopt;
        return FromPython<T>::convert(object);
    }
};

template <PythonClass T>
struct FromPython<T> {
    static T convert(PyObject* object) { return *Shared<T>(object); }
};

inline Ref to_python(Ref object) noexcept { return object; }
Ref to_python(bool value);
Ref to_python(std::int64_t value);
Ref to_python(std::uint64_t value);
inline Ref to_python(std::uint32_t value) { return to_python(static_cast<std::uint64_t>(value)); }
inline Ref to_python(std::uint16_t value) { return to_python(static_cast<std::uint64_t>(value)); }
inline Ref to_python(std::uint8_t value) { return to_python(static_cast<std::uint64_t>(value)); }
inline Ref to_python(std::int32_t value) { return to_python(static_cast<std::int64_t>(value)); }
Ref to_python(double value);
Ref to_python(std::string_view text);
inline Ref to_python(const std::string& text) { return to_python(std::string_view(text)); }
inline Ref to_python(const char* text) { return to_python(std::string_view(text)); }
Ref bytes_to_python(std::span<const std::uint8_t> bytes);
inline Ref to_python(const std::vector<std::uint8_t>& bytes) { return bytes_to_python(bytes); }
template <std::size_t N>
Ref to_python(const std::array<std::uint8_t, N>& bytes) {
    return bytes_to_python(bytes);
}
/// None, with a new reference.
Ref none();

// The container conversions call each other; declared first so that each finds the others.
template <PythonClass T>
Ref to_python(T payload);
template <class T>
Ref to_python(std::optional<T> value);
template <class A, class B>
Ref to_python(std::pair<A, B> items);
template <class T>
Ref to_python(std::vector<T> items);

template <PythonClass T>
Ref to_python(T payload) {
    return new_instance<T>(std::move(payload));
}

template <class T>
Ref to_python(std::optional<T> value) {
    if (!value) return none();
    return to_python(std::move(*value));
}

template <class A, class B>
Ref to_python(std::pair<A, B> items) {
    Ref first = to_python(std::move(items.first));
    Ref second = to_python(std::move(items.second));
    return check(PyTuple_Pack(2, first.get(), second.get()));
}

template <class T>
Ref to_python(std::vector<T> items) {
    Ref list = check(PyList_New(0));
    for (T& item : items) {
        Ref converted = to_python(std::move(item));
        check(PyList_Append(list.get(), converted.get()));
    }
    return list;
}

}  // namespace velmo::pyapi
