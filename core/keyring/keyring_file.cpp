#include "core/keyring/keyring_file.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/error/velmo_error.hpp"
#include "core/io/text_file.hpp"
#include "core/json/read_error.hpp"
#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/keyring/messages.hpp"

namespace velmo::keyring {

namespace {

constexpr int PRETTY_INDENT = 2;
// Not named after the keyring, so that a long name cannot push it past the file-name limit; a leading dot
// and no "keyring" extension keep it out of listings.
constexpr std::string_view TEMPORARY_NAME = ".keyring-tmp-XXXXXX";

error::VelmoError keyring_error(std::string_view pattern, std::string_view value) {
    return error::VelmoError::keyring(messages::fill(pattern, {value}));
}

/// Owns a descriptor and closes it when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const noexcept { return m_fd; }
    /// Closes now; returns the errno of a failed close, else 0.
    int close() noexcept {
        if (m_fd < 0) return 0;
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

/// Removes the temporary file unless it was handed over.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }
    const std::string& path() const noexcept { return m_path; }
    /// The file now lives under another name; nothing is left to remove.
    void release() noexcept { m_path.clear(); }

private:
    std::string m_path;
};

/// Returns 0 or the errno of the first failing write.
int write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::string read_all(const std::filesystem::path& path) {
    try {
        return io::read_utf8_file(path);
    } catch (const io::FileReadError& failure) {
        const bool opened = failure.stage() != io::FileReadError::Stage::Open;
        throw keyring_error(opened ? messages::FAILED_TO_READ_FILE : messages::FAILED_TO_OPEN_FILE, failure.what());
    }
}

// Makes the rename or link itself durable; a directory that cannot be synced only loses that guarantee.
void sync_directory(const std::filesystem::path& directory) {
    const std::filesystem::path opened = directory.empty() ? std::filesystem::path(".") : directory;
    const FileDescriptor fd(::open(opened.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) (void)::fsync(fd.get());
}

}  // namespace

std::filesystem::path keyring_file_path(const std::filesystem::path& base_dir, std::string_view name) {
    std::string file_name(name);
    file_name += '.';
    file_name += KEYRING_FILE_EXTENSION;
    return base_dir / file_name;
}

std::optional<std::string> keyring_name_of_file(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    // No dot, or only a leading one (a hidden file such as ".keyring"): no extension.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    if (file_name.substr(dot + 1) != KEYRING_FILE_EXTENSION) return std::nullopt;
    const std::string_view stem = file_name.substr(0, dot);
    if (!io::is_utf8(stem)) return std::nullopt;
    return std::string(stem);
}

std::string write_keyring_text(const KeyringFile& file) {
    try {
        return json::to_json_value(file).dump(PRETTY_INDENT);
    } catch (const nlohmann::ordered_json::exception& failure) {
        throw keyring_error(messages::FAILED_TO_SERIALIZE, failure.what());
    }
}

KeyringFile parse_keyring_text(std::string_view text) {
    try {
        return json::from_json_text<KeyringFile>(text);
    } catch (const json::ReadError& failure) {
        throw keyring_error(messages::FAILED_TO_PARSE_FILE, failure.text());
    }
}

KeyringFile read_keyring_file(const std::filesystem::path& base_dir, std::string_view name) {
    const std::string text = read_all(keyring_file_path(base_dir, name));
    return parse_keyring_text(text);
}

void save_keyring_file(const std::filesystem::path& base_dir, std::string_view name, const KeyringFile& file,
                       SaveMode mode) {
    const std::string text = write_keyring_text(file);
    if (io::has_nul(base_dir)) throw keyring_error(messages::FAILED_TO_CREATE_FILE, io::NUL_IN_PATH);
    const std::filesystem::path target = keyring_file_path(base_dir, name);

    std::string pattern = (base_dir / std::string(TEMPORARY_NAME)).string();
    // Created with mode 0600: the blobs are password-protected, the mnemonic is not. Close-on-exec, so that a
    // process started meanwhile does not inherit it.
    const int raw_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (raw_fd < 0) throw keyring_error(messages::FAILED_TO_CREATE_FILE, io::os_error_text(errno));
    FileDescriptor fd(raw_fd);
    TemporaryFile temporary(pattern);

    int failure = write_all(fd.get(), text);
    if (failure == 0 && ::fsync(fd.get()) != 0) failure = errno;
    const int close_failure = fd.close();
    if (failure == 0) failure = close_failure;
    if (failure != 0) throw keyring_error(messages::FAILED_TO_WRITE_FILE, io::os_error_text(failure));

    if (mode == SaveMode::Replace) {
        if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
            throw keyring_error(messages::FAILED_TO_WRITE_FILE, io::os_error_text(errno));
        }
        temporary.release();
    } else if (::link(temporary.path().c_str(), target.c_str()) != 0) {
        // link never replaces: of two racing creates, exactly one wins.
        if (errno == EEXIST) throw keyring_error(messages::KEYRING_ALREADY_EXISTS, name);
        throw keyring_error(messages::FAILED_TO_CREATE_FILE, io::os_error_text(errno));
    }
    sync_directory(base_dir);
}

}  // namespace velmo::keyring
