"""Independent answers the tests compare the module with: the RFC 8032 Ed25519 vectors, SLIP-10 Ed25519
derivation and base58 written out from their published descriptions (test_oracles.py checks both against the
published vectors), and PyNaCl for Ed25519 keys and signatures."""

import hashlib
import hmac

import nacl.exceptions
import nacl.signing
import pytest
from mnemonic import Mnemonic

BIP39 = Mnemonic("english")
ZERO_PHRASE = "abandon " * 11 + "about"  # the phrase of 128 zero bits
BASE58_ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
HARDENED = 0x80000000
KIT_PURPOSE, KIT_COIN_TYPE = 44, 756

# RFC 8032 section 7.1: (secret key, public key, message, signature), all hex.
RFC8032 = [
    pytest.param("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
                 "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
                 "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
                 "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b", id="test-1-empty"),
    pytest.param("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
                 "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
                 "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
                 "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00", id="test-2-one-byte"),
    pytest.param("c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
                 "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
                 "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac"
                 "18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a", id="test-3-two-bytes"),
    pytest.param("833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
                 "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
                 "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                 "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
                 "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b589"
                 "09351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704", id="test-sha-abc"),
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
