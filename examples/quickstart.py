"""A first five minutes with velmo_py_cdk, offline: a mnemonic, a key pair, a keyring kept in an encrypted
file, and a signed transfer whose signature is checked."""

import tempfile
import time

import velmo_py_cdk as velmo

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

# 3. A transfer of 1.5 VMO to a fresh address, signed with the keyring's active key pair.
recipient = velmo.public_key_from_keypair(velmo.generate_keypair())
builder = velmo.PyTransactionBuilder(payer, int(time.time() * 1000), 0)
builder.add_transfer_instruction(payer, recipient, int(velmo.vmo_to_kelvin(1.5)))
message = builder.build()
transaction = builder.sign_with_keyring(keyring)
print(f"recipient     {recipient}")
print(f"message       {len(message)} bytes")
print(f"transaction   {len(transaction)} bytes")

# 4. The transaction is one signature (after its one-byte count) followed by the message it signs.
signature = velmo.PySignature(transaction[1:65])
assert transaction[65:] == message
print(f"signature     {signature}")
print(f"verified      {velmo.verify(payer, message, signature)}")
