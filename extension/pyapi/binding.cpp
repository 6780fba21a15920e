/*
 * Implements the out-of-line steps of the binder. A CallShape, built once per callable, interns
 * its parameter names and records how many leading parameters are required. Its bind methods then
 * place positional arguments by index and keywords by name, first by pointer and then by text,
 * writing borrowed objects into a slot array that the trampolines convert afterwards. Every
 * argument error is a TypeError worded like CPython's builtins. The file also writes the text
 * signature and documentation string, adds the conversion note to a failing parameter's error, and
 * adds module functions.
 */
#include "extension/pyapi/binding.hpp"

namespace velmo::pyapi {

namespace {
std::string quoted(std::string_view name) {
    std::string text(1, '\'');
    text += name;
    text += '\'';
    return text;
}

std::string arguments_word(std::size_t count) { return count == 1 ? " argument" : " arguments"; }

/// The text of a keyword name, for error messages.
std::string text_of(PyObject* name) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(name, &size);
    if (text == nullptr) throw PythonError{};
    return std::string(text, static_cast<std::size_t>(size));
}
}  // namespace

CallShape::CallShape(std::string display_name, const Parameter* parameters, std::size_t count)
    : m_display_name(std::move(display_name)), m_parameters(parameters), m_count(count), m_required(0) {
    for (std::size_t i = 0; i < count; ++i) {
        // m_required ends one past the last non-optional parameter: (a, b=None, c) gives 3 and (a,
        // b=None) gives 1, so the count message below says "exactly" only when every parameter is
        // needed.
        if (!parameters[i].optional) m_required = i + 1;
        const std::string name(parameters[i].name);
        m_interned[i] = check(PyUnicode_InternFromString(name.c_str()));
    }
}

void CallShape::check_positional_count(Py_ssize_t nargs) const {
    const auto given = static_cast<std::size_t>(nargs);
    // Too few positional arguments pass here, since keywords may still fill the rest;
    // check_required reports what stays empty.
    if (given <= m_count) return;
    std::string text = m_display_name;
    if (m_count == 0) {
        text += " takes no arguments";
    } else if (m_required == m_count) {
        text += " takes exactly " + std::to_string(m_count) + arguments_word(m_count);
    } else {
        text += " takes at most " + std::to_string(m_count) + arguments_word(m_count);
    }
    raise(PyExc_TypeError, text + " (" + std::to_string(given) + " given)");
}

void CallShape::bind_keyword(PyObject* name, PyObject* value, Py_ssize_t nargs, PyObject** slots) const {
    std::size_t index = m_count;
    // This pointer-only pass catches keyword names written in source code, which CPython interns.
    for (std::size_t i = 0; i < m_count && index == m_count; ++i) {
        if (m_interned[i].get() == name) index = i;
    }
    // Names built at run time are not interned: compare the text where the pointers differ.
    for (std::size_t i = 0; i < m_count && index == m_count; ++i) {
        const int equal = PyObject_RichCompareBool(m_interned[i].get(), name, Py_EQ);
        if (equal < 0) throw PythonError{};
        if (equal == 1) index = i;
    }
    if (index == m_count) {
        raise(PyExc_TypeError, m_display_name + " got an unexpected keyword argument " + quoted(text_of(name)));
    }
    // A parameter below nargs already has its value by position, and a filled slot means an
    // earlier keyword bound it.
    if (index < static_cast<std::size_t>(nargs) || slots[index] != nullptr) {
        raise(PyExc_TypeError, m_display_name + " got multiple values for argument " + quoted(name_of(index)));
    }
    slots[index] = value;
}

void CallShape::check_required(PyObject** slots) const {
    for (std::size_t i = 0; i < m_required; ++i) {
        // An optional parameter inside the required prefix may stay empty: for (a, b=None, c), an
        // omitted b passes, while an omitted c raises "missing required argument 'c' (pos 3)".
        if (slots[i] == nullptr && !m_parameters[i].optional) {
            raise(PyExc_TypeError, m_display_name + " missing required argument " + quoted(name_of(i)) + " (pos " +
                                       std::to_string(i + 1) + ")");
        }
    }
}

void CallShape::bind_positions_and_keywords(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                                            PyObject** slots) const {
    check_positional_count(nargs);
    for (Py_ssize_t i = 0; i < nargs; ++i) slots[i] = args[i];
    if (kwnames != nullptr) {
        const Py_ssize_t keywords = PyTuple_Size(kwnames);
        for (Py_ssize_t j = 0; j < keywords; ++j) {
            // In the vectorcall convention, keyword values follow the positional ones, so the
            // value of the j-th name is args[nargs + j].
            bind_keyword(PyTuple_GetItem(kwnames, j), args[nargs + j], nargs, slots);
        }
    }
    check_required(slots);
}

void CallShape::bind(PyObject* args, PyObject* kwargs, PyObject** slots) const {
    const Py_ssize_t nargs = PyTuple_Size(args);
    check_positional_count(nargs);
    for (Py_ssize_t i = 0; i < nargs; ++i) slots[i] = PyTuple_GetItem(args, i);
    if (kwargs != nullptr) {
        Py_ssize_t position = 0;
        PyObject* name = nullptr;
        PyObject* value = nullptr;
        while (PyDict_Next(kwargs, &position, &name, &value)) bind_keyword(name, value, nargs, slots);
    }
    check_required(slots);
}

std::string text_signature(const Parameter* parameters, std::size_t count, bool with_self) {
    std::string text = with_self ? "($self" : "(";
    for (std::size_t i = 0; i < count; ++i) {
        // The comma goes before every name but the first, and before the first too when "$self"
        // leads, giving "(a, b=None)" or "($self, a)".
        if (i > 0 || with_self) text += ", ";
        text += parameters[i].name;
        if (parameters[i].optional) text += DEFAULT_NONE_SUFFIX;
    }
    return text + ")";
}

std::string documentation(std::string_view name, std::string_view signature, std::string_view doc) {
    std::string text(name);
    text += signature;
    // CPython reads the text before "\n--\n\n" as __text_signature__ when it starts with the name
    // followed by a parenthesised signature.
    text += "\n--\n\n";
    text += doc;
    return text;
}

void note_parameter(std::string_view name) noexcept {
    // The catch keeps the function noexcept, because a C++ exception escaping here would replace
    // the Python error that is already set.
    try {
        add_note_to_current_error("while processing " + quoted(name));
    } catch (...) {
        // Out of memory while wording the note: the error is raised without it.
    }
}

void add_function(PyObject* module, PyMethodDef& row) {
    // The module's name becomes the function's __module__; PyModule_AddObjectRef takes its own
    // reference, so the Ref can drop ours.
    Ref module_name = check(PyModule_GetNameObject(module));
    Ref function = check(PyCFunction_NewEx(&row, module, module_name.get()));
    check(PyModule_AddObjectRef(module, row.ml_name, function.get()));
}

}  // namespace velmo::pyapi
