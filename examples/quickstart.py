"""A first five minutes with velmo_py_cdk: a keyring from a new recovery phrase, kept in an encrypted file; an
airdrop from the node's faucet; a transfer to a second address, signed with the keyring and confirmed; then both
balances and the transaction as the node reports it.

    python examples/quickstart.py [NODE_URL]      # the node's URL; by default the kit's localnet URL

`make demo` starts a local node (tools/localnode) and passes its URL."""

import sys
import tempfile
import time

import velmo_py_cdk as velmo

NODE_URL = sys.argv[1] if len(sys.argv) > 1 else velmo.get_localnet_url()
PASSWORD = "correct horse battery staple"

# 1. A keyring from a new 12-word recovery phrase, stored in a password-encrypted keyring file and loaded back.
with tempfile.TemporaryDirectory() as folder:
    provider = velmo.FileKeyringProvider(folder)
    _, mnemonic = provider.create_with_mnemonic("demo", 128, PASSWORD)
    keyring = provider.load("demo", PASSWORD)
payer = keyring.get_public_key()
print(f"mnemonic      {mnemonic}")
print(f"payer         {payer}")

# 2. The node, and an airdrop of 2 VMO to the payer, confirmed.
client = velmo.PyHttpRpcClient(NODE_URL)
try:
    print(f"node          {NODE_URL} says {client.get_health()}")
except velmo.VelmoException as error:
    sys.exit(f"no node at {NODE_URL} ({error}): start one with python3 tools/localnode/node.py")
airdrop = velmo.airdrop_vmo(client, payer, 2.0)
print(f"airdrop       {airdrop}, executed {client.confirm_transaction(str(airdrop))['executed']}")

# 3. A transfer of 1.5 VMO to a fresh address, signed with the keyring's active key pair, sent and confirmed.
#    Every message carries the node's configuration hash prefix and the time from which it is valid.
recipient = velmo.public_key_from_keypair(velmo.generate_keypair())
builder = velmo.PyTransactionBuilder(payer, int(time.time() * 1000), client.get_config_hash_prefix())
builder.add_transfer_instruction(payer, recipient, int(velmo.vmo_to_kelvin(1.5)))
confirmed = client.send_and_confirm_transaction(builder.sign_with_keyring(keyring))
print(f"transfer      {confirmed['signature']}, executed {confirmed['executed']}")

# 4. Both balances, and the transfer read back from the node.
for name, key in (("payer", payer), ("recipient", recipient)):
    print(f"{name:<13} {key}: {velmo.kelvin_to_vmo(client.get_balance(key))} VMO")
transaction = client.get_transaction(velmo.PySignature.from_string(confirmed["signature"]))
print(f"read back     block {transaction['blockHeight']}, fee {transaction['meta']['fee']} kelvin, "
      f"{len(transaction['transaction']['message']['accountKeys'])} account keys, "
      f"log {transaction['meta']['logMessages']}")
