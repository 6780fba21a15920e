/*
 * Tests the file-backed layer: how FileLayer picks a format, fills its LayerSource, reads TOML,
 * JSON and YAML into a ConfigLayer, and which inputs it refuses with a ConfigError. The fixture
 * writes each file under a TempHome root, builds a FileLayer on that path and compares the layer's
 * values as dumped JSON. Errors are checked by their outer message, which names the file's path,
 * and by chain(), whose later entries hold the reader's cause. Setters such as with_format,
 * with_required and with_priority are chained before build(), which is called on an rvalue.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/config/config_error.hpp"
#include "core/config/layers.hpp"
#include "temp_home.hpp"

namespace velmo::config {
namespace {

using testing::TempHome;

TEST(FileFormat, DetectedFromTheExtension) {
    struct Case {
        const char* name;
        const char* path;
        std::optional<FileFormat> expected;
    };
    // The format comes from the text after the last dot, compared without regard to case. A name
    // with no dot, one that is only a leading dot, or one ending in a dot gives no format.
    const Case cases[] = {
        {"toml", "/x/config.toml", FileFormat::Toml},
        {"mixed-case-toml", "settings.Toml", FileFormat::Toml},
        {"json", "a.JSON", FileFormat::Json},
        {"yaml", "a.yaml", FileFormat::Yaml},
        {"upper-yml", "settings.YML", FileFormat::Yaml},
        {"last-dot-counts", "a.json.toml", FileFormat::Toml},
        {"no-dot", "settings", std::nullopt},
        {"only-leading-dot", ".toml", std::nullopt},
        {"trailing-dot", "a.", std::nullopt},
        {"other", "a.ini", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(file_format_from_extension(c.path), c.expected);
    }
}

TEST(LayerSource, PathRuleReplacesOnlyFileKinds) {
    const std::filesystem::path own = "/own/config.toml";
    struct Case {
        const char* name;
        LayerSource input;
        LayerSource expected;
    };
    // Each of the three file kinds gets the layer's own path, whatever path it held before. A
    // Custom source keeps its text and no path, and a default source stays as it was.
    const Case cases[] = {
        {"user-file", {LayerSourceKind::UserFile, "/other", {}}, {LayerSourceKind::UserFile, own, {}}},
        {"project-file", {LayerSourceKind::ProjectFile, {}, {}}, {LayerSourceKind::ProjectFile, own, {}}},
        {"system-file", {LayerSourceKind::SystemFile, "/x", {}}, {LayerSourceKind::SystemFile, own, {}}},
        {"custom-keeps-text", {LayerSourceKind::Custom, {}, "label"}, {LayerSourceKind::Custom, {}, "label"}},
        {"defaults-unchanged", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileLayer::embed_path_in_source(own, c.input), c.expected);
    }
}

// Each test gets a fresh TempHome, and every written file lives under its root.
class FileLayerTest : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& name, std::string_view text) const {
        const auto path = m_home.root() / name;
        TempHome::write(path, text);
        return path;
    }

    // Takes the layer by value and moves its values into a map value, so the dump shows the
    // entries in the layer's own order.
    static std::string values_of(ConfigLayer layer) {
        return ConfigValue::to_json_value(ConfigValue::map(std::move(layer.values))).dump();
    }

    TempHome m_home;
};

TEST_F(FileLayerTest, ReadsEachFormat) {
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        const char* expected;
    };
    // JSON keeps document order, and a repeated key keeps its first position with its last value.
    // A u64 above the int64 range comes out as a float. YAML scalars are typed: the quoted '12'
    // stays text, 0x10 reads as 16, ~ is null, .inf is read as null rather than as a float
    // infinity (which would be written as 0), and scalar keys such as 1 and true become string
    // keys.
    const Case cases[] = {
        {"toml", "a.toml", "b = 1\n[s]\nx = \"y\"\n", R"({"b":1,"s":{"x":"y"}})"},
        {"toml-empty", "empty.toml", "", "{}"},
        {"json-document-order", "a.json", R"({"z": 18446744073709551615, "a": -5})",
         R"({"z":1.8446744073709552e+19,"a":-5})"},
        {"json-repeated-key", "r.json", R"({"a": 1, "b": 2, "a": 3})", R"({"a":3,"b":2})"},
        {"yaml-typed-scalars", "a.yaml",
         "s: text\nq: '12'\ni: 12\nneg: -3\nf: 2.5\nb: true\nn: ~\nhex: 0x10\ninf: .inf\nlist: [1, two]\n",
         R"({"s":"text","q":"12","i":12,"neg":-3,"f":2.5,"b":true,"n":null,"hex":16,"inf":null,"list":[1,"two"]})"},
        {"yaml-nested", "n.yml", "cdk:\n  rpc_urls:\n    devnet: http://d\n",
         R"({"cdk":{"rpc_urls":{"devnet":"http://d"}}})"},
        {"yaml-scalar-keys", "k.yaml", "1: one\ntrue: yes\n", R"({"1":"one","true":"yes"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(values_of(FileLayer(write(c.file, c.text)).build()), c.expected);
    }
}

// A file with no extension can only be read once a format is set. Without it, the same name fails
// with "Could not determine file format", as the unknown-format case below shows.
TEST_F(FileLayerTest, FormatSetOverridesTheExtension) {
    FileLayer file(write("settings", R"({"a": 1})"));
    file.with_format(FileFormat::Json);
    EXPECT_EQ(values_of(std::move(file).build()), R"({"a":1})");
}

// A missing file with with_required(false) builds an empty layer that still carries the priority
// and a UserFile source holding the path, and nothing is created on disk. A plain FileLayer on the
// same path throws, so required is the default.
TEST_F(FileLayerTest, MissingFileIsEmptyUnlessRequired) {
    const auto path = m_home.root() / "absent.toml";
    FileLayer optional(path);
    optional.with_required(false).with_priority(3);
    const ConfigLayer layer = std::move(optional).build();
    EXPECT_TRUE(layer.values.empty());
    EXPECT_EQ(layer.priority, 3);
    EXPECT_EQ(layer.source, (LayerSource{LayerSourceKind::UserFile, path, {}}));
    EXPECT_FALSE(std::filesystem::exists(path));

    try {
        (void)FileLayer(path).build();
        FAIL() << "expected an error";
    } catch (const ConfigError& error) {
        EXPECT_STREQ(error.what(), ("Required config file does not exist: " + path.string()).c_str());
    }
}

// Parse failures keep the reader's error as a cause. Wrong root types, non-string keys and an
// unknown format are raised with no cause. Nesting 200 levels deep is refused, and so are two YAML
// documents in one file and a repeated YAML key, unlike JSON's repeated key above.
TEST_F(FileLayerTest, RefusesMalformedFiles) {
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        const char* message;  // "{}" stands for the file's path
        bool has_cause;
    };
    const std::string deep_json = std::string(200, '[') + std::string(200, ']');
    const std::string deep_yaml = std::string(200, '[') + std::string(200, ']');
    const std::string very_deep_json = std::string(20000, '[') + std::string(20000, ']');
    std::string very_deep_key = "a";
    // Builds a dotted key of 20000 parts: "a" followed by 19999 ".a" segments.
    for (int i = 1; i < 20000; ++i) very_deep_key += ".a";
    const Case cases[] = {
        {"toml-syntax", "bad.toml", "a = \n", "Failed to parse TOML config file: {}", true},
        {"json-empty", "empty.json", "", "Failed to parse JSON config file: {}", true},
        {"json-trailing-text", "t.json", "{} {}", "Failed to parse JSON config file: {}", true},
        {"json-too-deep", "deep.json", "{\"a\":" + deep_json + "}", "Failed to parse JSON config file: {}", true},
        {"json-root-array", "arr.json", "[1]", "JSON root must be an object", false},
        {"yaml-syntax", "bad.yaml", "a: [1, 2\n", "Failed to parse YAML config file: {}", true},
        {"yaml-two-documents", "two.yaml", "a: 1\n---\nb: 2\n", "Failed to parse YAML config file: {}", true},
        {"yaml-duplicate-key", "dup.yaml", "a: 1\na: 2\n", "Failed to parse YAML config file: {}", true},
        {"yaml-too-deep", "deep.yaml", "a: " + deep_yaml + "\n", "Failed to parse YAML config file: {}", true},
        {"yaml-root-scalar", "s.yaml", "just text\n", "YAML root must be an object/mapping", false},
        {"yaml-empty", "e.yaml", "", "YAML root must be an object/mapping", false},
        {"yaml-null-key", "nk.yaml", "~: 1\n", "key must be a string", false},
        {"yaml-sequence-key", "sk.yaml", "? [1, 2]\n: 1\n", "key must be a string", false},
        {"dotted-keys-too-deep", "dots.toml", "\"" + std::string(200, '.') + "\" = 1\n",
         "Failed to parse TOML config file: {}", true},
        // Deep enough to overflow the stack of any recursive step.
        {"toml-20000-key-parts", "parts.toml", very_deep_key + " = 1\n", "Failed to parse TOML config file: {}", true},
        {"toml-20000-header-parts", "header.toml", "[" + very_deep_key + "]\n", "Failed to parse TOML config file: {}",
         true},
        {"json-20000-deep", "deep2.json", "{\"a\":" + very_deep_json + "}", "Failed to parse JSON config file: {}",
         true},
        {"yaml-20000-deep", "deep2.yaml", "a: " + very_deep_json + "\n", "Failed to parse YAML config file: {}", true},
        {"invalid-utf8", "bin.toml", "a = \"\xff\"\n", "Failed to read config file: {}", true},
        {"unknown-format", "settings", "a = 1\n", "Could not determine file format for: {}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = write(c.file, c.text);
        std::string expected = c.message;
        // Only the first "{}" is replaced, by the written path, to give the exact message
        // expected.
        if (const auto at = expected.find("{}"); at != std::string::npos) {
            expected.replace(at, 2, path.string());
        }
        try {
            (void)FileLayer(path).build();
            ADD_FAILURE() << "expected an error";
        } catch (const ConfigError& error) {
            EXPECT_EQ(error.what(), expected);
            // Only whether a cause exists is checked here, not the cause's text.
            EXPECT_EQ(error.chain().size() > 1, c.has_cause);
        }
    }
}

// A FIFO and a device are refused as not regular files before any read, and so is a file one byte
// over CONFIG_FILE_MAX_BYTES. A file of exactly that size passes the size check, so the limit is
// inclusive.
TEST_F(FileLayerTest, OnlyRegularFilesWithinTheLimitAreRead) {
    const auto fifo = m_home.root() / "fifo.toml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto large = write("large.toml", "");
    std::filesystem::resize_file(large, CONFIG_FILE_MAX_BYTES + 1);
    const auto at_limit = write("at-limit.toml", "");
    std::filesystem::resize_file(at_limit, CONFIG_FILE_MAX_BYTES);  // zero bytes: not UTF-8 text, but read
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::string cause;
    };
    const Case cases[] = {
        {"fifo", fifo, "not a regular file"},  // nobody writes to it: a plain read would wait for ever
        {"device", "/dev/zero", "not a regular file"},
        {"over-the-limit", large, "file is larger than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)FileLayer(c.path).build();
            ADD_FAILURE() << "expected an error";
        } catch (const ConfigError& error) {
            // The whole chain is compared: the outer message with the path, then the single cause
            // text.
            EXPECT_EQ(error.chain(), (std::vector<std::string>{"Failed to read config file: " + c.path.string(),
                                                               c.cause}));
        }
    }
    try {
        (void)FileLayer(at_limit).build();
        ADD_FAILURE() << "expected an error";
    } catch (const ConfigError& error) {
        // message() is the outer text alone. A parse error here, rather than a read error, shows
        // the size check let the file through.
        EXPECT_EQ(error.message(), "Failed to parse TOML config file: " + at_limit.string());
    }
}

// A directory passes the existence check, so the failure comes from the read itself, with the
// operating system's text as the one cause.
TEST_F(FileLayerTest, UnreadableFileFailsWithThePath) {
    // A directory exists but cannot be read as text.
    const auto path = m_home.root() / "dir.toml";
    std::filesystem::create_directories(path);
    try {
        (void)FileLayer(path).build();
        FAIL() << "expected an error";
    } catch (const ConfigError& error) {
        EXPECT_EQ(error.message(), "Failed to read config file: " + path.string());
        ASSERT_EQ(error.chain().size(), 2U);
        EXPECT_EQ(error.chain()[1], "Is a directory (os error 21)");
    }
}

}  // namespace
}  // namespace velmo::config
