"""Shared fixtures: every test runs with HOME and XDG_CONFIG_HOME in a fresh temporary folder, so no test
reads or writes the developer's own configuration, and with the proxy variables cleared.

`node` is the local node (tools/localnode): one process per test module, started on a free port and stopped by
its process id when the module ends; each test gets it with its knobs and request log cleared."""

import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
from localnode.launcher import LocalNode  # noqa: E402

PROXY_VARIABLES = ("HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY")


def _clear_proxies(patch):
    for name in PROXY_VARIABLES:
        patch.delenv(name, raising=False)
        patch.delenv(name.lower(), raising=False)


@pytest.fixture(autouse=True)
def isolated_home(tmp_path, monkeypatch):
    home = tmp_path / "home"
    config_home = home / ".config"
    config_home.mkdir(parents=True)
    monkeypatch.setenv("HOME", str(home))
    monkeypatch.setenv("XDG_CONFIG_HOME", str(config_home))
    _clear_proxies(monkeypatch)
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


@pytest.fixture(scope="module")
def local_node():
    """The module's node process (a node in this interpreter could not answer a blocking kit call)."""
    with pytest.MonkeyPatch.context() as patch:
        _clear_proxies(patch)
        with LocalNode() as node:
            yield node


@pytest.fixture
def node(local_node):
    """The module's node, with no knob left from an earlier test and an empty request log."""
    local_node.reset()
    return local_node
