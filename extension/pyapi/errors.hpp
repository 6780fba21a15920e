#pragma once
// Python errors inside C++ code, and the one boundary where C++ exceptions become Python exceptions.
//
// Inside the extension a failure travels as a C++ exception: `PythonError` once a Python error is set,
// `std::bad_alloc`, and the library's own errors, its broken invariants among them. `call_guarded` (used by every
// slot and trampoline) turns whichever arrives into the Python error to raise:
//   PythonError       -> the error already set
//   std::bad_alloc    -> MemoryError
//   std::exception    -> the row's library error path: raise_library_error (defined by the module: the kit's
//                        errors, and its broken invariants as the panic exception) unless the row names another
//   anything else     -> the panic exception
// The panic exception is velmo_py_cdk.PanicException (derives from BaseException, not a module attribute).
#include <exception>
#include <string>
#include <string_view>

#include "extension/pyapi/ref.hpp"

namespace velmo::pyapi {

/// Thrown after a Python error has been set. Not a std::exception, so no handler of those swallows it.
struct PythonError {};

/// Returns the new reference as a Ref, or throws PythonError when the call failed (null).
inline Ref check(PyObject* new_reference) {
    if (new_reference == nullptr) [[unlikely]] throw PythonError{};
    return Ref::steal(new_reference);
}
/// Throws PythonError when a C API status is -1.
inline void check(int status) {
    if (status == -1) [[unlikely]] throw PythonError{};
}

/// Sets `type` (TypeError, OverflowError, ...) with `text` and throws PythonError.
[[noreturn]] void raise(PyObject* type, std::string_view text);

/// The panic exception type, made on first use and kept for the process (borrowed).
/// Throws PythonError if the type cannot be made.
PyObject* panic_exception_type();

/// Adds `note` to the Python error that is set (Python 3.11 exception notes). If the note cannot be added,
/// the error is left as it was.
void add_note_to_current_error(const std::string& note) noexcept;

/// The Python error that was set when it was made, taken off the thread and normalized, so that other Python code
/// can run meanwhile; restored by one of the restore calls, or dropped with the object.
class FetchedError {
public:
    FetchedError() noexcept;
    ~FetchedError();
    FetchedError(const FetchedError&) = delete;
    FetchedError& operator=(const FetchedError&) = delete;

    /// The exception (borrowed), or null when no error was set.
    PyObject* exception() const noexcept { return m_value; }
    /// Sets it as the thread's error again.
    void restore() noexcept;
    /// Sets it as the thread's error again, with the error that is set now, if any, as its __cause__.
    void restore_with_current_as_cause() noexcept;

private:
    PyObject* m_type = nullptr;
    PyObject* m_value = nullptr;
    PyObject* m_traceback = nullptr;
};

/// Sets the Python error for a std::exception other than bad_alloc: the library's own errors. A path that names
/// its own handling of some errors hands every other to raise_library_error. The exception is the one being
/// handled, and the path is its last user: it may take the exception's texts rather than copy them.
using LibraryErrorPath = void (*)(std::exception& error) noexcept;

/// Defined once by the module that links this layer: sets the Python error for an exception its library
/// throws (the kit's errors; a broken invariant as the panic exception with its text) and the panic exception
/// for any other std::exception. The default path.
void raise_library_error(std::exception& error) noexcept;

/// Sets the Python error for the exception being handled, library errors by `library_errors`; call only inside
/// a catch block.
void set_error_from_current_exception(LibraryErrorPath library_errors = &raise_library_error) noexcept;

/// Sets the panic exception with `message`.
void set_panic(const char* message) noexcept;

/// Makes the C++ runtime's exception state of the calling thread. The runtime keeps it in thread-local storage
/// that the loader allocates at the thread's first use of it, and ends the process when that allocation fails; made
/// at the thread's first call, it is there for a std::bad_alloc thrown later, when memory has run out.
void make_exception_state() noexcept;

/// Runs `raise_cause`, which sets a Python error (returning or throwing), and makes that error the __cause__ of the
/// Python error that was set before it, which stays the error to raise.
template <class RaiseCause>
void add_cause_to_current_error(RaiseCause&& raise_cause) noexcept {
    FetchedError raised;
    try {
        raise_cause();
    } catch (...) {
        set_error_from_current_exception();
    }
    raised.restore_with_current_as_cause();
}

namespace detail {
/// Whether the calling thread has made it, one flag for every row: asking the runtime on every call would cost a
/// trivial call a good part of its time (make bench times one in its line "get_default_num_accounts()").
inline thread_local bool thread_has_exception_state = false;
}  // namespace detail

/// Runs `body` (which returns an owned object as a Ref) and hands its result to CPython: the new reference,
/// or null with the Python error set for whatever it threw (library errors by `library_errors`).
template <class Body>
PyObject* call_guarded(Body&& body, LibraryErrorPath library_errors = &raise_library_error) noexcept {
    if (!detail::thread_has_exception_state) [[unlikely]] {
        make_exception_state();
        detail::thread_has_exception_state = true;
    }
    try {
        return body().release();
    } catch (...) {
        set_error_from_current_exception(library_errors);
        return nullptr;
    }
}

}  // namespace velmo::pyapi
