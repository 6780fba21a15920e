#pragma once
// The module's own fixed texts: names, documentation and the messages of its error boundary.
namespace velmo::extension::messages {

inline constexpr const char* MODULE_NAME = "_velmo_py_cdk";
inline constexpr const char* MODULE_DOC = "The Velmo Python CDK module";
inline constexpr const char* EXCEPTION_QUALIFIED_NAME = "velmo_py_cdk.VelmoException";
inline constexpr const char* EXCEPTION_ATTRIBUTE = "VelmoException";
inline constexpr const char* EXCEPTION_TYPE_FAILED = "Failed to initialize new exception type.";
inline constexpr const char* EXCEPTION_CALL_FAILED = "Failed to create a VelmoException instance.";
inline constexpr const char* UNKNOWN_CATEGORY = "Unknown";
inline constexpr const char* NOT_A_MODULE = "the execution slot was given an object that is not a module";
inline constexpr const char* JSON_TOO_DEEP = "JSON nesting is deeper than 128 levels";
inline constexpr const char* UNEXPECTED_EXCEPTION = "unexpected C++ exception: ";

}  // namespace velmo::extension::messages
