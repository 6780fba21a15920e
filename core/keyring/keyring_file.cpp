#include "core/keyring/keyring_file.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/crypto/blake3.hpp"
#include "core/crypto/hex.hpp"
#include "core/crypto/secure_buffer.hpp"
#include "core/error/velmo_error.hpp"
#include "core/io/text_file.hpp"
#include "core/json/read_error.hpp"
#include "core/json/reader.hpp"
#include "core/json/writer.hpp"
#include "core/keyring/messages.hpp"
#include "core/text/utf8.hpp"

namespace velmo::keyring {

namespace {

constexpr int PRETTY_INDENT = 2;
// The lock and temporary files carry a tag of the keyring's name rather than the name itself, so that a long
// name cannot push them past the file-name limit; a leading dot and no "keyring" extension keep them out of
// listings.
constexpr std::string_view TEMPORARY_PREFIX = ".keyring-tmp-";
constexpr std::string_view LOCK_PREFIX = ".keyring-lock-";
constexpr std::size_t NAME_TAG_BYTES = 8;
// What mkostemp puts in place of "XXXXXX".
constexpr std::string_view TEMPORARY_SUFFIX = "XXXXXX";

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

crypto::SecretString read_all(const std::filesystem::path& path) {
    using Stage = io::FileReadError::Stage;
    try {
        return crypto::SecretString::adopt(io::read_utf8_file(path, KEYRING_FILE_MAX_BYTES));
    } catch (const io::FileReadError& failure) {
        if (failure.stage() == Stage::Open) throw keyring_error(messages::FAILED_TO_OPEN_FILE, failure.what());
        // The system's own texts stand alone; ours say which file was refused.
        const bool ours = failure.stage() == Stage::NotRegular || failure.stage() == Stage::TooLarge;
        const std::string detail = ours ? path.string() + ": " + failure.what() : std::string(failure.what());
        throw keyring_error(messages::FAILED_TO_READ_FILE, detail);
    }
}

std::string name_tag(std::string_view name) {
    const crypto::Blake3Digest digest = crypto::blake3_hash(crypto::as_bytes(name));
    return crypto::hex_encode(crypto::ByteView(digest.data(), NAME_TAG_BYTES));
}

/// Removes what interrupted saves of the keyring left: the files named by `prefix` and six more characters.
/// Best effort: a leftover that cannot be removed does not stop the save that follows.
void remove_temporary_files(const std::filesystem::path& base_dir, std::string_view prefix) {
    std::error_code code;
    for (std::filesystem::directory_iterator entry(base_dir, code), end; !code && entry != end;
         entry.increment(code)) {
        const std::string file_name = entry->path().filename().native();
        if (file_name.size() == prefix.size() + TEMPORARY_SUFFIX.size() && file_name.starts_with(prefix)) {
            (void)::unlink(entry->path().c_str());
        }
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
    if (!text::is_utf8(stem)) return std::nullopt;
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
    const crypto::SecretString text = read_all(keyring_file_path(base_dir, name));
    return parse_keyring_text(text.view());
}

std::string temporary_file_prefix(std::string_view name) {
    return std::string(TEMPORARY_PREFIX) + name_tag(name) + "-";
}

KeyringFileLock::KeyringFileLock(const std::filesystem::path& base_dir, std::string_view name) {
    // The lock file is made where the save makes its temporary file, and fails for the same reasons: with the
    // same text.
    if (io::has_nul(base_dir)) throw keyring_error(messages::FAILED_TO_CREATE_FILE, io::NUL_IN_PATH);
    const std::filesystem::path lock_path = base_dir / (std::string(LOCK_PREFIX) + name_tag(name));
    // Read-only is enough for flock; O_NOFOLLOW: a link planted under the lock's name is not followed.
    m_fd = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (m_fd < 0) throw keyring_error(messages::FAILED_TO_CREATE_FILE, io::os_error_text(errno));
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int failure = errno;
        ::close(m_fd);
        throw keyring_error(messages::FAILED_TO_LOCK_FILE, io::os_error_text(failure));
    }
    remove_temporary_files(base_dir, temporary_file_prefix(name));
}

KeyringFileLock::~KeyringFileLock() { ::close(m_fd); }

void save_keyring_file(const std::filesystem::path& base_dir, std::string_view name, const KeyringFile& file,
                       SaveMode mode) {
    const crypto::SecretString text = crypto::SecretString::adopt(write_keyring_text(file));
    if (io::has_nul(base_dir)) throw keyring_error(messages::FAILED_TO_CREATE_FILE, io::NUL_IN_PATH);
    const std::filesystem::path target = keyring_file_path(base_dir, name);

    std::string pattern = (base_dir / (temporary_file_prefix(name) + std::string(TEMPORARY_SUFFIX))).string();
    // Created with mode 0600: the blobs are password-protected, the mnemonic is not. Close-on-exec, so that a
    // process started meanwhile does not inherit it.
    const int raw_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (raw_fd < 0) throw keyring_error(messages::FAILED_TO_CREATE_FILE, io::os_error_text(errno));
    FileDescriptor fd(raw_fd);
    TemporaryFile temporary(pattern);

    int failure = write_all(fd.get(), text.view());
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
