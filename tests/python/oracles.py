"""Independent answers the tests compare the module with: the RFC 8032 Ed25519 vectors, SLIP-10 Ed25519
derivation, base58 and an Ed25519 signature with the identity as R written out from their published descriptions
(test_oracles.py checks them against the published vectors and PyNaCl's group arithmetic), and PyNaCl for Ed25519
keys and signatures."""

import hashlib
import hmac
import json
import pathlib

import nacl.exceptions
import nacl.signing
import pytest
from mnemonic import Mnemonic

BIP39 = Mnemonic("english")
ZERO_PHRASE = "abandon " * 11 + "about"  # the phrase of 128 zero bits
BASE58_ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
HARDENED = 0x80000000
KIT_PURPOSE, KIT_COIN_TYPE = 44, 756

ED25519_GROUP_ORDER = 2**252 + 27742317777372353535851937790883648493
ED25519_IDENTITY = bytes([1]) + bytes(31)  # y = 1, x = 0

# RFC 8032 section 7.1 (tests/data, shared with the C++ tests): (secret key, public key, message, signature), all hex.
RFC8032 = [
    pytest.param(c["secret_key"], c["public_key"], c["message"], c["signature"], id=c["name"])
    for c in json.loads((pathlib.Path(__file__).parents[1] / "data" / "ed25519_rfc8032.json").read_text())["cases"]
]


def slip10_ed25519(seed, path):
    """SLIP-10 for Ed25519 (every level hardened): the (secret key, chain code) at the end of `path`."""
    digest = hmac.new(b"ed25519 seed", seed, hashlib.sha512).digest()
    key, chain_code = digest[:32], digest[32:]
    for index in path:
        data = b"\0" + key + (index | HARDENED).to_bytes(4, "big")
        digest = hmac.new(chain_code, data, hashlib.sha512).digest()
        key, chain_code = digest[:32], digest[32:]
    return key, chain_code


def kit_secret(phrase, index, passphrase=""):
    """The secret key of the kit's key pair `index` of a phrase: m/44'/756'/{index}'/0' from the BIP-39 seed."""
    return slip10_ed25519(BIP39.to_seed(phrase, passphrase), [KIT_PURPOSE, KIT_COIN_TYPE, index, 0])[0]


def base58(data):
    """Bitcoin-alphabet base58: the bytes as one big-endian number, one leading '1' per leading zero byte."""
    number = int.from_bytes(data, "big")
    digits = ""
    while number:
        number, digit = divmod(number, 58)
        digits = BASE58_ALPHABET[digit] + digits
    return "1" * (len(data) - len(data.lstrip(b"\0"))) + digits


def public_key(secret):
    """The Ed25519 public key of a 32-byte secret key, by PyNaCl."""
    return bytes(nacl.signing.SigningKey(secret).verify_key)


def verifies(public, message, signature):
    """Whether PyNaCl accepts the signature."""
    try:
        nacl.signing.VerifyKey(public).verify(message, signature)
        return True
    except nacl.exceptions.BadSignatureError:
        return False


def ed25519_challenge(r, public, message):
    """k = SHA-512(R || A || M) mod L, the scalar that verification multiplies the public key by."""
    return int.from_bytes(hashlib.sha512(r + public + message).digest(), "little") % ED25519_GROUP_ORDER


def identity_r_signature(secret, message):
    """The key of the 32-byte `secret` signing `message` with R = the identity and S = k·a mod L (a the key's
    clamped secret scalar): [S]B = [k]A = R + [k]A, so the cofactorless equation holds and only a verifier that
    refuses a small-order R refuses it."""
    a = int.from_bytes(hashlib.sha512(secret).digest()[:32], "little") & ((1 << 254) - 8) | (1 << 254)
    k = ed25519_challenge(ED25519_IDENTITY, public_key(secret), message)
    return ED25519_IDENTITY + (k * a % ED25519_GROUP_ORDER).to_bytes(32, "little")
