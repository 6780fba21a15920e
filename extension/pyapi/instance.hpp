#pragma once
// Instances of the module's own classes. A class is a C++ payload type that names its Python class:
//
//     struct PublicKeyObject {
//         static constexpr const char* PYTHON_NAME = "PyPublicKey";
//         static PyTypeObject* python_type();   // made on first use by pyapi::create_type (class_builder.hpp)
//         ledger::Pubkey key;
//     };
//
// The Python object is the object header, the borrow flag and the payload. `Shared<T>` and `Exclusive<T>`
// are the borrows that a call holds on an instance while it runs.
#include <concepts>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "extension/pyapi/borrow.hpp"
#include "extension/pyapi/errors.hpp"

namespace velmo::pyapi {

template <class T>
concept PythonClass = requires {
    { T::PYTHON_NAME } -> std::convertible_to<const char*>;
    { T::python_type() } -> std::same_as<PyTypeObject*>;
};

template <class T>
struct Instance {
    PyObject header;
    BorrowFlag borrow;
    std::optional<T> payload;  // engaged from creation until deallocation
};

template <PythonClass T>
Instance<T>* as_instance(PyObject* object) noexcept {
    return reinterpret_cast<Instance<T>*>(object);
}

/// The Python type name of an object, for error texts ("int", "PyPublicKey").
std::string type_name(PyObject* object);

/// TypeError "'{type}' object cannot be converted to '{target}'", thrown as PythonError.
[[noreturn]] void raise_wrong_type(PyObject* object, const char* target);

/// Makes an instance of `type` (a class of payload T) holding `payload`.
template <PythonClass T>
Ref new_instance_of(PyTypeObject* type, T&& payload) {
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    Ref object = check(alloc(type, 0));
    Instance<T>* instance = as_instance<T>(object.get());
    // Both are constructed before anything can throw, so deallocation always finds them built.
    new (&instance->borrow) BorrowFlag();
    new (&instance->payload) std::optional<T>();
    instance->payload.emplace(std::move(payload));
    return object;
}

/// A new Python object of T's class holding `payload`.
template <PythonClass T>
Ref new_instance(T payload) {
    return new_instance_of<T>(T::python_type(), std::move(payload));
}

/// The tp_dealloc of every class: the payload, then the memory, then the instance's reference to its type.
template <PythonClass T>
void dealloc_instance(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    Instance<T>* instance = as_instance<T>(object);
    instance->payload.~optional();
    instance->borrow.~BorrowFlag();
    auto free_memory = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free_memory(object);
    Py_DECREF(type);
}

/// Refuses with TypeError any object that is not an instance of T's class.
template <PythonClass T>
Instance<T>* instance_or_raise(PyObject* object) {
    if (Py_TYPE(object) != T::python_type()) raise_wrong_type(object, T::PYTHON_NAME);
    return as_instance<T>(object);
}

/// A shared borrow of an instance for the length of a call; refused with RuntimeError
/// "Already mutably borrowed" while the instance is exclusively borrowed.
template <PythonClass T>
class Shared {
public:
    explicit Shared(PyObject* object) : m_instance(instance_or_raise<T>(object)) {
        if (!m_instance->borrow.try_share()) raise(PyExc_RuntimeError, ALREADY_MUTABLY_BORROWED);
    }
    Shared(Shared&& other) noexcept : m_instance(std::exchange(other.m_instance, nullptr)) {}
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    Shared& operator=(Shared&&) = delete;
    ~Shared() {
        if (m_instance != nullptr) m_instance->borrow.end_share();
    }
    const T& operator*() const noexcept { return *m_instance->payload; }
    const T* operator->() const noexcept { return &*m_instance->payload; }

private:
    Instance<T>* m_instance;
};

/// An exclusive borrow of an instance for the length of a call; refused with RuntimeError
/// "Already borrowed" unless the instance is free.
template <PythonClass T>
class Exclusive {
public:
    explicit Exclusive(PyObject* object) : m_instance(instance_or_raise<T>(object)) {
        if (!m_instance->borrow.try_exclusive()) raise(PyExc_RuntimeError, ALREADY_BORROWED);
    }
    Exclusive(Exclusive&& other) noexcept : m_instance(std::exchange(other.m_instance, nullptr)) {}
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;
    Exclusive& operator=(Exclusive&&) = delete;
    ~Exclusive() {
        if (m_instance != nullptr) m_instance->borrow.end_exclusive();
    }
    T& operator*() const noexcept { return *m_instance->payload; }
    T* operator->() const noexcept { return &*m_instance->payload; }

private:
    Instance<T>* m_instance;
};

}  // namespace velmo::pyapi
