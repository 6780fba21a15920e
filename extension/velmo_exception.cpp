#include "extension/velmo_exception.hpp"

#include "core/error/error_info.hpp"
#include "core/panic.hpp"
#include "core/text/fill.hpp"
#include "core/text/replace_front.hpp"
#include "extension/error_mapping.hpp"
#include "extension/messages.hpp"
#include "extension/pyapi/convert.hpp"

namespace velmo::extension {

namespace {

constexpr const char* REPLACE_ILL_FORMED_UTF8 = "replace";

/// Sets VelmoException with `text` as its only argument. A kit error quotes a node's reply as it came, ill-formed UTF-8
/// included: the exception's text shows each maximal ill-formed sequence as U+FFFD, so that no mended copy of a
/// large reply is made first.
pyapi::PythonError set_exception_text(const std::string& text) {
    pyapi::Ref message = pyapi::check(
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), REPLACE_ILL_FORMED_UTF8));
    PyErr_SetObject(velmo_exception_type(), message.get());
    return pyapi::PythonError{};
}

void set_attribute_or_ignore(PyObject* instance, const char* name, pyapi::Ref value) {
    if (!value || PyObject_SetAttrString(instance, name, value.get()) == -1) PyErr_Clear();
}

/// Takes the interpreter lock for the scope, whether or not the caller holds it.
class InterpreterLock {
public:
    InterpreterLock() noexcept : m_state(PyGILState_Ensure()) {}
    InterpreterLock(const InterpreterLock&) = delete;
    InterpreterLock& operator=(const InterpreterLock&) = delete;
    ~InterpreterLock() { PyGILState_Release(m_state); }

private:
    PyGILState_STATE m_state;
};

/// "[{category}:{code}] ".
std::string bracket_of(std::uint16_t code) {
    std::string text(1, '[');
    text += error::category_name(error::category_of_code(code));
    text += ':';
    text += std::to_string(code);
    text += "] ";
    return text;
}

/// `head`, then "[{category}:{code}] {message}" by map_velmo_error, made in place of the error's display text,
/// which it takes (VelmoError::release_text): the message, a node's reply of any size, is never copied.
std::string bracketed_in_place(error::VelmoError& error, std::string_view head) {
    const ErrorMapping mapping = map_velmo_error(error);
    // The message is the detail that ends the display text, or the display text itself.
    const std::size_t lead_in = mapping.message_is_detail ? error.text().size() - error.detail().size() : 0;
    std::string bracket(head);
    bracket += bracket_of(mapping.code);
    std::string text = error.release_text();
    text::replace_front(text, lead_in, bracket);
    return text;
}

/// A way of raising a kit error: sets the Python error for it and returns the PythonError to throw.
using RaiseKitError = pyapi::PythonError (*)(error::VelmoError&);

/// Sets the Python error for `error` by `raise`, with the cause the error keeps, raised the same way, as its
/// __cause__.
void raise_with_causes(error::VelmoError& error, RaiseKitError raise) {
    const std::shared_ptr<error::VelmoError> cause = error.take_cause();
    (void)raise(error);
    if (cause) pyapi::add_cause_to_current_error([&] { raise_with_causes(*cause, raise); });
}

void raise_kit_error(error::VelmoError& error, RaiseKitError raise) noexcept {
    try {
        raise_with_causes(error, raise);
    } catch (...) {
        pyapi::set_error_from_current_exception();
    }
}

/// The error path that raises a kit error by `raise`; any other exception goes as raise_library_error takes it.
void raise_by(std::exception& error, RaiseKitError raise) noexcept {
    auto* kit_error = dynamic_cast<error::VelmoError*>(&error);
    if (kit_error == nullptr) return pyapi::raise_library_error(error);
    raise_kit_error(*kit_error, raise);
}

pyapi::PythonError own_text_error(error::VelmoError& error) { return plain_error(error.release_text()); }

/// The bracketed text rendered as an error renders: the type's name in front ("VelmoException: [Network:2003] ...").
pyapi::PythonError named_bracketed_error(error::VelmoError& error) {
    return set_exception_text(
        bracketed_in_place(error, text::fill(messages::NAMED_EXCEPTION_HEAD, {messages::EXCEPTION_ATTRIBUTE})));
}

}  // namespace

PyObject* velmo_exception_type() {
    // Made under the interpreter lock, which serialises first use: exactly one type object per process.
    static PyObject* type = nullptr;
    if (type == nullptr) {
        type = PyErr_NewException(messages::EXCEPTION_QUALIFIED_NAME, PyExc_Exception, nullptr);
        if (type == nullptr) {
            PyErr_Clear();
            throw velmo::Panic(messages::EXCEPTION_TYPE_FAILED);
        }
    }
    return type;
}

std::string bracketed_text(std::uint16_t code, std::string_view message) {
    std::string text = bracket_of(code);
    text += message;
    return text;
}

pyapi::PythonError convert_result(error::VelmoError& error) {
    return set_exception_text(bracketed_in_place(error, {}));
}

pyapi::PythonError create_exception_from_code(std::uint16_t code, const std::string& message,
                                              const std::optional<std::string>& details) {
    std::string text = bracketed_text(code, message);
    if (details) text += " (" + *details + ")";
    return set_exception_text(text);
}

pyapi::PythonError new_err_with_code(const std::string& message, std::uint32_t code) {
    InterpreterLock lock;
    PyObject* type = velmo_exception_type();
    pyapi::Ref text = pyapi::to_python(message);
    pyapi::Ref instance = pyapi::Ref::steal(PyObject_CallFunctionObjArgs(type, text.get(), nullptr));
    if (!instance) {
        PyErr_Clear();
        throw velmo::Panic(messages::EXCEPTION_CALL_FAILED);
    }
    set_attribute_or_ignore(instance.get(), "code", pyapi::Ref::steal(PyLong_FromUnsignedLong(code)));
    set_attribute_or_ignore(instance.get(), "message", text);
    set_attribute_or_ignore(instance.get(), "category",
                            pyapi::Ref::steal(PyUnicode_FromString(messages::UNKNOWN_CATEGORY)));
    PyErr_SetObject(type, instance.get());
    return pyapi::PythonError{};
}

pyapi::PythonError plain_error(const std::string& text) { return set_exception_text(text); }

pyapi::PythonError plain_error_with_causes(std::span<const std::string> chain) {
    (void)plain_error(chain.front());
    if (chain.size() > 1) pyapi::add_cause_to_current_error([&] { (void)plain_error_with_causes(chain.subspan(1)); });
    return pyapi::PythonError{};
}

void raise_display_text(std::exception& error) noexcept { raise_by(error, &own_text_error); }

void raise_named_bracketed_text(std::exception& error) noexcept { raise_by(error, &named_bracketed_error); }

void register_exception(PyObject* module) {
    pyapi::check(PyModule_AddObjectRef(module, messages::EXCEPTION_ATTRIBUTE, velmo_exception_type()));
}

}  // namespace velmo::extension

namespace velmo::pyapi {

void raise_library_error(std::exception& error) noexcept {
    if (dynamic_cast<const velmo::Panic*>(&error) != nullptr) return set_panic(error.what());
    if (auto* kit_error = dynamic_cast<velmo::error::VelmoError*>(&error)) {
        return extension::raise_kit_error(*kit_error, &extension::convert_result);
    }
    try {
        set_panic((std::string(extension::messages::UNEXPECTED_EXCEPTION) + error.what()).c_str());
    } catch (...) {
        set_error_from_current_exception();
    }
}

}  // namespace velmo::pyapi
