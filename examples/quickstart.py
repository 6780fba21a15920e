"""A first five minutes with velmo_py_cdk: a keyring from a new recovery phrase, kept in an encrypted file; an
airdrop from the node's faucet; a transfer signed with the keyring and confirmed; a small program deployed and
called, and the call read back from the node; a secret encrypted to the network's threshold key.

    python examples/quickstart.py [NODE_URL]      # the node's URL; by default the kit's localnet URL

`make demo` starts a local node (tools/localnode) and passes its URL."""

import pathlib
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
print(f"recovery      a phrase of {len(mnemonic.split())} words, for the owner's eyes only (not printed)")
print(f"payer         {payer}")

# 2. The node, and an airdrop of 2 VMO to the payer, confirmed.
client = velmo.PyHttpRpcClient(NODE_URL)
try:
    print(f"node          {NODE_URL} says {client.get_health()}")
except velmo.VelmoException as error:
    sys.exit(f"no node at {NODE_URL} ({error}): start one with "
             "'source .venv/bin/activate; python3 tools/localnode/node.py' in another terminal")
airdrop = velmo.airdrop_vmo(client, payer, 2.0)
print(f"airdrop       {airdrop}, executed {client.confirm_transaction(str(airdrop))['executed']}")

# 3. A transfer of 1.5 VMO to a fresh address, signed with the keyring's active key pair, sent and confirmed.
#    Every message carries the node's configuration hash prefix and the time from which it is valid.
recipient = velmo.public_key_from_keypair(velmo.generate_keypair())
builder = velmo.PyTransactionBuilder(payer, int(time.time() * 1000), client.get_config_hash_prefix())
builder.add_transfer_instruction(payer, recipient, round(velmo.vmo_to_kelvin(1.5)))
confirmed = client.send_and_confirm_transaction(builder.sign_with_keyring(keyring))
print(f"transfer      {confirmed['signature']}, executed {confirmed['executed']}")
for name, key in (("payer", payer), ("recipient", recipient)):
    print(f"{name:<13} {velmo.kelvin_to_vmo(client.get_balance(key))} VMO")

# 4. A program, deployed from its file through the RISC-V loader; the payer funds its account. The local node runs
#    no program code, so a stand-in that starts with the PVM magic does here: deploy your own program's file.
with tempfile.TemporaryDirectory() as folder:
    program_file = pathlib.Path(folder) / "hello.pvm"
    program_file.write_bytes(b"PVM\x00" + b"hello, velmo! " * 64)
    program_id = velmo.PyProgramDeployment(str(program_file)).deploy_with_keyring(client, keyring)
account = client.get_account_info(program_id)
print(f"program       {program_id}, {account['space']} bytes, executable {account['executable']}")

# 5. A call of the program with one writable account and four bytes of data, paid for and signed by the payer,
#    then read back from the node once it is confirmed.
invocation = velmo.PyProgramInvocation(program_id)
invocation.add_writable_account(recipient)
invocation.with_data(b"\x01\x00\x00\x00")
signature = invocation.invoke_with_keyring(client, keyring)
print(f"call          {signature}, executed {client.confirm_transaction(signature)['executed']}")
call = client.get_transaction(velmo.PySignature.from_string(signature))
print(f"read back     block {call['blockHeight']}, fee {call['meta']['fee']} kelvin, "
      f"log {call['meta']['logMessages']}")

# 6. A secret encrypted to the network's threshold key: only the validators together can open it.
threshold_key = client.get_secret_sharing_pubkey()
sealed = velmo.encrypt_secret("the launch code is 0000", payer, threshold_key)
print(f"secret        {len(sealed)} bytes, sealed to threshold key {threshold_key.public_key[:16]}... "
      f"of epoch {threshold_key.epoch}")
