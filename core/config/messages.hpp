#pragma once
// Every fixed text of the configuration in one place. `{}` marks where a detail goes.
#include <string_view>

namespace velmo::config::messages {

// Reading a file layer; `{}` is the file's path.
inline constexpr std::string_view REQUIRED_FILE_MISSING = "Required config file does not exist: {}";
inline constexpr std::string_view READ_FILE_FAILED = "Failed to read config file: {}";
inline constexpr std::string_view UNKNOWN_FORMAT = "Could not determine file format for: {}";
inline constexpr std::string_view PARSE_TOML_FAILED = "Failed to parse TOML config file: {}";
inline constexpr std::string_view PARSE_JSON_FAILED = "Failed to parse JSON config file: {}";
inline constexpr std::string_view PARSE_YAML_FAILED = "Failed to parse YAML config file: {}";
inline constexpr std::string_view TOML_ROOT_NOT_TABLE = "TOML root must be a table/object";
inline constexpr std::string_view JSON_ROOT_NOT_OBJECT = "JSON root must be an object";
inline constexpr std::string_view YAML_ROOT_NOT_MAPPING = "YAML root must be an object/mapping";

// Causes given by our own readers where the platform facility has no text of its own.
inline constexpr std::string_view YAML_SEVERAL_DOCUMENTS =
    "deserializing from YAML containing more than one document is not supported";
inline constexpr std::string_view YAML_REPETITION_LIMIT = "repetition limit exceeded";
inline constexpr std::string_view YAML_NUL_CHARACTER = "NUL is not a YAML character";
inline constexpr std::string_view YAML_DUPLICATE_KEY = "duplicate entry with key \"{}\"";

// The kit's configuration.
inline constexpr std::string_view NO_CONFIG_DIR = "Cannot determine config directory";
inline constexpr std::string_view NO_HOME_DIR = "Cannot determine home directory";
inline constexpr std::string_view EMBEDDED_DEFAULTS_PARSE_FAILED = "Failed to parse embedded CDK defaults: {}";
inline constexpr std::string_view EMBEDDED_DEFAULTS_NOT_TABLE = "CDK defaults must be a TOML table";
inline constexpr std::string_view SCHEMA_READ_FAILED = "Failed to deserialize configuration to schema type: {}";
inline constexpr std::string_view CDK_SECTION_MISSING = "CDK configuration section is missing";
inline constexpr std::string_view NO_RPC_URL = "No RPC URL configured for network: {}";

}  // namespace velmo::config::messages
