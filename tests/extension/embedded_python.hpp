#pragma once
// The embedded interpreter the extension's C++ tests run in, and the helpers they share to look at Python
// objects and at the Python error that a call left behind.
#include <gtest/gtest.h>

#include <string>

#include "extension/pyapi/convert.hpp"
#include "extension/pyapi/errors.hpp"

namespace velmo::extension::testing {

class Interpreter : public ::testing::Environment {
public:
    void SetUp() override { Py_Initialize(); }
};
inline const auto* const INTERPRETER = ::testing::AddGlobalTestEnvironment(new Interpreter);

inline std::string repr_of(PyObject* object) {
    pyapi::Ref text = pyapi::check(PyObject_Repr(object));
    return pyapi::FromPython<std::string>::convert(text.get());
}

/// The result of Python's `eval` of `expression` (with fresh globals: the embedded interpreter runs no frame).
inline pyapi::Ref python_eval(const std::string& expression) {
    pyapi::Ref builtins = pyapi::check(PyImport_ImportModule("builtins"));
    pyapi::Ref globals = pyapi::check(PyDict_New());
    return pyapi::check(PyObject_CallMethod(builtins.get(), "eval", "sO", expression.c_str(), globals.get()));
}

/// Python's json.loads of `text`.
inline pyapi::Ref python_json_loads(const std::string& text) {
    pyapi::Ref json = pyapi::check(PyImport_ImportModule("json"));
    pyapi::Ref argument = pyapi::to_python(text);
    return pyapi::check(PyObject_CallMethod(json.get(), "loads", "O", argument.get()));
}

/// The pending Python error as "TypeName: text", cleared.
inline std::string take_error() {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    pyapi::Ref owned_type = pyapi::Ref::steal(type);
    pyapi::Ref owned_value = pyapi::Ref::steal(value);
    pyapi::Ref owned_traceback = pyapi::Ref::steal(traceback);
    if (!owned_type) return "<no error>";
    pyapi::Ref name = pyapi::check(PyObject_GetAttrString(owned_type.get(), "__qualname__"));
    pyapi::Ref text = pyapi::check(PyObject_Str(owned_value.get()));
    return pyapi::FromPython<std::string>::convert(name.get()) + ": " +
           pyapi::FromPython<std::string>::convert(text.get());
}

/// What `body` (returning a Ref) raises at the Python boundary, as take_error gives it.
template <class Body>
std::string error_of(Body body) {
    PyObject* result = pyapi::call_guarded(body);
    Py_XDECREF(result);
    return take_error();
}

}  // namespace velmo::extension::testing
