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
// Add a parameter type by specialising FromPython. A type that the C++ function takes as a view of memory the
// conversion must own (a byte span, say) names that owner: `using Owner = ...;`, `static Owner convert(object)`
// and `static T view(const Owner&)`; the binder keeps the owner for the call and passes the view.
//
// Results: `to_python(value)` returns a new reference through `ToPython<T>`, chosen by the value's type: Ref as
// is, bool, integers, double, text as str, std::vector<std::uint8_t> and std::array<std::uint8_t, N> as bytes,
// std::optional as None or the value, std::vector<T> as a list, std::pair as a 2-tuple, a PythonClass payload
// as a new instance of its class. Teach it a result type once by specialising ToPython<T> with
// `static Ref convert(const T&)` (or `(T)` to take the value over), and with MAKES_NO_CONTAINERS where it makes no
// list, dict or tuple (see CONVERSION_MAKES_CONTAINERS); the extension does so for the kit's records and values,
// which this layer does not know.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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
/// Fills the empty `out` with the bytes of a byte sequence: bytes, bytearray or any sequence of ints 0 to 255,
/// never a str. Throws PythonError as FromPython does; `out` then keeps the items read so far, so that a caller
/// holding secret bytes can wipe them. Up to 64 KiB it never reallocates, so it leaves no shorter copy behind.
void read_byte_sequence(PyObject* object, std::vector<std::uint8_t>& out);

template <>
struct FromPython<std::vector<std::uint8_t>> {
    static std::vector<std::uint8_t> convert(PyObject* object) {
        std::vector<std::uint8_t> bytes;
        read_byte_sequence(object, bytes);
        return bytes;
    }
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
    static_assert(!std::is_same_v<T, std::string_view>,
                  "an item's text lives only as long as the item, which the loop drops: take std::string");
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

template <class T>
struct ToPython;

/// Whether converting a T may make lists, dicts or tuples, which the binding keeps from the cyclic collector while
/// they are made (binding.hpp). Every conversion is taken to make them, so that a new result type that builds
/// containers keeps the pause without a word, unless its ToPython says it makes none:
/// `static constexpr bool MAKES_NO_CONTAINERS = true;`. Numbers, flags, texts, bytes and the module's own objects
/// say so, and their calls pay for no pause.
template <class T>
inline constexpr bool CONVERSION_MAKES_CONTAINERS = !requires { requires ToPython<T>::MAKES_NO_CONTAINERS; };

/// The new reference of `value` as Python sees it (see the file comment).
template <class T>
Ref to_python(T&& value) {
    return ToPython<std::remove_cvref_t<T>>::convert(std::forward<T>(value));
}

Ref bytes_to_python(std::span<const std::uint8_t> bytes);
/// None, with a new reference.
Ref none();

template <>
struct ToPython<Ref> {
    static constexpr bool MAKES_NO_CONTAINERS = true;  // hands over what the function made itself
    static Ref convert(Ref object) noexcept { return object; }
};
template <>
struct ToPython<bool> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(bool value) { return Ref::borrow(value ? Py_True : Py_False); }
};
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct ToPython<T> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(T value) {
        if constexpr (std::is_signed_v<T>) {
            return check(PyLong_FromLongLong(value));
        } else {
            return check(PyLong_FromUnsignedLongLong(value));
        }
    }
};
template <>
struct ToPython<double> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(double value) { return check(PyFloat_FromDouble(value)); }
};
template <>
struct ToPython<std::string_view> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(std::string_view text) {
        return check(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    }
};
template <>
struct ToPython<std::string> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(const std::string& text) { return to_python(std::string_view(text)); }
};
template <>
struct ToPython<const char*> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(const char* text) { return to_python(std::string_view(text)); }
};
template <>
struct ToPython<std::vector<std::uint8_t>> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(const std::vector<std::uint8_t>& bytes) { return bytes_to_python(bytes); }
};
template <std::size_t N>
struct ToPython<std::array<std::uint8_t, N>> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(const std::array<std::uint8_t, N>& bytes) { return bytes_to_python(bytes); }
};
template <PythonClass T>
struct ToPython<T> {
    static constexpr bool MAKES_NO_CONTAINERS = true;
    static Ref convert(T payload) { return new_instance<T>(std::move(payload)); }
};

namespace detail {
/// The element of a container as its conversion should take it: moved out of a container that is itself
/// handed over, else borrowed.
template <class Container, class Element>
decltype(auto) element_of(Element& element) {
    if constexpr (std::is_rvalue_reference_v<Container&&>) {
        return std::move(element);
    } else {
        return static_cast<const Element&>(element);
    }
}
}  // namespace detail

template <class T>
struct ToPython<std::optional<T>> {
    static constexpr bool MAKES_NO_CONTAINERS = !CONVERSION_MAKES_CONTAINERS<T>;
    template <class Optional>
    static Ref convert(Optional&& value) {
        if (!value) return none();
        return to_python(detail::element_of<Optional>(*value));
    }
};
template <class A, class B>
struct ToPython<std::pair<A, B>> {
    template <class Pair>
    static Ref convert(Pair&& items) {
        Ref first = to_python(detail::element_of<Pair>(items.first));
        Ref second = to_python(detail::element_of<Pair>(items.second));
        return check(PyTuple_Pack(2, first.get(), second.get()));
    }
};
/// Defined once by the module that links this layer: called as the elements of a handed-over list are let go in
/// order, `released` of `count` so far, it gives the memory they held back to the system where the module's rule
/// says so (Python builds its objects in memory of its own, so what the values held would otherwise stay with the
/// process beside them).
void converted_element_released(std::size_t released, std::size_t count) noexcept;

template <class T>
struct ToPython<std::vector<T>> {
    /// The list is made at its final length and filled in place. A list that is handed over lets go of each
    /// element once converted, so that a long list's values and their Python objects are not all in memory at once.
    template <class Vector>
    static Ref convert(Vector&& items) {
        constexpr bool RELEASES = std::is_rvalue_reference_v<Vector&&> && !std::is_trivially_destructible_v<T>;
        Ref list = check(PyList_New(static_cast<Py_ssize_t>(items.size())));
        for (std::size_t i = 0; i < items.size(); ++i) {
            Ref item = to_python(detail::element_of<Vector>(items[i]));
            check(PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item.release()));  // steals the item
            if constexpr (RELEASES) {
                { [[maybe_unused]] const T released = std::move(items[i]); }
                converted_element_released(i + 1, items.size());
            }
        }
        return list;
    }
};

}  // namespace velmo::pyapi
