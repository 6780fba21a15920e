#pragma once
// Configuration layers: made in memory or read from a TOML, JSON or YAML file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/config/config_value.hpp"

namespace velmo::config {

enum class FileFormat : std::uint8_t { Toml, Json, Yaml };

/// The largest configuration file read: far above any real one (a few kilobytes), low enough that a file
/// named by mistake cannot exhaust memory.
inline constexpr std::uint64_t CONFIG_FILE_MAX_BYTES = std::uint64_t{16} << 20;

/// The format named by the path's extension (case-insensitive: toml, json, yaml, yml), if any.
[[nodiscard]] std::optional<FileFormat> file_format_from_extension(const std::filesystem::path& path);

/// Where a layer came from. Kinds 2 to 4 carry a file path, kind 7 a text, the others nothing.
enum class LayerSourceKind : std::uint8_t {
    Defaults = 0,     // values compiled into the program
    Environment = 1,  // environment variables
    UserFile = 2,     // the user's configuration file
    ProjectFile = 3,  // a file beside a project
    SystemFile = 4,   // a machine-wide file
    CommandLine = 5,  // command-line arguments
    Runtime = 6,      // values set while the program runs
    Custom = 7,       // anything else, described by a text
};

struct LayerSource {
    LayerSourceKind kind = LayerSourceKind::Defaults;
    std::filesystem::path path;  // kinds 2, 3 and 4
    std::string label;           // kind 7

    static LayerSource defaults() { return {}; }
    static LayerSource user_file(std::filesystem::path file) {
        return {LayerSourceKind::UserFile, std::move(file), {}};
    }

    friend bool operator==(const LayerSource&, const LayerSource&) = default;
};

/// One layer ready for resolution.
struct ConfigLayer {
    LayerSource source;
    ConfigMap values;  // the top-level entries, in reading order
    std::optional<std::int32_t> priority;

    /// The value under `key`: the whole key as a top-level key first, else the dotted path
    /// through nested maps (empty segments kept). Absent when any step is missing or not a map.
    [[nodiscard]] const ConfigValue* get_value(std::string_view key) const;
};

class InMemoryLayer {
public:
    explicit InMemoryLayer(LayerSource source) : m_source(std::move(source)) {}

    /// Adds the entries in their order; a present key takes the new value in its old place.
    InMemoryLayer& with_config_values(const ConfigMap& entries);
    InMemoryLayer& with_priority(std::int32_t priority);
    [[nodiscard]] ConfigLayer into_layer() &&;

private:
    LayerSource m_source;
    ConfigMap m_values;
    std::optional<std::int32_t> m_priority;
};

/// A layer still to be read from a file: source kind 2 with the path, required, no priority,
/// format from the extension.
class FileLayer {
public:
    explicit FileLayer(std::filesystem::path path);

    /// Replaces the source; a file-carrying kind takes this layer's path.
    FileLayer& with_source(LayerSource source);
    FileLayer& with_priority(std::int32_t priority);
    FileLayer& with_required(bool required);
    FileLayer& with_format(FileFormat format);

    /// Kinds 2 to 4 get `path` in place of theirs; the others are taken as they are.
    [[nodiscard]] static LayerSource embed_path_in_source(const std::filesystem::path& path, LayerSource source);

    /// Reads the file once. A missing file is an empty layer unless required. Only a regular file of at most
    /// CONFIG_FILE_MAX_BYTES is read. Throws ConfigError with the path in its message when the file cannot be
    /// read or parsed.
    [[nodiscard]] ConfigLayer build() &&;

private:
    LayerSource m_source;
    std::filesystem::path m_path;
    std::optional<std::int32_t> m_priority;
    bool m_required = true;
    std::optional<FileFormat> m_format;
};

}  // namespace velmo::config
