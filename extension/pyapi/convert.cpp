/*
 * Turns Python arguments into the C++ values the binder passes on, and makes a few results back.
 * Each converter checks the object's kind first; a wrong kind ends in raise_wrong_type, which
 * raises TypeError naming both the Python type and the target. Integers go through __index__ and
 * are then range-checked, and a failure raises OverflowError with the shared text. An error that
 * CPython has already set surfaces as PythonError. Byte input is appended into the caller's
 * vector, so whatever was read before a failure stays there.
 */
#include "extension/pyapi/convert.hpp"

#include <algorithm>
#include <limits>

namespace velmo::pyapi {

namespace {
// Narrow integers (u32 parameters, the items of a byte sequence) share one text for both directions.
constexpr const char* OUT_OF_RANGE = "out of range integral type conversion attempted";
// A sequence reports its own length and may lie; reserve no more than this before the items arrive.
constexpr Py_ssize_t MAX_BYTES_RESERVED = 64 * 1024;

/// The object as an int, through __index__ like CPython's own integer parameters (a float is refused).
Ref as_index(PyObject* object) { return check(PyNumber_Index(object)); }

// This appends rather than assigns, so the bytes land after whatever `out` already holds.
void append_buffer(const char* data, Py_ssize_t size, std::vector<std::uint8_t>& out) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(data);
    out.insert(out.end(), begin, begin + size);
}
}  // namespace

// The type's name comes back as a new str and is copied out before the Ref drops it; an int
// argument gives "int".
std::string type_name(PyObject* object) {
    Ref name = check(PyType_GetName(Py_TYPE(object)));
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(name.get(), &size);
    if (text == nullptr) throw PythonError{};
    return std::string(text, static_cast<std::size_t>(size));
}

// Passing 3.5 where a str is wanted gives "'float' object cannot be converted to 'str'".
void raise_wrong_type(PyObject* object, const char* target) {
    std::string text(1, '\'');
    text += type_name(object);
    text += "' object cannot be converted to '";
    text += target;
    text += '\'';
    raise(PyExc_TypeError, text);
}

Py_ssize_t sequence_length_or_raise(PyObject* object, const char* target) {
    // A str is itself a sequence, so it is refused here before the generic sequence test. A
    // negative size means CPython has already set the error.
    if (PyUnicode_Check(object) || !PySequence_Check(object)) raise_wrong_type(object, target);
    const Py_ssize_t length = PySequence_Size(object);
    if (length < 0) throw PythonError{};
    return length;
}

bool FromPython<bool>::convert(PyObject* object) {
    if (object == Py_True) return true;
    if (object == Py_False) return false;
    raise_wrong_type(object, "bool");
}

std::int64_t FromPython<std::int64_t>::convert(PyObject* object) {
    Ref number = as_index(object);
    const long long value = PyLong_AsLongLong(number.get());
    // -1 is both a valid value and the error value, so PyErr_Occurred tells the two apart.
    if (value == -1 && PyErr_Occurred()) throw PythonError{};
    return value;
}

std::uint64_t FromPython<std::uint64_t>::convert(PyObject* object) {
    Ref number = as_index(object);
    // PyLong_AsUnsignedLongLong raises OverflowError both for negative and for too large values.
    const unsigned long long value = PyLong_AsUnsignedLongLong(number.get());
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw PythonError{};
    return value;
}

std::uint32_t FromPython<std::uint32_t>::convert(PyObject* object) {
    Ref number = as_index(object);
    int overflow = 0;
    // Overflow past long long is reported through the flag, not as an error. That case, a negative
    // value and one above 4294967295 (2**32 gives 4294967296) all end in the same OverflowError.
    const long long value = PyLong_AsLongLongAndOverflow(number.get(), &overflow);
    if (value == -1 && PyErr_Occurred()) throw PythonError{};
    if (overflow != 0 || value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
        raise(PyExc_OverflowError, OUT_OF_RANGE);
    }
    return static_cast<std::uint32_t>(value);
}

double FromPython<double>::convert(PyObject* object) {
    // Any object with __float__ passes, ints included. -1.0 is ambiguous here in the same way as
    // -1 above.
    const double value = PyFloat_AsDouble(object);
    if (value == -1.0 && PyErr_Occurred()) throw PythonError{};
    return value;
}

std::string_view FromPython<std::string_view>::convert(PyObject* object) {
    if (!PyUnicode_Check(object)) raise_wrong_type(object, "str");
    Py_ssize_t size = 0;
    // The UTF-8 text is kept inside the str object, so the view stays valid while the str lives.
    const char* text = PyUnicode_AsUTF8AndSize(object, &size);
    if (text == nullptr) throw PythonError{};
    return {text, static_cast<std::size_t>(size)};
}

void read_byte_sequence(PyObject* object, std::vector<std::uint8_t>& out) {
    // bytes and bytearray are copied in one step; any other sequence is read item by item below.
    if (PyBytes_Check(object)) return append_buffer(PyBytes_AsString(object), PyBytes_Size(object), out);
    if (PyByteArray_Check(object)) return append_buffer(PyByteArray_AsString(object), PyByteArray_Size(object), out);
    const Py_ssize_t length = sequence_length_or_raise(object, "bytes");
    // A sequence claiming 10**9 items reserves only 65536 bytes, and the vector grows only once
    // that many real items have arrived.
    out.reserve(out.size() + static_cast<std::size_t>(std::min(length, MAX_BYTES_RESERVED)));
    for (Py_ssize_t i = 0; i < length; ++i) {
        Ref item = check(PySequence_GetItem(object, i));
        Ref number = as_index(item.get());
        int overflow = 0;
        const long long value = PyLong_AsLongLongAndOverflow(number.get(), &overflow);
        if (value == -1 && PyErr_Occurred()) throw PythonError{};
        // An item of 256 or -1 raises OverflowError, and `out` keeps the bytes read before it.
        if (overflow != 0 || value < 0 || value > 255) raise(PyExc_OverflowError, OUT_OF_RANGE);
        out.push_back(static_cast<std::uint8_t>(value));
    }
}

BytesObject FromPython<BytesObject>::convert(PyObject* object) {
    if (!PyBytes_Check(object)) raise_wrong_type(object, "bytes");
    BytesObject result;
    append_buffer(PyBytes_AsString(object), PyBytes_Size(object), result.bytes);
    return result;
}

DictObject FromPython<DictObject>::convert(PyObject* object) {
    if (!PyDict_Check(object)) raise_wrong_type(object, "dict");
    // The dict is borrowed, with no reference taken, and is valid only while the argument lives.
    return {object};
}

Ref bytes_to_python(std::span<const std::uint8_t> bytes) {
    return check(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<Py_ssize_t>(bytes.size())));
}
Ref none() { return Ref::borrow(Py_None); }

}  // namespace velmo::pyapi
