#include "core/io/text_file.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/utf8.hpp"

namespace velmo::io {

namespace {

constexpr std::size_t READ_CHUNK_BYTES = 64 * 1024;

/// Closes the descriptor when it goes.
class ReadOnlyFile {
public:
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer before anything can be checked.
    // Regular files ignore the flag. O_NOCTTY: a terminal named by mistake must not become ours.
    explicit ReadOnlyFile(const std::filesystem::path& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {
        if (m_fd < 0) throw FileReadError(FileReadError::Stage::Open, os_error_text(errno));
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile() { ::close(m_fd); }

    int fd() const noexcept { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void fail_too_large(std::uint64_t max_bytes, std::uint64_t seen_bytes) {
    std::string text(FILE_TOO_LARGE);
    text.replace(text.find("{}"), 2, std::to_string(max_bytes));
    throw FileReadError(FileReadError::Stage::TooLarge, std::move(text), seen_bytes);
}

/// The size the opened file claims; refuses anything but a regular file. A directory keeps the system's own
/// text, as a read of it would give.
std::uint64_t regular_file_size(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw FileReadError(FileReadError::Stage::Read, os_error_text(errno));
    if (S_ISDIR(info.st_mode)) throw FileReadError(FileReadError::Stage::Read, os_error_text(EISDIR));
    if (!S_ISREG(info.st_mode)) throw FileReadError(FileReadError::Stage::NotRegular, std::string(NOT_REGULAR_FILE));
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace

std::string os_error_text(int code) {
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

bool has_nul(const std::filesystem::path& path) noexcept {
    return path.native().find('\0') != std::string::npos;
}

template <class Buffer>
Buffer read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    if (has_nul(path)) throw FileReadError(FileReadError::Stage::Open, std::string(NUL_IN_PATH));
    const ReadOnlyFile file(path);
    const std::uint64_t claimed = regular_file_size(file.fd());
    if (claimed > max_bytes) fail_too_large(max_bytes, claimed);
    // Read straight into storage one byte longer than the file claims: the spare byte shows the end of the file
    // without growing, so no copy of the content is left behind by a reallocation.
    Buffer content(static_cast<std::size_t>(claimed) + 1, 0);
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            // The file holds more than it claimed (it grows, or it lives under /proc and claims nothing).
            if (filled > max_bytes) fail_too_large(max_bytes, filled);
            content.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(max_bytes + 1, filled + READ_CHUNK_BYTES)));
        }
        const ssize_t got = ::read(file.fd(), content.data() + filled, content.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileReadError(FileReadError::Stage::Read, os_error_text(errno));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    if (filled > max_bytes) fail_too_large(max_bytes, filled);
    return content;
}

template std::string read_regular_file<std::string>(const std::filesystem::path&, std::uint64_t);
template std::vector<std::uint8_t> read_regular_file<std::vector<std::uint8_t>>(const std::filesystem::path&,
                                                                                std::uint64_t);

std::string read_utf8_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    std::string text = read_regular_file<std::string>(path, max_bytes);
    if (!text::is_utf8(text)) throw FileReadError(FileReadError::Stage::NotUtf8, std::string(NOT_UTF8));
    return text;
}

}  // namespace velmo::io
