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
//         pyapi::service_method<ProviderObject, "load", &keyring::KeyringProvider::load, "name", "password">("..."),
//         pyapi::END_OF_METHODS,
//     };
//
// Every parameter is positional-or-keyword. A name written "name=None" may be omitted (its C++ type must be
// std::optional). An instance method's C++ function takes its object first: `const T&` holds a shared borrow
// for the call, `T&` an exclusive one. Other parameters of type `const T&` (a PythonClass) borrow the argument
// object (shared) instead of copying it. The result goes through to_python; `void` returns None. Whatever the
// function throws reaches Python through call_guarded (errors.hpp).
//
// A service method is a blocking method of a class that holds a kit service (ServiceClass, blocking.hpp): the
// row names the service's own member function (or a function that takes the service first, where the method
// fixes some of the operation's arguments itself), and the call borrows the object shared, converts the
// arguments, takes its own reference to the service and runs the operation through run_blocking.
//
// Options after the documentation change one row of any kind:
//     pyapi::result_as<T>            the result becomes T{result} before it is converted (a class of its own)
//     pyapi::error_path<&raise>      the library's errors are raised by `raise` instead of raise_library_error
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

#include "extension/pyapi/blocking.hpp"
#include "extension/pyapi/convert.hpp"

namespace velmo::pyapi {

/// A string literal usable as a template argument.
template <std::size_t N>
struct FixedString {
    char text[N]{};
    constexpr FixedString(const char (&literal)[N]) { std::copy_n(literal, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

/// The attribute or method name `Name` as an interned str, made on first use and kept for the process (borrowed).
/// A name made afresh for every lookup would be kept by the interpreter's lookup cache. Throws PythonError.
template <FixedString Name>
PyObject* interned() {
    static PyObject* const name = check(PyUnicode_InternFromString(Name.text)).release();
    return name;
}

inline constexpr std::string_view DEFAULT_NONE_SUFFIX = "=None";
/// The most parameters one callable may have: the binder keeps the interned names of each callable in a fixed
/// table of this size, and no binding of the module comes near it.
inline constexpr std::size_t MAX_PARAMETERS = 16;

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
    /// `count` is at most MAX_PARAMETERS (the rows check it when they compile).
    CallShape(std::string display_name, const Parameter* parameters, std::size_t count);
    CallShape(const CallShape&) = delete;
    CallShape& operator=(const CallShape&) = delete;

    const std::string& display_name() const noexcept { return m_display_name; }
    std::string_view name_of(std::size_t index) const noexcept { return m_parameters[index].name; }

    /// Fills slots[0..count) with the borrowed argument of each parameter (null when omitted).
    /// Throws PythonError with the TypeError of a missing, surplus, unknown or repeated argument.
    void bind(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** slots) const {
        // Every argument by position, the common call, is bound here without a call of its own.
        if (kwnames == nullptr && static_cast<std::size_t>(nargs) == m_count) {
            std::copy_n(args, nargs, slots);
            return;
        }
        bind_positions_and_keywords(args, nargs, kwnames, slots);
    }
    /// The same for a (tuple, dict) call, as tp_new receives it.
    void bind(PyObject* args, PyObject* kwargs, PyObject** slots) const;

private:
    /// bind() for any call: checks the count of positional arguments, binds the keywords by name and checks that
    /// every required parameter has its argument.
    void bind_positions_and_keywords(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                                     PyObject** slots) const;
    void check_positional_count(Py_ssize_t nargs) const;
    void bind_keyword(PyObject* name, PyObject* value, Py_ssize_t nargs, PyObject** slots) const;
    void check_required(PyObject** slots) const;

    std::string m_display_name;  // "sign()", "PyPublicKey.to_bytes()"
    const Parameter* m_parameters;
    std::size_t m_count;
    std::size_t m_required;
    std::array<Ref, MAX_PARAMETERS> m_interned;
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
// Member functions of a kit service: the arguments are the parameters, without the object.
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (*)(A...)> {};

template <auto Fn>
using ArgumentsOf = typename Signature<decltype(Fn)>::Arguments;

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
template <class T>
concept OwnedView = requires { typename FromPython<T>::Owner; };
template <class P>
    requires OwnedView<std::remove_cvref_t<P>>
struct Holder<P> {
    using Conversion = FromPython<std::remove_cvref_t<P>>;
    using Stored = typename Conversion::Owner;
    static Stored make(PyObject* object) { return Conversion::convert(object); }
    static std::remove_cvref_t<P> pass(const Stored& stored) { return Conversion::view(stored); }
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

/// What the options of a row decide (see the file comment).
struct ConvertedAsReturned {};
template <class... Options>
struct RowPolicy {
    using Result = ConvertedAsReturned;
    static constexpr LibraryErrorPath library_errors = &raise_library_error;
};

/// The cyclic garbage collector held off while a result becomes Python containers: a large result makes tens of
/// thousands of lists and dicts, none of them garbage, and the collector would otherwise walk them again and again
/// while they are made. No Python code runs meanwhile; the caller's setting comes back afterwards. Every result
/// pays for it but those whose conversion makes no containers (CONVERSION_MAKES_CONTAINERS): for a number or a
/// flag the two calls would add about a tenth to the whole call's time (make bench's line
/// "get_default_num_accounts()" as built, against the same line from a build whose result_to_python pauses for every
/// result, its `if constexpr` condition edited to `true`).
class CollectorPause {
public:
    CollectorPause() noexcept : m_was_enabled(PyGC_Disable() != 0) {}
    ~CollectorPause() {
        if (m_was_enabled) (void)PyGC_Enable();
    }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

private:
    bool m_was_enabled;
};

/// to_python(value), with the collector paused where the conversion makes containers.
template <class T>
Ref result_to_python(T&& value) {
    if constexpr (CONVERSION_MAKES_CONTAINERS<std::remove_cvref_t<T>>) {
        const CollectorPause pause;
        return to_python(std::forward<T>(value));
    } else {
        return to_python(std::forward<T>(value));
    }
}

template <class Policy, class Call>
Ref call_and_convert(Call&& call) {
    using Returned = decltype(call());
    using Result = typename Policy::Result;
    if constexpr (std::is_void_v<Returned>) {
        call();
        return none();
    } else if constexpr (std::is_same_v<Result, ConvertedAsReturned>) {
        decltype(auto) returned = call();
        // An owned result is handed over, a reference lent.
        return result_to_python(std::forward<Returned>(returned));
    } else {
        return result_to_python(Result{call()});
    }
}

/// Converts slots[0..) to the parameter types of `Arguments` from index `Skip` on, in parameter order (a braced
/// list evaluates left to right), then calls `call` with the converted values and converts what it returns.
template <class Arguments, std::size_t Skip, class Policy, class Call>
Ref invoke(const CallShape& shape, PyObject** slots, Call&& call) {
    constexpr std::size_t count = std::tuple_size_v<Arguments> - Skip;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        std::tuple<typename Holder<std::tuple_element_t<Skip + I, Arguments>>::Stored...> held{
            convert_argument<std::tuple_element_t<Skip + I, Arguments>>(shape, slots, I)...};
        (void)held;
        return call_and_convert<Policy>([&]() -> decltype(auto) {
            return call(Holder<std::tuple_element_t<Skip + I, Arguments>>::pass(std::get<I>(held))...);
        });
    }(std::make_index_sequence<count>{});
}

template <FixedString... Specs>
    requires(sizeof...(Specs) <= MAX_PARAMETERS)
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

/// Calls Fn with the arguments the binder converted, forwarded as the holders pass them.
template <auto Fn, class... Leading>
auto calling(Leading&... leading) {
    return [&](auto&&... arguments) -> decltype(auto) {
        return Fn(leading..., std::forward<decltype(arguments)>(arguments)...);
    };
}

/// "f()", "Class.f()", or "Class()" for a constructor (an empty name): how argument errors name the callable.
template <class Owner, FixedString Name>
std::string display_name() {
    if constexpr (std::is_void_v<Owner>) {
        return std::string(Name.view()) + "()";
    } else if constexpr (Name.view().empty()) {
        return std::string(Owner::PYTHON_NAME) + "()";
    } else {
        return std::string(Owner::PYTHON_NAME) + "." + std::string(Name.view()) + "()";
    }
}

/// The shape of the row `Name` of `Owner` (void for a module function), made on first use and kept for the
/// process. A name is bound once per class, so the two name the row.
template <class Owner, FixedString Name, FixedString... Specs>
const CallShape& call_shape() {
    static const CallShape shape(display_name<Owner, Name>(), PARAMETERS<Specs...>.data(), sizeof...(Specs));
    return shape;
}

/// The borrowed argument of each parameter, null where omitted (one more slot, so that none is empty).
template <std::size_t Count>
using Slots = std::array<PyObject*, Count + 1>;

/// A callable without an object: a module function (Owner void) or a static method of the class Owner.
template <class Owner, FixedString Name, auto Fn, class Policy, FixedString... Specs>
PyObject* function_trampoline(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return call_guarded(
        [&] {
            const CallShape& shape = call_shape<Owner, Name, Specs...>();
            Slots<sizeof...(Specs)> slots{};
            shape.bind(args, nargs, kwnames, slots.data());
            return invoke<ArgumentsOf<Fn>, 0, Policy>(shape, slots.data(), calling<Fn>());
        },
        Policy::library_errors);
}

template <FixedString Name, auto Fn, class Policy, FixedString... Specs>
PyObject* method_trampoline(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    using SelfParameter = std::tuple_element_t<0, ArgumentsOf<Fn>>;
    return call_guarded(
        [&] {
            const CallShape& shape = call_shape<SelfPayload<SelfParameter>, Name, Specs...>();
            Slots<sizeof...(Specs)> slots{};
            shape.bind(args, nargs, kwnames, slots.data());
            auto held_self = Holder<SelfParameter>::make(self);
            auto&& payload = Holder<SelfParameter>::pass(held_self);
            return invoke<ArgumentsOf<Fn>, 1, Policy>(shape, slots.data(), calling<Fn>(payload));
        },
        Policy::library_errors);
}

/// The C++ parameters of a service row that are no Python parameters: none for a member function of the service,
/// one (the service) for a function that takes the service first.
template <auto Fn>
inline constexpr std::size_t SERVICE_PARAMETERS = std::is_member_function_pointer_v<decltype(Fn)> ? 0 : 1;

template <auto Fn, class Service, class... Arguments>
decltype(auto) run_operation(Service& service, Arguments&&... arguments) {
    if constexpr (SERVICE_PARAMETERS<Fn> == 0) {
        return (service.*Fn)(std::forward<Arguments>(arguments)...);
    } else {
        return Fn(service, std::forward<Arguments>(arguments)...);
    }
}

template <class T, FixedString Name, auto Fn, class Policy, FixedString... Specs>
PyObject* service_trampoline(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return call_guarded(
        [&] {
            const CallShape& shape = call_shape<T, Name, Specs...>();
            Slots<sizeof...(Specs)> slots{};
            shape.bind(args, nargs, kwnames, slots.data());
            const Shared<T> held_self(self);
            return invoke<ArgumentsOf<Fn>, SERVICE_PARAMETERS<Fn>, Policy>(
                shape, slots.data(), [&](auto&&... arguments) {
                    return call_service(*held_self, [&](auto& service) {
                        return run_operation<Fn>(service, std::forward<decltype(arguments)>(arguments)...);
                    });
                });
        },
        Policy::library_errors);
}

/// The documentation of one row, made once and kept for the process (CPython keeps the pointer); named as
/// call_shape names it.
template <class Owner, FixedString Name, bool WithSelf, FixedString... Specs>
const char* row_documentation(const char* doc) {
    static const std::string text = documentation(
        Name.view(), text_signature(PARAMETERS<Specs...>.data(), sizeof...(Specs), WithSelf), doc);
    return text.c_str();
}

}  // namespace detail

/// The option `result_as<T>`: the result becomes T{result} before it is converted.
template <class T>
struct ResultAs {};
template <class T>
inline constexpr ResultAs<T> result_as{};

/// The option `error_path<&raise>`: the library's errors of the row are raised by `raise`.
template <LibraryErrorPath Raise>
struct ErrorPath {};
template <LibraryErrorPath Raise>
inline constexpr ErrorPath<Raise> error_path{};

namespace detail {
template <class T, class... Rest>
struct RowPolicy<ResultAs<T>, Rest...> : RowPolicy<Rest...> {
    using Result = T;
};
template <LibraryErrorPath Raise, class... Rest>
struct RowPolicy<ErrorPath<Raise>, Rest...> : RowPolicy<Rest...> {
    static constexpr LibraryErrorPath library_errors = Raise;
};
}  // namespace detail

inline constexpr PyMethodDef END_OF_METHODS{nullptr, nullptr, 0, nullptr};
inline constexpr int FASTCALL_FLAGS = METH_FASTCALL | METH_KEYWORDS;

/// A module function: `name(params)`.
template <FixedString Name, auto Fn, FixedString... Specs, class... Options>
PyMethodDef function(const char* doc, Options...) {
    static_assert(detail::arity<Fn>() == sizeof...(Specs), "one parameter name per C++ parameter");
    using Policy = detail::RowPolicy<Options...>;
    return {Name.text, detail::as_cfunction(&detail::function_trampoline<void, Name, Fn, Policy, Specs...>),
            FASTCALL_FLAGS, detail::row_documentation<void, Name, false, Specs...>(doc)};
}

/// An instance method: `name($self, params)`; Fn takes the object's payload first.
template <FixedString Name, auto Fn, FixedString... Specs, class... Options>
PyMethodDef method(const char* doc, Options...) {
    static_assert(detail::arity<Fn>() == sizeof...(Specs) + 1, "the object, then one name per parameter");
    using Policy = detail::RowPolicy<Options...>;
    return {Name.text, detail::as_cfunction(&detail::method_trampoline<Name, Fn, Policy, Specs...>), FASTCALL_FLAGS,
            detail::row_documentation<detail::SelfPayload<std::tuple_element_t<0, detail::ArgumentsOf<Fn>>>, Name, true,
                                              Specs...>(doc)};
}

/// A static method of class T: `name(params)`.
template <PythonClass T, FixedString Name, auto Fn, FixedString... Specs, class... Options>
PyMethodDef static_method(const char* doc, Options...) {
    static_assert(detail::arity<Fn>() == sizeof...(Specs), "one parameter name per C++ parameter");
    using Policy = detail::RowPolicy<Options...>;
    return {Name.text, detail::as_cfunction(&detail::function_trampoline<T, Name, Fn, Policy, Specs...>),
            FASTCALL_FLAGS | METH_STATIC, detail::row_documentation<T, Name, false, Specs...>(doc)};
}

/// A blocking method of the service class T: `name($self, params)`; Fn is a member function of T's kit service,
/// or a function that takes the service first (an operation whose other arguments the method fixes itself).
template <ServiceClass T, FixedString Name, auto Fn, FixedString... Specs, class... Options>
PyMethodDef service_method(const char* doc, Options...) {
    static_assert(detail::arity<Fn>() == detail::SERVICE_PARAMETERS<Fn> + sizeof...(Specs),
                  "one parameter name per parameter of the operation");
    using Policy = detail::RowPolicy<Options...>;
    return {Name.text, detail::as_cfunction(&detail::service_trampoline<T, Name, Fn, Policy, Specs...>),
            FASTCALL_FLAGS, detail::row_documentation<T, Name, true, Specs...>(doc)};
}

/// Adds a module function (its row must outlive the module: keep it static) under its own name.
void add_function(PyObject* module, PyMethodDef& row);

}  // namespace velmo::pyapi
