#pragma once
// Python: class VelmoException(Exception)   # qualified name "velmo_py_cdk.VelmoException"
//
// The four ways of raising it. Each sets the Python error and returns the PythonError to throw, so a call
// site reads `throw convert_result(error);`:
//   convert_result             "[{category}:{code}] {message}" by map_velmo_error; no attributes
//   create_exception_from_code "[{category}:{code}] {message}" or "... ({details})"; no attributes
//   new_err_with_code          the message alone; attributes code, message, category = messages::UNKNOWN_CATEGORY
//   plain_error                the given text alone; no attributes
// A VelmoError that escapes a bound function unhandled takes convert_result (see raise_library_error), unless
// the row names the error path raise_display_text or raise_named_bracketed_text. Each path makes its text in place
// of the error's own, never beside it: a message of any size (a node's reply) is held once in C++ and once in the
// exception's text. A kit error that keeps a cause (VelmoError::cause) is raised with that cause, raised by the same
// path, as its __cause__.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/error/velmo_error.hpp"
#include "extension/pyapi/errors.hpp"

namespace velmo::extension {

/// The exception type, made on first use and kept for the process (borrowed). If it cannot be made, throws
/// velmo::Panic messages::EXCEPTION_TYPE_FAILED.
PyObject* velmo_exception_type();

/// The bracketed text of a code and message: "[Network:2001] connection refused".
std::string bracketed_text(std::uint16_t code, std::string_view message);

/// Raises `error`, the kit error being handled, by its bracketed text, made in place of the error's own display
/// text, which it takes (VelmoError::release_text): a message of any size is held at most once in C++ and once
/// in Python.
[[nodiscard]] pyapi::PythonError convert_result(error::VelmoError& error);
[[nodiscard]] pyapi::PythonError create_exception_from_code(std::uint16_t code, const std::string& message,
                                                            const std::optional<std::string>& details);
/// Safe to call without the interpreter lock: it takes the lock for its duration. If the exception cannot be
/// made, throws velmo::Panic (messages::EXCEPTION_TYPE_FAILED or EXCEPTION_CALL_FAILED); a failure to set an
/// attribute is ignored.
[[nodiscard]] pyapi::PythonError new_err_with_code(const std::string& message, std::uint32_t code);
[[nodiscard]] pyapi::PythonError plain_error(const std::string& text);
/// plain_error of the first text of `chain` (not empty), with plain_error_with_causes of the rest as its __cause__:
/// a message whose causes its own text leaves out.
[[nodiscard]] pyapi::PythonError plain_error_with_causes(std::span<const std::string> chain);

/// The error path of the rows that raise a kit error with its own display text ("RPC error: boom"), no code and
/// no attributes: `pyapi::error_path<&raise_display_text>`. Anything else goes as raise_library_error takes it.
void raise_display_text(std::exception& error) noexcept;
/// The error path that raises a kit error by convert_result's text rendered as an error renders, the type's name
/// in front ("VelmoException: [Network:2003] boom"), no attributes. Anything else goes as raise_library_error
/// takes it.
void raise_named_bracketed_text(std::exception& error) noexcept;

/// Registration step: adds the exception type to the module as "VelmoException".
void register_exception(PyObject* module);

}  // namespace velmo::extension
