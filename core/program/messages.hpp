#pragma once
// The fixed texts of program deployment and invocation: why a program file is not read or not recognised as a
// program, why a wait gives up, why a deployment stops, and what an invocation reports.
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

// The signature waits: what the last unsuccessful poll saw, kept for the time-out message.
inline constexpr std::string_view FAILED_TO_GET_SIGNATURE_STATUS = "Failed to get signature status";
inline constexpr std::string_view TRANSACTION_NOT_YET_PROCESSED = "Transaction not yet processed";
inline constexpr std::string_view TRANSACTION_WAITING_FOR_CONFIRMATION =
    "Transaction processed but waiting for confirmation";
inline constexpr std::string_view CHUNK_WAITING_FOR_CONFIRMATION = "Chunk processed but waiting for confirmation";

/// "Failed to get signature status: {error}", the chunk wait's record of a failed request.
inline std::string failed_to_get_chunk_status(std::string_view error) {
    std::string text(FAILED_TO_GET_SIGNATURE_STATUS);
    text.append(": ").append(error);
    return text;
}

/// "Transaction failed with error: {err}".
inline std::string transaction_failed(std::string_view err) {
    return "Transaction failed with error: " + std::string(err);
}

/// "Timed out waiting for transaction confirmation after {max_attempts} attempts: {last_error}".
inline std::string transaction_timed_out(std::uint32_t max_attempts, std::string_view last_error) {
    return "Timed out waiting for transaction confirmation after " + std::to_string(max_attempts) +
           " attempts: " + std::string(last_error);
}

/// "Chunk {index} (signature: {signature}) failed: {err}".
inline std::string chunk_failed(std::uint64_t chunk_index, std::string_view signature, std::string_view err) {
    return "Chunk " + std::to_string(chunk_index) + " (signature: " + std::string(signature) +
           ") failed: " + std::string(err);
}

/// "Chunk {index} timed out after {max_attempts} attempts: {last_error}".
inline std::string chunk_timed_out(std::uint64_t chunk_index, std::uint32_t max_attempts,
                                   std::string_view last_error) {
    return "Chunk " + std::to_string(chunk_index) + " timed out after " + std::to_string(max_attempts) +
           " attempts: " + std::string(last_error);
}

/// "Timed out waiting for buffer account after {max_attempts} attempts".
inline std::string buffer_timed_out(std::uint32_t max_attempts) {
    return "Timed out waiting for buffer account after " + std::to_string(max_attempts) + " attempts";
}

/// "Existing account is not owned by {loader name}".
inline std::string not_owned_by_loader(std::string_view loader_name) {
    return "Existing account is not owned by " + std::string(loader_name);
}

/// "Failed to serialize transaction: {reason}".
inline std::string failed_to_serialize(std::string_view reason) {
    return "Failed to serialize transaction: " + std::string(reason);
}

/// The broken invariant of a clock that reads before the Unix epoch.
inline constexpr std::string_view FAILED_TO_GET_CURRENT_TIME = "Failed to get current time";

// Invocation.
inline constexpr std::string_view INSTRUCTION_DATA_EMPTY = "Instruction data is empty";
/// The line a successful simulation writes to standard output (the kit's only output there).
inline constexpr std::string_view SIMULATION_PASSED = "Program invocation simulation passed";
/// The broken invariant of a clock that reads before the Unix epoch, as an invocation words it.
inline constexpr std::string_view TIME_WENT_BACKWARDS = "Time went backwards";

}  // namespace velmo::program::messages
