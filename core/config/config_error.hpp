#pragma once
// The configuration's own error: a message with an optional chain of causes.
// Its text (`what()`) is the outermost message alone; the causes stay reachable for diagnosis.
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace velmo::config {

class ConfigError : public std::exception {
public:
    explicit ConfigError(std::string message) { m_chain.push_back(std::move(message)); }

    /// Wraps `cause` under a new outermost message; the cause's own chain follows.
    ConfigError(std::string message, const ConfigError& cause) {
        m_chain.reserve(cause.m_chain.size() + 1);
        m_chain.push_back(std::move(message));
        m_chain.insert(m_chain.end(), cause.m_chain.begin(), cause.m_chain.end());
    }

    /// A message whose cause is a platform facility's error text.
    static ConfigError with_cause(std::string message, std::string cause) {
        return ConfigError(std::move(message), ConfigError(std::move(cause)));
    }

    /// The outermost message alone, as callers show it.
    const char* what() const noexcept override { return m_chain.front().c_str(); }
    const std::string& message() const noexcept { return m_chain.front(); }
    /// The outermost message first, then each cause in turn.
    const std::vector<std::string>& chain() const noexcept { return m_chain; }

private:
    std::vector<std::string> m_chain;
};

}  // namespace velmo::config
