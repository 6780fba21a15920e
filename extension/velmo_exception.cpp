#include "extension/velmo_exception.hpp"

#include "core/error/error_info.hpp"
#include "core/panic.hpp"
#include "extension/error_mapping.hpp"
#include "extension/messages.hpp"
#include "extension/pyapi/convert.hpp"

namespace velmo::extension {

namespace {

/// Sets VelmoException with `text` as its only argument.
pyapi::PythonError set_exception_text(const std::string& text) {
    pyapi::Ref message = pyapi::to_python(text);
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

std::string bracketed_text(std::uint16_t code, const std::string& message) {
    std::string text(1, '[');
    text += error::category_name(error::category_of_code(code));
    text += ':';
    text += std::to_string(code);
    text += "] ";
    text += message;
    return text;
}

pyapi::PythonError convert_result(const error::VelmoError& error) {
    const error::ErrorInfo info = map_velmo_error_to_info(error);
    return set_exception_text(bracketed_text(info.code(), info.message()));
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

void raise_display_text(const std::exception& error) noexcept {
    const auto* kit_error = dynamic_cast<const error::VelmoError*>(&error);
    if (kit_error == nullptr) return pyapi::raise_library_error(error);
    try {
        throw plain_error(kit_error->text());
    } catch (...) {
        pyapi::set_error_from_current_exception();
    }
}

void register_exception(PyObject* module) {
    pyapi::check(PyModule_AddObjectRef(module, messages::EXCEPTION_ATTRIBUTE, velmo_exception_type()));
}

}  // namespace velmo::extension

namespace velmo::pyapi {

void raise_library_error(const std::exception& error) noexcept {
    try {
        if (dynamic_cast<const velmo::Panic*>(&error) != nullptr) return set_panic(error.what());
        if (const auto* kit_error = dynamic_cast<const velmo::error::VelmoError*>(&error)) {
            throw extension::convert_result(*kit_error);
        }
        set_panic((std::string(extension::messages::UNEXPECTED_EXCEPTION) + error.what()).c_str());
    } catch (...) {
        set_error_from_current_exception();
    }
}

}  // namespace velmo::pyapi
