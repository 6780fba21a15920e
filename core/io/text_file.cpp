#include "core/io/text_file.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <unicode/utf8.h>

namespace velmo::io {

namespace {

constexpr std::size_t READ_CHUNK_BYTES = 64 * 1024;

/// Closes the descriptor when it goes.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (m_fd < 0) throw FileReadError(FileReadError::Stage::Open, os_error_text(errno));
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile() { ::close(m_fd); }

    int fd() const noexcept { return m_fd; }

private:
    int m_fd;
};

}  // namespace

std::string os_error_text(int code) {
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

bool has_nul(const std::filesystem::path& path) noexcept {
    return path.native().find('\0') != std::string::npos;
}

bool is_utf8(std::string_view text) noexcept {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::ptrdiff_t>(text.size());
    std::ptrdiff_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string read_utf8_file(const std::filesystem::path& path) {
    if (has_nul(path)) throw FileReadError(FileReadError::Stage::Open, std::string(NUL_IN_PATH));
    const ReadOnlyFile file(path);
    std::string text;
    char chunk[READ_CHUNK_BYTES];
    for (;;) {
        const ssize_t got = ::read(file.fd(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileReadError(FileReadError::Stage::Read, os_error_text(errno));
        }
        if (got == 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    if (!is_utf8(text)) throw FileReadError(FileReadError::Stage::NotUtf8, std::string(NOT_UTF8));
    return text;
}

}  // namespace velmo::io
