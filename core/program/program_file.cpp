#include "core/program/program_file.hpp"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/error/velmo_error.hpp"
#include "core/io/text_file.hpp"
#include "core/program/messages.hpp"
#include "core/program/program_format.hpp"

namespace velmo::program {

namespace {

/// Read in steps of this much once a file has grown past the size it had when opened.
constexpr std::size_t GROWTH_STEP_BYTES = 64 * 1024;

/// Closes the descriptor when it goes.
class OpenFile {
public:
    explicit OpenFile(int fd) noexcept : m_fd(fd) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { ::close(m_fd); }

    int fd() const noexcept { return m_fd; }

private:
    int m_fd;
};

}  // namespace

crypto::Bytes read_program_file(const std::filesystem::path& path, std::string_view shown_path) {
    const auto refuse = [&](std::string_view reason) {
        return error::VelmoError::invalid_input(messages::failed_to_read(shown_path, reason));
    };
    if (io::has_nul(path)) throw refuse(io::NUL_IN_PATH);
    // Non-blocking, so that opening a FIFO returns at once; the flag changes nothing for a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw refuse(io::os_error_text(errno));
    const OpenFile file(fd);

    struct stat status {};
    if (::fstat(file.fd(), &status) != 0) throw refuse(io::os_error_text(errno));
    if (S_ISDIR(status.st_mode)) throw refuse(io::os_error_text(EISDIR));
    if (!S_ISREG(status.st_mode)) throw refuse(messages::NOT_A_REGULAR_FILE);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > MAX_PROGRAM_BYTES) throw refuse(messages::program_too_large(size, MAX_PROGRAM_BYTES));

    // One byte beyond the size, so that the read which meets the end needs no second allocation; a file that grows
    // while it is read is followed within the limit.
    crypto::Bytes content(static_cast<std::size_t>(size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) content.resize(filled + GROWTH_STEP_BYTES);
        const ssize_t got = ::read(file.fd(), content.data() + filled, content.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw refuse(io::os_error_text(errno));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
        if (filled > MAX_PROGRAM_BYTES) throw refuse(messages::program_too_large(filled, MAX_PROGRAM_BYTES));
    }
    content.resize(filled);
    return content;
}

}  // namespace velmo::program
