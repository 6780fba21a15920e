"""The local Velmo node for tests and the demo (README.md). node.py runs it; launcher.py starts and stops it."""
