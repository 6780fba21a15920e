#pragma once
// The fixed texts of program files: why a file is not read or not recognised as a program.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo::program::messages {

inline constexpr std::string_view PROGRAM_FILE_EMPTY = "Program file is empty";
inline constexpr std::string_view PROGRAM_FILE_TOO_SMALL = "Program file too small to be valid";
/// Why a FIFO, a device, a socket and the like are refused: reading them could block or never end.
inline constexpr std::string_view NOT_A_REGULAR_FILE = "Not a regular file";

/// "Failed to read program file '{path}': {reason}".
inline std::string failed_to_read(std::string_view path, std::string_view reason) {
    std::string text = "Failed to read program file '";
    text.append(path).append("': ").append(reason);
    return text;
}

/// "Invalid program format: expected PVM or WASM program (got magic bytes: {})" with the first four bytes as eight
/// lower-case hexadecimal digits.
inline std::string invalid_format(std::string_view magic_hex) {
    std::string text = "Invalid program format: expected PVM or WASM program (got magic bytes: ";
    text.append(magic_hex).append(")");
    return text;
}

/// "Program too large: {size} bytes (maximum {maximum})".
inline std::string program_too_large(std::uint64_t size, std::uint64_t maximum) {
    return "Program too large: " + std::to_string(size) + " bytes (maximum " + std::to_string(maximum) + ")";
}

}  // namespace velmo::program::messages
