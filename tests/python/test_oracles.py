"""The test oracles written out in oracles.py, checked against published vectors before they judge the module."""

import pytest
from nacl.bindings import (crypto_core_ed25519_add, crypto_scalarmult_ed25519_base_noclamp,
                           crypto_scalarmult_ed25519_noclamp)

from oracles import (ED25519_IDENTITY, RFC8032, base58, ed25519_challenge, identity_r_signature, public_key,
                     slip10_ed25519, verifies)

# The published SLIP-10 Ed25519 vectors: (seed, path, chain code, private key, public key without its 00 prefix).
SLIP10_SEED_1 = "000102030405060708090a0b0c0d0e0f"
SLIP10_SEED_2 = ("fffcf9f6f3f0edeae7e4e1dedbd8d5d2cfccc9c6c3c0bdbab7b4b1aeaba8a5a2"
                 "9f9c999693908d8a8784817e7b7875726f6c696663605d5a5754514e4b484542")
SLIP10 = [
    pytest.param(SLIP10_SEED_1, [], "90046a93de5380a72b5e45010748567d5ea02bbf6522f979e05c0d8d8ca9fffb",
                 "2b4be7f19ee27bbf30c667b642d5f4aa69fd169872f8fc3059c08ebae2eb19e7",
                 "a4b2856bfec510abab89753fac1ac0e1112364e7d250545963f135f2a33188ed", id="1-m"),
    pytest.param(SLIP10_SEED_1, [0, 1, 2], "2e69929e00b5ab250f49c3fb1c12f252de4fed2c1db88387094a0f8c4c9ccd6c",
                 "92a5b23c0b8a99e37d07df3fb9966917f5d06e02ddbd909c7e184371463e9fc9",
                 "ae98736566d30ed0e9d2f4486a64bc95740d89c7db33f52121f8ea8f76ff0fc1", id="1-m/0H/1H/2H"),
    pytest.param(SLIP10_SEED_1, [0, 1, 2, 2, 1000000000],
                 "68789923a0cac2cd5a29172a475fe9e0fb14cd6adb5ad98a3fa70333e7afa230",
                 "8f94d394a8e8fd6b1bc2f3f49f5c47e385281d5c17e65324b0f62483e37e8793",
                 "3c24da049451555d51a7014a37337aa4e12d41e485abccfa46b47dfb2af54b7a", id="1-m/0H/1H/2H/2H/1000000000H"),
    pytest.param(SLIP10_SEED_2, [0, 2147483647, 1], "73bd9fff1cfbde33a1b846c27085f711c0fe2d66fd32e139d3ebc28e5a4a6b90",
                 "3757c7577170179c7868353ada796c839135b3d30554bbb74a4b1e4a5a58505c",
                 "2e66aa57069c86cc18249aecf5cb5a9cebbfd6fadeab056254763874a9352b45", id="2-m/0H/2147483647H/1H"),
]


@pytest.mark.parametrize(("seed", "path", "chain_code", "private", "public"), SLIP10)
def test_slip10_matches_the_published_vectors(seed, path, chain_code, private, public):
    key, chain = slip10_ed25519(bytes.fromhex(seed), path)
    assert (chain.hex(), key.hex(), public_key(key).hex()) == (chain_code, private, public)


# Bitcoin Core's base58 vectors and the edges the kit relies on: (hex, text).
BASE58 = [("", ""), ("61", "2g"), ("626262", "a3gV"), ("636363", "aPEr"), ("572e4794", "3EFU7m"),
          ("00000000000000000000", "1111111111"), ("00" * 32, "1" * 32),
          ("00eb15231dfceb60925886b67d065299925915aeb172c06647", "1NS17iag9jJgTHD1VXjvLCEnZuQ3rJDE9L")]


@pytest.mark.parametrize(("data", "text"), BASE58, ids=[text or "empty" for _, text in BASE58])
def test_base58_matches_the_published_vectors(data, text):
    assert base58(bytes.fromhex(data)) == text


@pytest.mark.parametrize(("secret", "public", "message", "_signature"), RFC8032)
def test_identity_r_signature_holds_the_cofactorless_equation(secret, public, message, _signature):
    secret, public, message = map(bytes.fromhex, (secret, public, message))
    signature = identity_r_signature(secret, message)
    r, s = signature[:32], signature[32:]
    k = ed25519_challenge(r, public, message).to_bytes(32, "little")
    assert r == ED25519_IDENTITY
    assert crypto_scalarmult_ed25519_base_noclamp(s) == crypto_core_ed25519_add(
        r, crypto_scalarmult_ed25519_noclamp(k, public))
    assert verifies(public, message, signature) is False  # PyNaCl's strict verify refuses the small-order R
