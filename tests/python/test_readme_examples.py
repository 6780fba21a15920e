"""What a new user runs first: the README's examples, as one script against a local node, and the quickstart's
hint when no node answers."""

import pathlib
import re
import subprocess
import sys
import textwrap

from helpers import closed_port

ROOT = pathlib.Path(__file__).resolve().parents[2]
README_NODE_URL = "http://127.0.0.1:4104"
NO_NODE_HINT = "start one with 'source .venv/bin/activate; python3 tools/localnode/node.py' in another terminal"


def readme_script(node_url):
    """The README's Python examples in order, after the import line it names, talking to `node_url` where the
    README names the local node's default URL."""
    text = (ROOT / "README.md").read_text()
    imports = re.search(r"\(`(import [^`]+)`\)", text).group(1)
    blocks = [textwrap.dedent(block) for block in re.findall(r"^ *```python\n(.*?)^ *```", text, re.S | re.M)]
    assert blocks
    return "\n".join([imports, *blocks]).replace(README_NODE_URL, node_url)


def test_readme_examples_run_top_to_bottom_twice(node, tmp_path):
    # Twice: the keyring file and the program file the first run leaves behind must not stop the second.
    script = readme_script(node.url)
    for run in range(2):
        done = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, capture_output=True, text=True,
                              timeout=120)
        assert done.returncode == 0, f"run {run + 1}: {done.stderr}"


def test_quickstart_without_a_node_says_how_to_start_one():
    url = f"http://127.0.0.1:{closed_port()}"
    done = subprocess.run([sys.executable, str(ROOT / "examples/quickstart.py"), url], capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 1
    assert done.stderr.startswith(f"no node at {url} (") and done.stderr.endswith(f"): {NO_NODE_HINT}\n")
