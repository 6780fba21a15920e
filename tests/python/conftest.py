"""Shared fixtures: every test runs with HOME and XDG_CONFIG_HOME in a fresh temporary folder, so no test
reads or writes the developer's own configuration, and with the proxy variables cleared."""

import pytest

PROXY_VARIABLES = ("HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY")


@pytest.fixture(autouse=True)
def isolated_home(tmp_path, monkeypatch):
    home = tmp_path / "home"
    config_home = home / ".config"
    config_home.mkdir(parents=True)
    monkeypatch.setenv("HOME", str(home))
    monkeypatch.setenv("XDG_CONFIG_HOME", str(config_home))
    for name in PROXY_VARIABLES:
        monkeypatch.delenv(name, raising=False)
        monkeypatch.delenv(name.lower(), raising=False)
    return home


@pytest.fixture
def config_file(isolated_home):
    """Writes the user's config.toml in the kit's configuration folder and returns its path."""

    def write(text):
        folder = isolated_home / ".config" / "velmo"
        folder.mkdir(parents=True, exist_ok=True)
        path = folder / "config.toml"
        path.write_text(text)
        return path

    return write
