// A deployment's program bytes: which loader receives which file, when a component is wrapped into a table, and
// that the bytes are loaded once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/program/program_data.hpp"
#include "program_test_support.hpp"

namespace {

using velmo::crypto::Bytes;
using velmo::program::FileProgramDataSource;
using velmo::program::LoaderType;
using velmo::program::ProgramDataCache;
using velmo::program::test::error_of;
using velmo::program::test::from_hex;
using velmo::program::test::ScratchDir;
using velmo::program::test::write_bytes;

constexpr std::string_view COMPONENT = "0061736d0d000100" "76656c6d6f20636f6d706f6e656e74";  // + "velmo component"
// BLAKE3 of COMPONENT, computed with the PyPI `blake3` package.
constexpr std::string_view COMPONENT_BLAKE3 = "25198dcb2fe9a20e192bd8f579648059a335991718b470ea3d91ba6d33cca561";
constexpr std::string_view ANY_HASH = "0000000000000000000000000000000000000000000000000000000000000000";

/// Gives fixed bytes and counts how often it is asked.
class CountingSource {
public:
    CountingSource(Bytes bytes, int& loads) : m_bytes(std::move(bytes)), m_loads(&loads) {}
    Bytes load_program_data() const {
        ++*m_loads;
        return m_bytes;
    }

private:
    Bytes m_bytes;
    int* m_loads;
};

TEST(ProgramDataTest, LoaderRule) {
    const Bytes pvm = from_hex({"50564d00", "0102"});
    const Bytes component = from_hex({COMPONENT});
    const Bytes wrapped = from_hex({"01000000", "2c000000", "17000000", COMPONENT_BLAKE3, COMPONENT});
    const Bytes core_module = from_hex({"0061736d", "01000000", "00"});
    const Bytes wasm_magic_alone = from_hex({"0061736d"});
    const Bytes table = from_hex({"01000000", "2c000000", "08000000", ANY_HASH, "0061736d0d000100"});
    struct Case {
        std::string_view name;
        Bytes file;
        LoaderType chosen;
        Bytes sent;
        LoaderType receiver;
    };
    const Case cases[] = {
        {"pvm-riscv", pvm, LoaderType::RiscV, pvm, LoaderType::RiscV},
        {"pvm-rexwasm-forced-to-riscv", pvm, LoaderType::RexWasmV1, pvm, LoaderType::RiscV},
        {"component-riscv-unwrapped", component, LoaderType::RiscV, component, LoaderType::RiscV},
        {"component-rexwasm-wrapped", component, LoaderType::RexWasmV1, wrapped, LoaderType::RexWasmV1},
        {"core-module-rexwasm", core_module, LoaderType::RexWasmV1, core_module, LoaderType::RexWasmV1},
        // Wrapping needs the whole 8-byte header.
        {"wasm-magic-alone-rexwasm", wasm_magic_alone, LoaderType::RexWasmV1, wasm_magic_alone, LoaderType::RexWasmV1},
        {"table-riscv", table, LoaderType::RiscV, table, LoaderType::RiscV},
        {"table-rexwasm-not-rewrapped", table, LoaderType::RexWasmV1, table, LoaderType::RexWasmV1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int loads = 0;
        ProgramDataCache cache(CountingSource(c.file, loads));
        LoaderType loader = c.chosen;
        EXPECT_EQ(cache.load_program_data(loader), c.sent);
        EXPECT_EQ(loader, c.receiver);
    }
}

TEST(ProgramDataTest, LoadsOnceAndKeepsTheFirstResult) {
    int loads = 0;
    ProgramDataCache cache(CountingSource(from_hex({"50564d00"}), loads));
    EXPECT_FALSE(cache.program_data().has_value());
    LoaderType loader = LoaderType::RexWasmV1;
    const Bytes& first = cache.load_program_data(loader);
    EXPECT_EQ(loader, LoaderType::RiscV);

    // A loader chosen after the load is neither reset nor applied to the kept bytes.
    loader = LoaderType::RexWasmV1;
    const Bytes& second = cache.load_program_data(loader);
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(loader, LoaderType::RexWasmV1);
    EXPECT_EQ(loads, 1);
}

TEST(ProgramDataTest, ReadsTheFileAtTheFirstLoadOnly) {
    const ScratchDir dir;
    const std::filesystem::path path = dir.path() / "program.wasm";
    ProgramDataCache cache{FileProgramDataSource(path)};
    LoaderType loader = LoaderType::RexWasmV1;

    // Made before the file exists; a failed load keeps nothing and changes nothing, so the next one reads again.
    EXPECT_EQ(error_of([&] { (void)cache.load_program_data(loader); }),
              "InvalidInput: Failed to read program file '" + path.string() +
                  "': No such file or directory (os error 2)");
    EXPECT_FALSE(cache.program_data().has_value());
    EXPECT_EQ(loader, LoaderType::RexWasmV1);

    write_bytes(path, from_hex({COMPONENT}));
    const Bytes wrapped = from_hex({"01000000", "2c000000", "17000000", COMPONENT_BLAKE3, COMPONENT});
    EXPECT_EQ(cache.load_program_data(loader), wrapped);

    // Replacing the file after the load changes nothing.
    write_bytes(path, from_hex({"50564d00"}));
    EXPECT_EQ(cache.load_program_data(loader), wrapped);
    EXPECT_EQ(loader, LoaderType::RexWasmV1);
}

}  // namespace
