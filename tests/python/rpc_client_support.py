"""What the client's test modules share: fixed values whose base58 texts the expected params and results spell out,
and the node's request log and result knob as the tests use them."""

import json

import velmo_py_cdk as velmo
from oracles import base58 as b58

CONFIG_HASH_PREFIX = 5498687617774800708
FEE = 5000
U64_MAX = 2**64 - 1
THRESHOLD_PUBLIC_KEY = "823e042e7aabecf42b91adb7801480211aaeaeeb3c2bb28e6d46e035fe901956"
KEY_BYTES = bytes(range(1, 33))
KEY = velmo.PyPublicKey(KEY_BYTES)
KEY_TEXT = b58(KEY_BYTES)
SIGNATURE_BYTES = bytes(range(1, 65))
SIGNATURE = velmo.PySignature(SIGNATURE_BYTES)
SIGNATURE_TEXT = b58(SIGNATURE_BYTES)
# The client's methods in the order the class lists them.
CLASS_METHODS = [name for name in vars(velmo.PyHttpRpcClient) if not name.startswith("__")]


def new_key():
    return velmo.public_key_from_keypair(velmo.generate_keypair())


def params_of(node, method):
    """The params of each request of `method` in the node's log, in arrival order."""
    return [json.loads(entry["body"])["params"] for entry in node.requests() if entry["method"] == method]


def script(node, method, result):
    node.add_knob(kind="result", method=method, result=result)


class LineageRequest:
    """A request of get_workflow_lineage: the method reads its attributes."""

    def __init__(self, **attributes):
        self.__dict__.update(attributes)
