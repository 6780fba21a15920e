// Program files: which byte prefixes are programs, and how a file that cannot be read is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>

#include "core/program/source.hpp"
#include "program_test_support.hpp"

namespace {

using velmo::crypto::Bytes;
using velmo::program::FileProgramDataSource;
using velmo::program::test::error_of;
using velmo::program::test::from_hex;
using velmo::program::test::ScratchDir;
using velmo::program::test::write_bytes;

// The verdict load_verdict gives when the source hands back exactly the bytes that were written,
// so every case expecting it also checks that nothing was rewritten.
constexpr std::string_view ACCEPTED = "accepted";
// Fills the 32-byte hash field of each table entry in the cases; no verdict here depends on its
// value.
constexpr std::string_view ANY_HASH = "0000000000000000000000000000000000000000000000000000000000000000";
// Each refused case appends the file's first four bytes in lowercase hex and a closing
// parenthesis, as in "7f454c46)".
constexpr std::string_view INVALID_FORMAT =
    "InvalidInput: Invalid program format: expected PVM or WASM program (got magic bytes: ";

/// "accepted" when the source returns the file unchanged, else the failure's kind and text.
std::string load_verdict(const std::filesystem::path& path, const Bytes& content) {
    Bytes loaded;
    // error_of gives "<no error>" when the action throws nothing, else the failure's kind and
    // text, which becomes the verdict unchanged.
    const std::string failure = error_of([&] { loaded = FileProgramDataSource(path).load_program_data(); });
    if (failure != "<no error>") return failure;
    // A successful load that returns other bytes gets its own verdict, which never matches an
    // expected failure text.
    return loaded == content ? std::string(ACCEPTED) : "changed bytes";
}

// In table-last-entry-past-end the second offset is 0x5d = 93 in a file of 4 + 80 + 16 = 100
// bytes, so its 8-byte header would end at 101; in table-offset-near-u32-max, 0xfffffffc + 8 would
// wrap to 4 in 32-bit arithmetic.
TEST(ProgramFormatTest, AcceptsProgramsAndRefusesTheRest) {
    struct Case {
        std::string_view name;
        Bytes content;
        std::string expected;
    };
    // In the table cases the first four bytes count the entries, little-endian, and each entry
    // holds an offset, a length and a 32-byte hash. One entry's table therefore ends at 4 + 40 =
    // 44 (0x2c), where its offset points, and a two-entry table ends at 84 (0x54). Files under
    // four bytes are too small, while a bare four-byte magic is accepted.
    const Case cases[] = {
        {"wasm-magic-alone", from_hex({"0061736d"}), std::string(ACCEPTED)},
        {"wasm-core-module", from_hex({"0061736d", "01000000", "000103"}), std::string(ACCEPTED)},
        {"wasm-component", from_hex({"0061736d", "0d000100", "0a0b0c"}), std::string(ACCEPTED)},
        {"pvm-magic-alone", from_hex({"50564d00"}), std::string(ACCEPTED)},
        {"pvm-program", from_hex({"50564d00", "0200ffff"}), std::string(ACCEPTED)},
        {"table-of-one-component",
         from_hex({"01000000", "2c000000", "0b000000", ANY_HASH, "0061736d0d000100", "aabbcc"}), std::string(ACCEPTED)},
        // The entry's length and hash are not examined, nor the bytes after the header.
        {"table-with-wrong-length-and-hash",
         from_hex({"01000000", "2c000000", "ffffffff", ANY_HASH, "0061736d0d000100"}), std::string(ACCEPTED)},
        {"table-of-two-components",
         from_hex({"02000000", "54000000", "08000000", ANY_HASH, "5c000000", "08000000", ANY_HASH, "0061736d0d000100",
                   "0061736d0d000100"}),
         std::string(ACCEPTED)},
        {"empty", {}, "InvalidInput: Program file is empty"},
        {"one-byte", from_hex({"50"}), "InvalidInput: Program file too small to be valid"},
        {"pvm-without-zero", from_hex({"50564d"}), "InvalidInput: Program file too small to be valid"},
        {"elf", from_hex({"7f454c46", "02010100"}), std::string(INVALID_FORMAT) + "7f454c46)"},
        {"pvm-wrong-fourth-byte", from_hex({"50564d01"}), std::string(INVALID_FORMAT) + "50564d01)"},
        {"table-of-none", from_hex({"00000000", "0061736d0d000100"}), std::string(INVALID_FORMAT) + "00000000)"},
        {"table-shorter-than-its-entries", from_hex({"01000000", "04000000", "08000000", "0061736d0d000100"}),
         std::string(INVALID_FORMAT) + "01000000)"},
        // Every entry before the last one is valid; the last one's header would end one byte past the file.
        {"table-last-entry-past-end",
         from_hex({"02000000", "54000000", "08000000", ANY_HASH, "5d000000", "08000000", ANY_HASH, "0061736d0d000100",
                   "0061736d0d000100"}),
         std::string(INVALID_FORMAT) + "02000000)"},
        {"table-entry-at-core-module", from_hex({"01000000", "2c000000", "08000000", ANY_HASH, "0061736d01000000"}),
         std::string(INVALID_FORMAT) + "01000000)"},
        // An offset near 2^32 must not wrap to a small one when the header's end is computed.
        {"table-offset-near-u32-max", from_hex({"01000000", "fcffffff", "08000000", ANY_HASH, "0061736d0d000100"}),
         std::string(INVALID_FORMAT) + "01000000)"},
    };
    // One folder holds every case's file, each named after its case, so each case reads its own
    // file.
    const ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir.path() / c.name;
        write_bytes(path, c.content);
        EXPECT_EQ(load_verdict(path, c.content), c.expected);
    }
}

TEST(ProgramFileTest, RefusesWhatCannotBeRead) {
    const ScratchDir dir;
    const std::filesystem::path folder = dir.path() / "folder.wasm";
    // A real directory, refused with the system's own error text and number.
    std::filesystem::create_directory(folder);
    const std::string prefix = "InvalidInput: Failed to read program file '";
    struct Case {
        std::string_view name;
        std::filesystem::path path;
        std::string expected;
    };
    // /dev/zero exists but is not a regular file, so it is refused rather than read without end.
    // The NUL path is built with an explicit length of 8, since a C string would end at the NUL
    // byte.
    const Case cases[] = {
        {"missing", dir.path() / "missing.pvm",
         prefix + (dir.path() / "missing.pvm").string() + "': No such file or directory (os error 2)"},
        {"directory", folder, prefix + folder.string() + "': Is a directory (os error 21)"},
        {"device", "/dev/zero", prefix + "/dev/zero': Not a regular file"},
        {"nul-in-path", std::string("a\0b.wasm", 8),
         prefix + std::string("a\0b.wasm", 8) + "': file name contained an unexpected NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of([&] { (void)FileProgramDataSource(c.path).load_program_data(); }), c.expected);
    }
}

TEST(ProgramFileTest, RefusesAFifoWithoutWaitingForAWriter) {
    const ScratchDir dir;
    const std::filesystem::path fifo = dir.path() / "program.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The load runs on its own thread, so an open that blocks waiting for a FIFO writer cannot
    // hang the test; it gets ten seconds.
    auto verdict = std::async(std::launch::async, [&] {
        return error_of([&] { (void)FileProgramDataSource(fifo).load_program_data(); });
    });
    if (verdict.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let a blocked reader go (a writer that opens and closes gives it the end), then fail.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        ADD_FAILURE() << "reading a FIFO blocked";
    }
    // get waits for the thread even after a failure above, so a released reader must still finish,
    // and its text is compared too.
    EXPECT_EQ(verdict.get(), "InvalidInput: Failed to read program file '" + fifo.string() + "': Not a regular file");
}

TEST(ProgramFileTest, RefusesFilesOfFourGibibytesBeforeReading) {
    const ScratchDir dir;
    const std::filesystem::path path = dir.path() / "huge.pvm";
    // The file starts with the PVM magic, so only its size can refuse it.
    write_bytes(path, from_hex({"50564d00"}));
    // Sparse: no disk space and, since the size is checked on the open file, no memory either.
    std::filesystem::resize_file(path, std::uint64_t{1} << 32);
    // 1 << 32 is 4294967296 bytes, one more than the largest u32 and so the smallest size refused.
    EXPECT_EQ(error_of([&] { (void)FileProgramDataSource(path).load_program_data(); }),
              "InvalidInput: Failed to read program file '" + path.string() +
                  "': Program too large: 4294967296 bytes (maximum 4294967295)");
}

TEST(ProgramFileTest, ShowsUndecodablePathBytesButOpensThePathItself) {
    const ScratchDir dir;
    // Byte 0xff cannot start a UTF-8 character, so the shown path has U+FFFD (EF BF BD) in its
    // place, while the load still opens the raw name and finds the file.
    const std::filesystem::path named = dir.path() / "program-\xff.pvm";
    const Bytes pvm = from_hex({"50564d00", "01"});
    write_bytes(named, pvm);
    const FileProgramDataSource source(named);
    EXPECT_EQ(source.path(), dir.path().string() + "/program-\xEF\xBF\xBD.pvm");
    EXPECT_EQ(source.load_program_data(), pvm);

    // 0xc3 starts a two-byte UTF-8 character with nothing after it, so the error text shows the
    // same replacement.
    const std::filesystem::path missing = dir.path() / "gone-\xc3.pvm";
    EXPECT_EQ(error_of([&] { (void)FileProgramDataSource(missing).load_program_data(); }),
              "InvalidInput: Failed to read program file '" + dir.path().string() +
                  "/gone-\xEF\xBF\xBD.pvm': No such file or directory (os error 2)");
}

}  // namespace
