#pragma once
// A temporary home for configuration tests: HOME and XDG_CONFIG_HOME point into a fresh folder and are
// restored afterwards, so no test ever reads the developer's real configuration.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace velmo::config::testing {

class ScopedVariable {
public:
    explicit ScopedVariable(std::string name) : m_name(std::move(name)) {
        if (const char* value = std::getenv(m_name.c_str())) {
            m_saved = value;
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        if (m_saved) {
            ::setenv(m_name.c_str(), m_saved->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }
    void set(const std::string& value) const { ::setenv(m_name.c_str(), value.c_str(), 1); }
    void unset() const { ::unsetenv(m_name.c_str()); }

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

class TempHome {
public:
    TempHome() : m_root(unique_folder()), m_home("HOME"), m_xdg("XDG_CONFIG_HOME") {
        std::filesystem::create_directories(home());
        m_home.set(home().string());
        m_xdg.set(config_home().string());
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    ~TempHome() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::filesystem::path root() const { return m_root; }
    std::filesystem::path home() const { return m_root / "home"; }
    /// Where XDG_CONFIG_HOME points, which is also where it falls back to when unset: home()/.config.
    std::filesystem::path config_home() const { return home() / ".config"; }
    /// The kit's local configuration directory.
    std::filesystem::path local_dir() const { return config_home() / "velmo"; }
    const ScopedVariable& home_variable() const { return m_home; }
    const ScopedVariable& xdg_variable() const { return m_xdg; }

    /// Writes `text` to `path`, creating its folders.
    static void write(const std::filesystem::path& path, std::string_view text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    /// Writes the user's config.toml in the default local directory.
    void write_user_config(std::string_view text) const { write(local_dir() / "config.toml", text); }

private:
    static std::filesystem::path unique_folder() {
        std::random_device device;
        const auto name = "velmo-config-test-" + std::to_string(device()) + "-" + std::to_string(device());
        return std::filesystem::temp_directory_path() / name;
    }

    std::filesystem::path m_root;
    ScopedVariable m_home;
    ScopedVariable m_xdg;
};

}  // namespace velmo::config::testing
