#pragma once
// Functions and methods as table rows. A row names the Python name, the C++ function and the parameter
// names; conversions follow from the C++ parameter types (convert.hpp) and the text signature of the
// documentation is written from the names, so it cannot drift from the binding:
//
//     static PyMethodDef FUNCTIONS[] = {
//         pyapi::function<"sign", &sign, "keypair", "message">("Sign a message with a keypair"),
//     };
//     static PyMethodDef METHODS[] = {
//         pyapi::method<"to_bytes", &to_bytes>("Get the PublicKey as bytes"),        // to_bytes($self)
//         pyapi::static_method<PublicKeyObject, "from_string", &from_string, "s">("..."),
//         pyapi::END_OF_METHODS,
//     };
//
// Every parameter is positional-or-keyword. A name written "name=None" may be omitted (its C++ type must be
// std::optional). An instance method's C++ function takes its object first: `const T&` holds a shared borrow
// for the call, `T&` an exclusive one. Other parameters of type `const T&` (a PythonClass) borrow the argument
// object (shared) instead of copying it. The result goes through to_python; `void` returns None. Whatever the
// function throws reaches Python through call_guarded (errors.hpp).
//
// Argument errors are TypeErrors worded as CPython's own builtins:
//     "f() takes no arguments (1 given)", "f() takes exactly 2 arguments (3 given)",
//     "f() takes at most 2 arguments (3 given)", "f() got an unexpected keyword argument 'x'",
//     "f() got multiple values for argument 'x'", "f() missing required argument 'x' (pos 1)"
// and a failed conversion carries the note "while processing 'x'".
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "extension/pyapi/convert.hpp"

namespace velmo::pyapi {

/// A string literal usable as a template argument.
template <std::size_t N>
struct FixedString {
    char text[N]{};
    constexpr FixedString(const char (&literal)[N]) { std::copy_n(literal, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

inline constexpr std::string_view DEFAULT_NONE_SUFFIX = "=None";

/// One parameter: its Python name and whether it may be omitted.
struct Parameter {
    std::string_view name;
    bool optional = false;
};

template <FixedString Spec>
constexpr Parameter parameter() {
    constexpr std::string_view spec = Spec.view();
    if constexpr (spec.ends_with(DEFAULT_NONE_SUFFIX)) {
        return {spec.substr(0, spec.size() - DEFAULT_NONE_SUFFIX.size()), true};
    } else {
        return {spec, false};
    }
}

/// What the binder knows about one callable: its name for error texts and its parameters. The names are
/// interned on first use and kept for the process, so a keyword usually matches by pointer.
class CallShape {
public:
    CallShape(std::string display_name, const Parameter* parameters, std::size_t count);
    CallShape(const CallShape&) = delete;
    CallShape& operator=(const CallShape&) = delete;

    const std::string& display_name() const noexcept { return m_display_name; }
    std::string_view name_of(std::size_t index) const noexcept { return m_parameters[index].name; }

    /// Fills slots[0..count) with the borrowed argument of each parameter (null when omitted).
    /// Throws PythonError with the TypeError of a missing, surplus, unknown or repeated argument.
    void bind(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** slots) const;
    /// The same for a (tuple, dict) call, as tp_new receives it.
    void bind(PyObject* args, PyObject* kwargs, PyObject** slots) const;

private:
    void check_positional_count(Py_ssize_t nargs) const;
    void bind_keyword(PyObject* name, PyObject* value, Py_ssize_t nargs, PyObject** slots) const;
    void check_required(PyObject** slots) const;

    std::string m_display_name;  // "sign()", "PyPublicKey.to_bytes()"
    const Parameter* m_parameters;
    std::size_t m_count;
    std::size_t m_required;
    std::array<Ref, 16> m_interned;
};

/// The text signature "(a, b=None)" or "($self, a)" written from the parameters.
std::string text_signature(const Parameter* parameters, std::size_t count, bool with_self);
/// "name(sig)\n--\n\ndoc".
std::string documentation(std::string_view name, std::string_view signature, std::string_view doc);

/// Adds the note "while processing '{name}'" to the Python error that is set.
void note_parameter(std::string_view name) noexcept;

namespace detail {

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Result = R;
    using Arguments = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};

/// How a parameter of C++ type P is held while the call runs, and how it is handed to the function.
template <class P>
struct Holder {
    using Stored = std::remove_cvref_t<P>;
    static Stored make(PyObject* object) { return FromPython<Stored>::convert(object); }
    static decltype(auto) pass(Stored& stored) {
        if constexpr (std::is_lvalue_reference_v<P>) {
            return static_cast<P>(stored);
        } else {
            return std::move(stored);
        }
    }
};
template <PythonClass T>
struct Holder<const T&> {
    using Stored = Shared<T>;
    static Stored make(PyObject* object) { return Shared<T>(object); }
    static const T& pass(Stored& stored) { return *stored; }
};
template <PythonClass T>
struct Holder<T&> {
    using Stored = Exclusive<T>;
    static Stored make(PyObject* object) { return Exclusive<T>(object); }
    static T& pass(Stored& stored) { return *stored; }
};

template <class T>
inline constexpr bool IS_OPTIONAL = false;
template <class T>
inline constexpr bool IS_OPTIONAL<std::optional<T>> = true;

template <class P>
typename Holder<P>::Stored convert_argument(const CallShape& shape, PyObject** slots, std::size_t index) {
    using Stored = typename Holder<P>::Stored;
    if constexpr (IS_OPTIONAL<Stored>) {
        if (slots[index] == nullptr) return std::nullopt;
    }
    try {
        return Holder<P>::make(slots[index]);
    } catch (const PythonError&) {
        note_parameter(shape.name_of(index));
        throw;
    }
}

template <class Result, class Call>
Ref call_and_convert(Call&& call) {
    if constexpr (std::is_void_v<Result>) {
        call();
        return none();
    } else {
        return to_python(call());
    }
}

/// Converts slots[first..) to the function's parameters from index `Skip` on, in parameter order (a braced
/// list evaluates left to right), then calls `fn` with the leading `self_holders` and the converted values.
template <auto Fn, std::size_t Skip, class... Leading>
Ref invoke(const CallShape& shape, PyObject** slots, Leading&... leading) {
    using Sig = Signature<decltype(Fn)>;
    using Arguments = typename Sig::Arguments;
    constexpr std::size_t count = std::tuple_size_v<Arguments> - Skip;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        std::tuple<typename Holder<std::tuple_element_t<Skip + I, Arguments>>::Stored...> held{
            convert_argument<std::tuple_element_t<Skip + I, Arguments>>(shape, slots, I)...};
        (void)held;
        return call_and_convert<typename Sig::Result>([&]() -> decltype(auto) {
            return Fn(leading..., Holder<std::tuple_element_t<Skip + I, Arguments>>::pass(std::get<I>(held))...);
        });
    }(std::make_index_sequence<count>{});
}

template <FixedString... Specs>
inline constexpr std::array<Parameter, sizeof...(Specs)> PARAMETERS{parameter<Specs>()...};

template <auto Fn>
constexpr std::size_t arity() {
    return std::tuple_size_v<typename Signature<decltype(Fn)>::Arguments>;
}

template <class Self>
using SelfPayload = std::remove_cvref_t<Self>;

using FastcallWithKeywords = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

inline PyCFunction as_cfunction(FastcallWithKeywords fn) noexcept {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn));
}

template <FixedString Name, auto Fn, FixedString... Specs>
PyObject* function_trampoline(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return call_guarded([&] {
        static const CallShape shape(std::string(Name.view()) + "()", PARAMETERS<Specs...>.data(), sizeof...(Specs));
        std::array<PyObject*, sizeof...(Specs) + 1> slots{};
        shape.bind(args, nargs, kwnames, slots.data());
        return invoke<Fn, 0>(shape, slots.data());
    });
}

template <FixedString Name, auto Fn, FixedString... Specs>
PyObject* method_trampoline(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    using SelfParameter = std::tuple_element_t<0, typename Signature<decltype(Fn)>::Arguments>;
    using T = SelfPayload<SelfParameter>;
    return call_guarded([&] {
        static const CallShape shape(std::string(T::PYTHON_NAME) + "." + std::string(Name.view()) + "()",
                                     PARAMETERS<Specs...>.data(), sizeof...(Specs));
        std::array<PyObject*, sizeof...(Specs) + 1> slots{};
        shape.bind(args, nargs, kwnames, slots.data());
        auto held_self = Holder<SelfParameter>::make(self);
        auto&& payload = Holder<SelfParameter>::pass(held_self);
        return invoke<Fn, 1>(shape, slots.data(), payload);
    });
}

template <class T, FixedString Name, auto Fn, FixedString... Specs>
PyObject* static_trampoline(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return call_guarded([&] {
        static const CallShape shape(std::string(T::PYTHON_NAME) + "." + std::string(Name.view()) + "()",
                                     PARAMETERS<Specs...>.data(), sizeof...(Specs));
        std::array<PyObject*, sizeof...(Specs) + 1> slots{};
        shape.bind(args, nargs, kwnames, slots.data());
        return invoke<Fn, 0>(shape, slots.data());
    });
}

/// The documentation of one row, made once and kept for the process (CPython keeps the pointer).
template <FixedString Name, auto Fn, bool WithSelf, FixedString... Specs>
const char* row_documentation(const char* doc) {
    static const std::string text = documentation(
        Name.view(), text_signature(PARAMETERS<Specs...>.data(), sizeof...(Specs), WithSelf), doc);
    return text.c_str();
}

}  // namespace detail

inline constexpr PyMethodDef END_OF_METHODS{nullptr, nullptr, 0, nullptr};
inline constexpr int FASTCALL_FLAGS = METH_FASTCALL | METH_KEYWORDS;

/// A module function: `name(params)`.
template <FixedString Name, auto Fn, FixedString... Specs>
PyMethodDef function(const char* doc) {
    static_assert(detail::arity<Fn>() == sizeof...(Specs), "one parameter name per C++ parameter");
    return {Name.text, detail::as_cfunction(&detail::function_trampoline<Name, Fn, Specs...>), FASTCALL_FLAGS,
            detail::row_documentation<Name, Fn, false, Specs...>(doc)};
}

/// An instance method: `name($self, params)`; Fn takes the object's payload first.
template <FixedString Name, auto Fn, FixedString... Specs>
PyMethodDef method(const char* doc) {
    static_assert(detail::arity<Fn>() == sizeof...(Specs) + 1, "the object, then one name per parameter");
    return {Name.text, detail::as_cfunction(&detail::method_trampoline<Name, Fn, Specs...>), FASTCALL_FLAGS,
            detail::row_documentation<Name, Fn, true, Specs...>(doc)};
}

/// A static method of class T: `name(params)`.
template <PythonClass T, FixedString Name, auto Fn, FixedString... Specs>
PyMethodDef static_method(const char* doc) {
    static_assert(detail::arity<Fn>() == sizeof...(Specs), "one parameter name per C++ parameter");
    return {Name.text, detail::as_cfunction(&detail::static_trampoline<T, Name, Fn, Specs...>),
            FASTCALL_FLAGS | METH_STATIC, detail::row_documentation<Name, Fn, false, Specs...>(doc)};
}

/// Adds a module function (its row must outlive the module: keep it static) under its own name.
void add_function(PyObject* module, PyMethodDef& row);

}  // namespace velmo::pyapi
