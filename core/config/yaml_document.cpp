// YAML documents reach the configuration as JSON values: the YAML scalars are typed by the
// YAML 1.2 core schema, then the JSON rule applies.
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <unordered_set>

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include "core/config/config_error.hpp"
#include "core/config/document_readers.hpp"
#include "core/config/messages.hpp"
#include "core/io/regular_file.hpp"
#include "core/json/messages.hpp"
#include "core/panic.hpp"
#include "core/text/fill.hpp"
#include "core/text/utf8.hpp"

namespace velmo::config {

namespace {

constexpr std::string_view NON_PLAIN_TAG = "!";
constexpr std::string_view STRING_TAG = "tag:yaml.org,2002:str";
constexpr char NEXT_LINE_BYTE = '\x85';
constexpr char NO_BREAK_SPACE_BYTE = '\xA0';

// A failure of reading (not of writing JSON); becomes the cause of the parse message.
struct YamlReadError {
    std::string text;
};

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> options) {
    for (auto option : options) {
        if (text == option) {
            return true;
        }
    }
    return false;
}

bool all_digits(std::string_view text, int base) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        const bool ok = base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                                   : (c >= '0' && c < static_cast<char>('0' + base));
        if (!ok) {
            return false;
        }
    }
    return true;
}

// A plain integer: decimal with an optional sign, or 0x / 0o with digits. Out of range
// (beyond both 64-bit ranges) it is read as a float, like any number the integer types cannot hold.
std::optional<nlohmann::ordered_json> plain_integer(std::string_view text) {
    int base = 10;
    std::string_view digits = text;
    bool negative = false;
    if (text.starts_with("0x")) {
        base = 16;
        digits = text.substr(2);
    } else if (text.starts_with("0o")) {
        base = 8;
        digits = text.substr(2);
    } else if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        digits = text.substr(1);
    }
    if (!all_digits(digits, base)) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error == std::errc::result_out_of_range || end != digits.data() + digits.size()) {
        double approx = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), approx);
        return nlohmann::ordered_json(negative ? -approx : approx);
    }
    if (!negative) {
        return nlohmann::ordered_json(magnitude);
    }
    constexpr auto MIN_MAGNITUDE = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    if (magnitude > MIN_MAGNITUDE) {
        return nlohmann::ordered_json(-static_cast<double>(magnitude));
    }
    if (magnitude == MIN_MAGNITUDE) {
        return nlohmann::ordered_json(std::numeric_limits<std::int64_t>::min());
    }
    return nlohmann::ordered_json(-static_cast<std::int64_t>(magnitude));
}

// A plain float: [-+]?(.d+|d+(.d*)?)([eE][-+]?d+)? or the YAML spellings of infinity and NaN.
std::optional<double> plain_float(std::string_view text) {
    if (is_one_of(text, {".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF"})) {
        return std::numeric_limits<double>::infinity();
    }
    if (is_one_of(text, {"-.inf", "-.Inf", "-.INF"})) {
        return -std::numeric_limits<double>::infinity();
    }
    if (is_one_of(text, {".nan", ".NaN", ".NAN"})) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::string_view body = text;
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
        body.remove_prefix(1);
    }
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])) != 0) {
        ++i;
        ++mantissa_digits;
    }
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])) != 0) {
            ++i;
            ++mantissa_digits;
        }
    }
    if (mantissa_digits == 0) {
        return std::nullopt;
    }
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '-' || body[i] == '+')) {
            ++i;
        }
        const std::size_t exponent_start = i;
        while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])) != 0) {
            ++i;
        }
        if (i == exponent_start) {
            return std::nullopt;
        }
    }
    if (i != body.size()) {
        return std::nullopt;
    }
    // from_chars takes no leading '+'.
    const std::string_view number = text.front() == '+' ? text.substr(1) : text;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        return number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    if (error != std::errc() || end != number.data() + number.size()) {
        return std::nullopt;
    }
    return value;
}

// The scalar's text in UTF-8. yaml-cpp writes the escapes \N (U+0085) and \_ (U+00A0) of a double-quoted scalar as
// the single bytes 0x85 and 0xA0, and every other escape in UTF-8; the rest of a scalar is whole characters of the
// document, which read_yaml_document has found to be UTF-8 without NUL (so yaml-cpp reads it as UTF-8, byte by
// byte). A byte that starts no UTF-8 sequence is therefore one of those two, and any other a fault of this reader.
std::string utf8_scalar(const std::string& scalar) {
    if (text::is_utf8(scalar)) {
        return scalar;
    }
    std::string mended;
    for (std::size_t i = 0; i < scalar.size();) {
        if (const std::size_t length = text::utf8_sequence_length(scalar, i); length > 0) {
            mended.append(scalar, i, length);
            i += length;
            continue;
        }
        if (scalar[i] != NEXT_LINE_BYTE && scalar[i] != NO_BREAK_SPACE_BYTE) {
            throw Panic("a YAML scalar holds a byte that is neither UTF-8 nor an escape's");
        }
        // In UTF-8, U+0080 to U+00BF are 0xC2 followed by the code point's own byte.
        mended += '\xC2';
        mended += scalar[i];
        ++i;
    }
    return mended;
}

// The typed value of a scalar. Quoted and block scalars, and those tagged !!str, are text.
nlohmann::ordered_json scalar_value(const YAML::Node& node) {
    std::string text = utf8_scalar(node.Scalar());
    if (node.Tag() == NON_PLAIN_TAG || node.Tag() == STRING_TAG) {
        return text;
    }
    if (is_one_of(text, {"", "~", "null", "Null", "NULL"})) {
        return nullptr;
    }
    if (is_one_of(text, {"true", "True", "TRUE"})) {
        return true;
    }
    if (is_one_of(text, {"false", "False", "FALSE"})) {
        return false;
    }
    if (auto integer = plain_integer(text)) {
        return *integer;
    }
    if (auto number = plain_float(text)) {
        // The JSON writer writes a non-finite float as null.
        if (!std::isfinite(*number)) {
            return nullptr;
        }
        return *number;
    }
    return text;
}

class YamlToJson {
public:
    nlohmann::ordered_json convert(const YAML::Node& node, std::size_t depth) {
        if (depth > MAX_CONFIG_NESTING_DEPTH) {
            throw YamlReadError{std::string(json::messages::RECURSION_LIMIT)};
        }
        if (++m_values > MAX_YAML_VALUES) {
            throw YamlReadError{std::string(messages::YAML_REPETITION_LIMIT)};
        }
        switch (node.Type()) {
            case YAML::NodeType::Undefined:
            case YAML::NodeType::Null:
                return nullptr;
            case YAML::NodeType::Scalar:
                return scalar_value(node);
            case YAML::NodeType::Sequence: {
                auto out = nlohmann::ordered_json::array();
                for (const auto& item : node) {
                    out.push_back(convert(item, depth + 1));
                }
                return out;
            }
            case YAML::NodeType::Map: {
                auto out = nlohmann::ordered_json::object();
                auto& members = out.get_ref<nlohmann::ordered_json::object_t&>();
                std::unordered_set<std::string> seen;
                for (const auto& entry : node) {
                    std::string key = key_text(entry.first);
                    if (!seen.insert(key).second) {
                        throw YamlReadError{text::fill(messages::YAML_DUPLICATE_KEY, {key})};
                    }
                    // Appended: the keys are known to be new, and the object's own insertion would search them all.
                    members.emplace_back(std::move(key), convert(entry.second, depth + 1));
                }
                return out;
            }
        }
        return nullptr;
    }

private:
    // A JSON object key: text as it is, numbers and booleans as their text; anything else is the
    // JSON writer's error.
    static std::string key_text(const YAML::Node& key) {
        if (key.Type() != YAML::NodeType::Scalar) {
            throw ConfigError(std::string(json::messages::KEY_MUST_BE_STRING));
        }
        const auto value = scalar_value(key);
        if (value.is_string()) {
            return value.get<std::string>();
        }
        if (value.is_null()) {
            throw ConfigError(std::string(json::messages::KEY_MUST_BE_STRING));
        }
        return value.dump();
    }

    std::size_t m_values = 0;
};

/// Ends the reading of a stream at the start of its second document; everything else it is told it lets pass.
class DocumentCounter final : public YAML::EventHandler {
public:
    struct SeveralDocuments {};

    void OnDocumentStart(const YAML::Mark&) override {
        if (++m_documents > 1) throw SeveralDocuments{};
    }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnMapEnd() override {}

private:
    std::size_t m_documents = 0;
};

// Whether the stream holds more than one document, found from the parser's events alone, before any document is
// built: yaml-cpp reads a "," after a flow collection at the top level ("{a},") as the start of endless empty
// documents, so reading a stream to its end could take all the memory there is.
bool holds_several_documents(const std::string& text) {
    std::istringstream stream(text);
    YAML::Parser parser(stream);
    DocumentCounter counter;
    try {
        while (parser.HandleNextDocument(counter)) {
        }
    } catch (const DocumentCounter::SeveralDocuments&) {
        return true;
    }
    return false;
}

}  // namespace

ConfigValue read_yaml_document(std::string_view text, const std::string& path_text) {
    const std::string message = text::fill(messages::PARSE_YAML_FAILED, {path_text});
    // YAML has no NUL character, and yaml-cpp misreads it: one among the first bytes makes it decode the whole text
    // as UTF-16 or UTF-32 (into texts that are no UTF-8); one further on it reads with the next character as an
    // escape (NUL and "n" become a line break).
    if (text.find('\0') != std::string_view::npos) {
        throw ConfigError::with_cause(message, std::string(messages::YAML_NUL_CHARACTER));
    }
    // yaml-cpp passes on whatever bytes it reads; in UTF-8 text a bare 0x85 or 0xA0 in a scalar can only be its \N
    // or \_ (see utf8_scalar).
    if (!text::is_utf8(text)) {
        throw ConfigError::with_cause(message, std::string(io::NOT_UTF8));
    }
    const std::string owned_text(text);
    YAML::Node document;  // no document at all reads as null
    try {
        if (holds_several_documents(owned_text)) {
            throw ConfigError::with_cause(message, std::string(messages::YAML_SEVERAL_DOCUMENTS));
        }
        document = YAML::Load(owned_text);
    } catch (const YAML::Exception& error) {
        throw ConfigError::with_cause(message, error.what());
    }
    nlohmann::ordered_json json;
    try {
        json = YamlToJson().convert(document, 0);
    } catch (const YamlReadError& error) {
        throw ConfigError::with_cause(message, error.text);
    } catch (const YAML::Exception& error) {
        throw ConfigError::with_cause(message, error.what());
    }
    return ConfigValue::from_json_value(std::move(json));
}

}  // namespace velmo::config
