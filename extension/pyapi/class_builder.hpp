#pragma once
// Heap types from PyType_FromSpec. A class is its payload type (instance.hpp), a method table (binding.hpp),
// a property table, a few slots and class attributes; `create_type` writes the teardown, the constructor binding
// and the documentation with the constructor's text signature:
//
//     PyTypeObject* PublicKeyObject::python_type() {
//         static PyMethodDef methods[] = {..., pyapi::END_OF_METHODS};
//         static PyType_Slot slots[] = {pyapi::repr_slot<&public_key_repr>(), pyapi::END_OF_SLOTS};
//         static PyTypeObject* type = pyapi::create_type<PublicKeyObject>({
//             .doc = "Python-compatible wrapper for PublicKey",
//             .constructor = pyapi::constructor<&make_public_key, "bytes">(),
//             .methods = methods,
//             .slots = slots,
//         });
//         return type;
//     }
//
// An enumeration-like class gives its members as class attributes that are instances of itself, and int() as
// a slot:
//
//     static const PyType_Slot slots[] = {pyapi::int_slot<&loader_index>(), pyapi::END_OF_SLOTS};
//     static const pyapi::ClassAttribute attributes[] = {
//         pyapi::class_attribute<LoaderTypeObject, "RiscV", &risc_v>(), pyapi::END_OF_ATTRIBUTES};
//
// Classes define no equality, ordering or hashing (identity), are not subclassable, and a class without a
// constructor cannot be instantiated from Python. The qualified name is "velmo_py_cdk.<PYTHON_NAME>".
#include <string>
#include <vector>

#include "extension/pyapi/binding.hpp"

namespace velmo::pyapi {

inline constexpr const char* MODULE_QUALIFIER = "velmo_py_cdk.";
inline constexpr PyType_Slot END_OF_SLOTS{0, nullptr};
inline constexpr PyGetSetDef END_OF_PROPERTIES{nullptr, nullptr, nullptr, nullptr, nullptr};
inline constexpr const char* CANNOT_DELETE_ATTRIBUTE = "can't delete attribute";

/// A class attribute: its name and what makes its value once the class itself exists (see class_attribute).
struct ClassAttribute {
    const char* name;
    Ref (*make)(PyTypeObject* cls);
};
inline constexpr ClassAttribute END_OF_ATTRIBUTES{nullptr, nullptr};

/// The constructor of a class: its tp_new and its parameters (for the class's text signature).
struct Constructor {
    newfunc slot = nullptr;
    const Parameter* parameters = nullptr;
    std::size_t count = 0;
};

struct ClassSpec {
    const char* doc = "";                         // the documentation proper, after the signature
    Constructor constructor{};                    // none: the class cannot be instantiated from Python
    PyMethodDef* methods = nullptr;               // closed by END_OF_METHODS
    PyGetSetDef* properties = nullptr;            // closed by END_OF_PROPERTIES
    const PyType_Slot* slots = nullptr;           // repr, str, len, int ...; closed by END_OF_SLOTS
    const ClassAttribute* attributes = nullptr;   // set once the class is made; closed by END_OF_ATTRIBUTES
};

namespace detail {

/// Builds the type. When CPython refuses it (a class that cannot be made is a bug), sets the panic exception,
/// whose text names the class, and throws PythonError.
PyTypeObject* build_type(const char* python_name, int basicsize, destructor dealloc, const ClassSpec& spec);

template <PythonClass T, auto Fn, FixedString... Specs>
PyObject* new_trampoline(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    // Classes are not subclassable, so the type being called is T's own class.
    return call_guarded([&] {
        const CallShape& shape = call_shape<T, "", Specs...>();
        Slots<sizeof...(Specs)> slots{};
        shape.bind(args, kwargs, slots.data());
        return invoke<ArgumentsOf<Fn>, 0, RowPolicy<>>(shape, slots.data(), calling<Fn>());
    });
}

template <auto Fn>
using SelfOf = std::remove_cvref_t<std::tuple_element_t<0, typename Signature<decltype(Fn)>::Arguments>>;

template <auto Fn>
PyObject* getter_trampoline(PyObject* self, void*) {
    return call_guarded([&] {
        Shared<SelfOf<Fn>> held(self);
        return to_python(Fn(*held));
    });
}

/// A property setter: exclusive borrow, the value converted as Fn's second parameter (its failure carries the
/// note naming the property); deleting the property is refused.
template <FixedString Name, auto Fn>
int setter_trampoline(PyObject* self, PyObject* value, void*) {
    using Value = std::remove_cvref_t<std::tuple_element_t<1, typename Signature<decltype(Fn)>::Arguments>>;
    try {
        if (value == nullptr) raise(PyExc_TypeError, CANNOT_DELETE_ATTRIBUTE);
        Exclusive<SelfOf<Fn>> held(self);
        Value converted = [&] {
            try {
                return FromPython<Value>::convert(value);
            } catch (const PythonError&) {
                note_parameter(Name.view());
                throw;
            }
        }();
        Fn(*held, std::move(converted));
        return 0;
    } catch (...) {
        set_error_from_current_exception();
        return -1;
    }
}

template <auto Fn>
PyObject* unary_trampoline(PyObject* self) {
    return call_guarded([&] {
        Shared<SelfOf<Fn>> held(self);
        return to_python(Fn(*held));
    });
}

template <auto Fn>
Py_ssize_t length_trampoline(PyObject* self) {
    try {
        Shared<SelfOf<Fn>> held(self);
        return static_cast<Py_ssize_t>(Fn(*held));
    } catch (...) {
        set_error_from_current_exception();
        return -1;
    }
}

}  // namespace detail

/// The constructor `T(params)`: Fn returns the payload T.
template <auto Fn, FixedString... Specs>
Constructor constructor() {
    using T = typename detail::Signature<decltype(Fn)>::Result;
    static_assert(PythonClass<T>, "a constructor returns the payload of its class");
    static_assert(detail::arity<Fn>() == sizeof...(Specs), "one parameter name per C++ parameter");
    return {&detail::new_trampoline<T, Fn, Specs...>, detail::PARAMETERS<Specs...>.data(), sizeof...(Specs)};
}

/// A read-only property; Fn takes `const T&` and returns the value.
template <FixedString Name, auto Fn>
PyGetSetDef property(const char* doc) {
    return {Name.text, &detail::getter_trampoline<Fn>, nullptr, doc, nullptr};
}

/// A read-write property; Getter takes `const T&`, Setter `(T&, Value)` and stores the converted value.
template <FixedString Name, auto Getter, auto Setter>
PyGetSetDef property(const char* doc) {
    return {Name.text, &detail::getter_trampoline<Getter>, &detail::setter_trampoline<Name, Setter>, doc, nullptr};
}

/// repr() and str() of a class; Fn takes `const T&` and returns the text.
template <auto Fn>
PyType_Slot repr_slot() {
    return {Py_tp_repr, reinterpret_cast<void*>(&detail::unary_trampoline<Fn>)};
}
template <auto Fn>
PyType_Slot str_slot() {
    return {Py_tp_str, reinterpret_cast<void*>(&detail::unary_trampoline<Fn>)};
}
/// int() of a class; Fn takes `const T&` and returns an integer.
template <auto Fn>
PyType_Slot int_slot() {
    return {Py_nb_int, reinterpret_cast<void*>(&detail::unary_trampoline<Fn>)};
}
/// len() of a class; Fn takes `const T&` and returns the length.
template <auto Fn>
PyType_Slot length_slot() {
    return {Py_sq_length, reinterpret_cast<void*>(&detail::length_trampoline<Fn>)};
}

/// The class attribute `Name` of class T: an instance of T itself holding the payload that Fn makes (no
/// arguments), as the members of an enumeration-like class are.
template <PythonClass T, FixedString Name, auto Fn>
ClassAttribute class_attribute() {
    static_assert(std::is_same_v<typename detail::Signature<decltype(Fn)>::Result, T>, "Fn makes a payload of T");
    return {Name.text, [](PyTypeObject* cls) { return new_instance_of<T>(cls, Fn()); }};
}

/// Makes the class of payload T. Call it once, from T::python_type(), and keep the result.
template <PythonClass T>
PyTypeObject* create_type(const ClassSpec& spec) {
    return detail::build_type(T::PYTHON_NAME, static_cast<int>(sizeof(Instance<T>)), &dealloc_instance<T>, spec);
}

/// Adds the class of payload T to the module under its Python name.
template <PythonClass T>
void add_class(PyObject* module) {
    check(PyModule_AddObjectRef(module, T::PYTHON_NAME, reinterpret_cast<PyObject*>(T::python_type())));
}

}  // namespace velmo::pyapi
