#pragma once
// Owned references. A `Ref` owns one strong reference and drops it when destroyed; a raw `PyObject*`
// anywhere in the extension is borrowed. Every hand-over says which of the two it is by its type.
#include <utility>

#include "extension/pyapi/python.hpp"

namespace velmo::pyapi {

class Ref {
public:
    Ref() noexcept = default;
    /// Takes over a new reference (the result of a C API call that returns one); may be null.
    [[nodiscard]] static Ref steal(PyObject* new_reference) noexcept { return Ref(new_reference); }
    /// Takes a new reference to a borrowed object; may be null.
    [[nodiscard]] static Ref borrow(PyObject* borrowed) noexcept {
        Py_XINCREF(borrowed);
        return Ref(borrowed);
    }

    Ref(const Ref& other) noexcept : m_object(other.m_object) { Py_XINCREF(m_object); }
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~Ref() { Py_XDECREF(m_object); }

    /// The object, borrowed from this Ref.
    PyObject* get() const noexcept { return m_object; }
    /// Hands the reference to the caller (a C API slot that returns a new reference).
    [[nodiscard]] PyObject* release() noexcept { return std::exchange(m_object, nullptr); }
    explicit operator bool() const noexcept { return m_object != nullptr; }

private:
    explicit Ref(PyObject* new_reference) noexcept : m_object(new_reference) {}

    PyObject* m_object = nullptr;
};

}  // namespace velmo::pyapi
