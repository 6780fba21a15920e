"""The Velmo Python CDK: the native module _velmo_py_cdk, re-exported."""

from . import _velmo_py_cdk
from ._velmo_py_cdk import *  # noqa: F401,F403
from ._velmo_py_cdk import VelmoException  # noqa: F401

# The module's attributes in registration order (a module's dict keeps insertion order).
__all__ = [name for name in vars(_velmo_py_cdk) if not name.startswith("_")]
