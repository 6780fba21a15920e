"""A first five minutes with velmo_py_cdk: a mnemonic, a key pair, a keyring kept in an encrypted file, and a
signed transfer whose signature is checked and which a node then applies.

    python examples/quickstart.py [NODE_URL]      # the node's URL; by default the kit's localnet URL

`make demo` starts a local node (tools/localnode) and passes its URL. The kit's RPC client is not built yet, so
this script reaches the node with plain JSON-RPC over HTTP."""

import base64
import json
import sys
import tempfile
import time
import urllib.error
import urllib.request

import velmo_py_cdk as velmo

NODE_URL = sys.argv[1] if len(sys.argv) > 1 else velmo.get_localnet_url()
# The node is local: no proxy from the environment may stand between.
OPENER = urllib.request.build_opener(urllib.request.ProxyHandler({}))


def rpc(method, params):
    """The result of one JSON-RPC request to the node."""
    body = json.dumps({"jsonrpc": "2.0", "id": 1, "method": method, "params": params}).encode()
    request = urllib.request.Request(NODE_URL, body, {"Content-Type": "application/json"})
    with OPENER.open(request, timeout=30) as response:
        reply = json.load(response)
    if "error" in reply:
        raise RuntimeError(f"{method}: {reply['error']}")
    return reply["result"]


def balance(key):
    return rpc("getBalance", [{"version": 0, "address": str(key)}])["value"]


# 1. A new 12-word recovery phrase, and the key pair it derives (m/44'/756'/0'/0').
mnemonic = velmo.generate_mnemonic()
keypair = velmo.keypair_from_mnemonic(mnemonic)  # 64 bytes: secret key, then public key
payer = velmo.public_key_from_keypair(keypair)
print(f"mnemonic      {mnemonic}")
print(f"payer         {payer}")

# 2. A keyring from the same phrase, stored in a password-encrypted keyring file and loaded back.
with tempfile.TemporaryDirectory() as folder:
    provider = velmo.FileKeyringProvider(folder)
    provider.recover_from_mnemonic("demo", mnemonic, "correct horse battery staple")
    keyring = provider.load("demo", "correct horse battery staple")
    print(f"keyring       {provider.list()} in {folder}")
assert keyring.get_public_key_string() == str(payer)

# 3. The node: its health, an airdrop of 2 VMO to the payer, and the configuration hash prefix that every
#    message must carry.
try:
    print(f"node          {NODE_URL} says {rpc('getHealth', [{'version': 0}])}")
except urllib.error.URLError as error:
    sys.exit(f"no node at {NODE_URL} ({error.reason}): start one with python3 tools/localnode/node.py")
rpc("requestAirdrop", [{"version": 0, "pubkey": str(payer), "kelvins": int(velmo.vmo_to_kelvin(2))}])
prefix = rpc("getRecentValidatorConfigHash", [{"version": 0}])["configHashPrefix"]
print(f"balance       {balance(payer)} kelvin after an airdrop")

# 4. A transfer of 1.5 VMO to a fresh address, signed with the keyring's active key pair.
recipient = velmo.public_key_from_keypair(velmo.generate_keypair())
builder = velmo.PyTransactionBuilder(payer, int(time.time() * 1000), prefix)
builder.add_transfer_instruction(payer, recipient, int(velmo.vmo_to_kelvin(1.5)))
message = builder.build()
transaction = builder.sign_with_keyring(keyring)
print(f"recipient     {recipient}")
print(f"message       {len(message)} bytes")
print(f"transaction   {len(transaction)} bytes")

# 5. The transaction is one signature (after its one-byte count) followed by the message it signs.
signature = velmo.PySignature(transaction[1:65])
assert transaction[65:] == message
print(f"signature     {signature}")
print(f"verified      {velmo.verify(payer, message, signature)}")

# 6. The node checks the bytes on its own, applies the transfer and reports its status.
sent = rpc("sendTransaction", [{"version": 0, "transaction": base64.b64encode(bytes(transaction)).decode(),
                                "config": {"encoding": "base64", "maxRetries": 0, "minContextSlot": None,
                                           "skipPreflight": True, "waitForExecution": False}}])
assert sent == str(signature)
[status] = rpc("getSignatureStatuses", [{"version": 0, "signatures": [sent]}])["value"]
print(f"status        executed {status['executed']}, error {status['err']}")
print(f"balances      payer {balance(payer)} kelvin, recipient {balance(recipient)} kelvin")
