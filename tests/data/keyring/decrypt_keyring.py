"""Independent reader of a keyring file, for the C++ tests: PyPI cryptography opens each key blob
(PBKDF2-HMAC-SHA256 over 100,000 rounds, then AES-256-GCM) and PyNaCl derives the public key of the secret.

usage: decrypt_keyring.py FILE PASSWORD
prints one line per stored pair: index, secret key (hex), derived public key (hex), and whether the derived
public key equals the stored "pubkey".
"""
import json
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC
from nacl.signing import SigningKey


def main(path, password):
    with open(path, encoding="utf-8") as file:
        document = json.load(file)
    for pair in document["keypairs"]:
        blob = bytes(pair["encrypted_keypair"])
        salt, nonce, sealed = blob[:16], blob[16:28], blob[28:]
        key = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=100_000).derive(
            password.encode("utf-8"))
        secret = AESGCM(key).decrypt(nonce, sealed, None)
        public = bytes(SigningKey(secret).verify_key)
        print(pair["index"], secret.hex(), public.hex(), public == bytes(pair["pubkey"]))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
