#pragma once
// Whole-file reads with the operating system's error texts ("No such file or directory (os error 2)"), for the
// files the kit reads: configuration, keyring and key-pair files as UTF-8 text, program files as bytes.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmo::io {

inline constexpr std::string_view NOT_UTF8 = "stream did not contain valid UTF-8";
/// The system calls take C strings, so a path with a NUL byte would name a shorter path: such paths are refused.
inline constexpr std::string_view NUL_IN_PATH = "file name contained an unexpected NUL byte";
/// A FIFO, a device or a socket: reading one may block forever or never end.
inline constexpr std::string_view NOT_REGULAR_FILE = "not a regular file";
/// `{}` is the limit in bytes.
inline constexpr std::string_view FILE_TOO_LARGE = "file is larger than {} bytes";

/// Whether the path holds a NUL byte (and so cannot be handed to the system unchanged).
[[nodiscard]] bool has_nul(const std::filesystem::path& path) noexcept;

/// The text of an errno value: the system's message and " (os error {})".
std::string os_error_text(int code);

/// Why a read failed. Callers with one message per stage pick it by `stage()`.
class FileReadError : public std::exception {
public:
    enum class Stage : std::uint8_t {
        Open,        // the file could not be opened
        Read,        // it could not be read (a directory, an I/O error)
        NotRegular,  // it is not a regular file: NOT_REGULAR_FILE
        TooLarge,    // it holds more than the caller's limit: FILE_TOO_LARGE
        NotUtf8,     // its bytes are not UTF-8: NOT_UTF8
    };
    FileReadError(Stage stage, std::string text, std::uint64_t seen_bytes = 0)
        : m_stage(stage), m_text(std::move(text)), m_seen_bytes(seen_bytes) {}

    Stage stage() const noexcept { return m_stage; }
    /// For TooLarge: how many bytes the file claimed or gave before it was refused.
    std::uint64_t seen_bytes() const noexcept { return m_seen_bytes; }
    /// The operating system's error text, or one of the texts above; none names the path.
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    Stage m_stage;
    std::string m_text;
    std::uint64_t m_seen_bytes;
};

/// The whole content of the regular file at `path`, at most `max_bytes` long, as a std::string or a
/// std::vector<std::uint8_t>. What the file is and how long it is are checked on the opened file, so that the
/// path cannot be swapped in between: a FIFO is refused without waiting for a writer, and a file that grows past
/// the limit while it is read is refused too. The content is read into storage of the file's size, so no shorter
/// copy of it is left behind in freed memory (callers that hold secrets wipe the one they get). Throws
/// FileReadError (stage Open with NUL_IN_PATH for a path that holds a NUL byte; stage Read with the system's
/// "Is a directory" text for a directory).
template <class Buffer>
Buffer read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes);

/// read_regular_file into a std::string that must also be well-formed UTF-8 (else stage NotUtf8).
std::string read_utf8_file(const std::filesystem::path& path, std::uint64_t max_bytes);

}  // namespace velmo::io
