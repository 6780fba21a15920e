/*
 * Implements the layer side of configuration: choosing a file format from a path's extension,
 * looking up dotted keys in a layer, and the two builders that produce a ConfigLayer.
 * FileLayer::build first checks that the path exists, then reads the file as UTF-8 within
 * CONFIG_FILE_MAX_BYTES. It takes the format from with_format or else from the extension, parses
 * the text, and requires a map root with bounded nesting. A missing optional file yields an empty
 * layer that keeps its source and priority. Every failure is a ConfigError whose message is a
 * filled template and whose cause holds the underlying text.
 */
#include "core/config/layers.hpp"

#include "core/config/config_error.hpp"
#include "core/config/document_readers.hpp"
#include "core/config/messages.hpp"
#include "core/io/text_file.hpp"
#include "core/json/messages.hpp"
#include "core/panic.hpp"
#include "core/text/fill.hpp"
#include "core/text/utf8.hpp"

namespace velmo::config {

namespace {

constexpr char KEY_SEPARATOR = '.';

// Folds only A–Z, so "TOML" matches but bytes outside ASCII, including UTF-8 sequences, are left
// as they are.
std::string ascii_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The whole file as text; throws the read message with the I/O or UTF-8 failure as cause.
std::string read_text_file(const std::filesystem::path& path, const std::string& path_text) {
    try {
        return io::read_utf8_file(path, CONFIG_FILE_MAX_BYTES);
    } catch (const io::FileReadError& failure) {
        throw ConfigError::with_cause(text::fill(messages::READ_FILE_FAILED, {path_text}), failure.what());
    }
}

struct FormatTexts {
    std::string_view parse_failed;
    std::string_view root_not_map;
};

// Each format's pair of message templates: the parse failure, which is filled with the path, and
// the root-kind failure, which is used as is.
FormatTexts texts_of(FileFormat format) {
    switch (format) {
        case FileFormat::Toml:
            return {messages::PARSE_TOML_FAILED, messages::TOML_ROOT_NOT_TABLE};
        case FileFormat::Json:
            return {messages::PARSE_JSON_FAILED, messages::JSON_ROOT_NOT_OBJECT};
        case FileFormat::Yaml:
            return {messages::PARSE_YAML_FAILED, messages::YAML_ROOT_NOT_MAPPING};
    }
    throw Panic("unknown configuration file format");
}

ConfigValue read_document(FileFormat format, std::string_view text, const std::string& path_text) {
    switch (format) {
        case FileFormat::Toml:
            return read_toml_document(text, path_text);
        case FileFormat::Json:
            return read_json_document(text, path_text);
        case FileFormat::Yaml:
            return read_yaml_document(text, path_text);
    }
    throw Panic("unknown configuration file format");
}

}  // namespace

std::optional<FileFormat> file_format_from_extension(const std::filesystem::path& path) {
    // path::extension() already treats a leading dot (".toml") as part of the stem, not an extension.
    const std::string extension = path.extension().string();
    // Example: "settings." has the extension "." (size 1) and "settings" has an empty one; neither
    // names a format.
    if (extension.size() <= 1) {
        return std::nullopt;
    }
    const std::string body = extension.substr(1);
    // Text that is not UTF-8 is refused before lowering, so it can never match by accident.
    if (!text::is_utf8(body)) {
        return std::nullopt;
    }
    const std::string lower = ascii_lower(body);
    if (lower == "toml") {
        return FileFormat::Toml;
    }
    if (lower == "json") {
        return FileFormat::Json;
    }
    if (lower == "yaml" || lower == "yml") {
        return FileFormat::Yaml;
    }
    return std::nullopt;
}

// Looks up the whole key first, which finds a literal dotted key such as "a.b" stored flat by an
// InMemoryLayer, and then walks the split path. Example: "a.b.c" over {a: {b: {c: 1}}} finds a,
// then b, then c, and returns 1. A mix, such as a literal "a.b" key holding {c}, is not found.
const ConfigValue* ConfigLayer::get_value(std::string_view key) const {
    if (const ConfigValue* whole = values.find(key)) {
        return whole;
    }
    const auto first_dot = key.find(KEY_SEPARATOR);
    if (first_dot == std::string_view::npos) {
        return nullptr;
    }
    const ConfigValue* current = values.find(key.substr(0, first_dot));
    std::string_view rest = key.substr(first_dot + 1);
    while (current != nullptr) {
        if (!current->is_map()) {
            return nullptr;
        }
        const auto dot = rest.find(KEY_SEPARATOR);
        // On the last segment dot is npos, and substr(0, npos) takes the whole rest.
        current = current->as_map().find(rest.substr(0, dot));
        if (dot == std::string_view::npos) {
            return current;
        }
        rest = rest.substr(dot + 1);
    }
    return nullptr;
}

InMemoryLayer& InMemoryLayer::with_config_values(const ConfigMap& entries) {
    for (const auto& [key, value] : entries) {
        // Keys are stored as given, dotted or not; a key that is already present gets the new
        // value in place.
        m_values.insert(key, value);
    }
    return *this;
}

InMemoryLayer& InMemoryLayer::with_priority(std::int32_t priority) {
    m_priority = priority;
    return *this;
}

ConfigLayer InMemoryLayer::into_layer() && {
    return ConfigLayer{std::move(m_source), std::move(m_values), m_priority};
}

FileLayer::FileLayer(std::filesystem::path path)
    : m_source(LayerSource::user_file(path)), m_path(std::move(path)) {}

FileLayer& FileLayer::with_source(LayerSource source) {
    // Only the three file kinds get this layer's path embedded; every other kind of source is kept
    // unchanged.
    m_source = embed_path_in_source(m_path, std::move(source));
    return *this;
}

FileLayer& FileLayer::with_priority(std::int32_t priority) {
    m_priority = priority;
    return *this;
}

FileLayer& FileLayer::with_required(bool required) {
    m_required = required;
    return *this;
}

FileLayer& FileLayer::with_format(FileFormat format) {
    m_format = format;
    return *this;
}

LayerSource FileLayer::embed_path_in_source(const std::filesystem::path& path, LayerSource source) {
    switch (source.kind) {
        case LayerSourceKind::UserFile:
        case LayerSourceKind::ProjectFile:
        case LayerSourceKind::SystemFile:
            source.path = path;
            break;
        default:
            break;
    }
    return source;
}

ConfigLayer FileLayer::build() && {
    const std::string path_text = m_path.string();
    LayerSource source = embed_path_in_source(m_path, std::move(m_source));

    // A path exists when its metadata can be read (following links).
    std::error_code status_error;
    // The error_code overload does not throw, so an unreadable status, for example a permission
    // error on a parent directory, is treated as a missing file.
    const auto file_status = std::filesystem::status(m_path, status_error);
    if (status_error || !std::filesystem::exists(file_status)) {
        if (m_required) {
            throw ConfigError(text::fill(messages::REQUIRED_FILE_MISSING, {path_text}));
        }
        return ConfigLayer{std::move(source), {}, m_priority};
    }

    // The file is read before the format is chosen, so an unreadable file with an unknown
    // extension reports the read failure.
    const std::string text = read_text_file(m_path, path_text);
    const std::optional<FileFormat> format = m_format ? m_format : file_format_from_extension(m_path);
    if (!format) {
        throw ConfigError(text::fill(messages::UNKNOWN_FORMAT, {path_text}));
    }
    const FormatTexts texts = texts_of(*format);
    ConfigValue root = read_document(*format, text, path_text);
    if (!root.is_map()) {
        // The root-kind message is used without a path.
        throw ConfigError(std::string(texts.root_not_map));
    }
    // This covers JSON and YAML after parsing; TOML text was also checked before its recursive
    // parser ran. Dotted keys count one level per segment.
    if (!nesting_within_limit(root)) {
        throw ConfigError::with_cause(text::fill(texts.parse_failed, {path_text}),
                                      std::string(json::messages::RECURSION_LIMIT));
    }
    return ConfigLayer{std::move(source), std::move(root.as_map()), m_priority};
}

}  // namespace velmo::config
