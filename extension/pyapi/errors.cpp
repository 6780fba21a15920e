#include "extension/pyapi/errors.hpp"

#include <exception>
#include <new>

#include "extension/pyapi/binding.hpp"

namespace velmo::pyapi {

namespace {
constexpr const char* PANIC_EXCEPTION_NAME = "velmo_py_cdk.PanicException";
constexpr const char* PANIC_EXCEPTION_DOC = "A broken invariant inside the extension; not an Exception.";
constexpr const char* UNKNOWN_FAILURE = "an unknown C++ exception crossed the Python boundary";
}  // namespace

void raise(PyObject* type, std::string_view text) {
    Ref message = Ref::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    if (message) PyErr_SetObject(type, message.get());
    throw PythonError{};
}

PyObject* panic_exception_type() {
    // The interpreter lock serialises first use; a failed attempt leaves the slot empty for the next one.
    static PyObject* type = nullptr;
    if (type == nullptr) {
        type = check(PyErr_NewExceptionWithDoc(PANIC_EXCEPTION_NAME, PANIC_EXCEPTION_DOC, PyExc_BaseException,
                                               nullptr))
                   .release();  // kept for the life of the process
    }
    return type;
}

void add_note_to_current_error(const std::string& note) noexcept {
    FetchedError error;
    if (error.exception() != nullptr) {
        try {
            Ref text = check(PyUnicode_FromStringAndSize(note.data(), static_cast<Py_ssize_t>(note.size())));
            check(PyObject_CallMethodObjArgs(error.exception(), interned<"add_note">(), text.get(), nullptr));
        } catch (const PythonError&) {
            PyErr_Clear();  // an exception that takes no note is raised without it
        }
    }
    error.restore();
}

FetchedError::FetchedError() noexcept {
    PyErr_Fetch(&m_type, &m_value, &m_traceback);
    PyErr_NormalizeException(&m_type, &m_value, &m_traceback);
}

FetchedError::~FetchedError() {
    Py_XDECREF(m_type);
    Py_XDECREF(m_value);
    Py_XDECREF(m_traceback);
}

void FetchedError::restore() noexcept {
    PyErr_Restore(m_type, m_value, m_traceback);  // hands the references over
    m_type = m_value = m_traceback = nullptr;
}

void FetchedError::restore_with_current_as_cause() noexcept {
    FetchedError cause;
    if (m_value != nullptr && cause.m_value != nullptr) {
        PyException_SetCause(m_value, cause.m_value);  // takes the reference
        cause.m_value = nullptr;
    }
    restore();
}

void make_exception_state() noexcept {
    // Volatile: the query counts as pure, and a call whose result goes unused would be dropped.
    [[maybe_unused]] const volatile int exceptions_in_flight = std::uncaught_exceptions();
}

void set_panic(const char* message) noexcept {
    try {
        PyErr_SetString(panic_exception_type(), message);
    } catch (const PythonError&) {
        // The failure to make the type is the error that stays set.
    }
}

void set_error_from_current_exception(LibraryErrorPath library_errors) noexcept {
    try {
        throw;
    } catch (const PythonError&) {
        // Already set.
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (std::exception& error) {
        library_errors(error);
    } catch (...) {
        set_panic(UNKNOWN_FAILURE);
    }
}

}  // namespace velmo::pyapi
