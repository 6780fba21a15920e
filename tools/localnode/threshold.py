"""The node's threshold key, and the decryption of secrets encrypted to it.

A real network's threshold key comes out of a ceremony among its validators and nobody holds its secret. The
local node's key is fixed and its secret is published, so that a test can open what the kit encrypted:

    THRESHOLD_SECRET  = the SHA-512 of "velmo localnode threshold secret", read little-endian, reduced
                        modulo the group order (32 bytes little-endian: THRESHOLD_SECRET_BYTES)
    THRESHOLD_PUBLIC_KEY = the Ristretto255 encoding of THRESHOLD_SECRET x B

An encrypted secret is: the format byte 02, the epoch (u64 LE), the ephemeral point R (32 bytes), the
ciphertext length (u32 LE) and ciphertext (the secret, then the 16-byte Poly1305 tag), the nonce (12 bytes),
the access-control length (u32 LE, 48) and the access-control data (the tag "velmo-dkg-acl-v1", then the
creator's public key). The key is HKDF-SHA256 with the salt "velmo-dkg-hkdf-salt-v1" over the encoding of
THRESHOLD_SECRET x R, with the info epoch (8 bytes LE) + R + access-control data; the cipher is
ChaCha20-Poly1305 (IETF) with the access-control data as additional data.

Ristretto255 is written out here from its published description (RFC 9496) in plain integer arithmetic: it
runs once at start-up and once per decryption, and it is independent of the library the kit uses."""

import hashlib
import hmac

import nacl.bindings
import nacl.exceptions

HKDF_SALT = b"velmo-dkg-hkdf-salt-v1"
ACL_TAG = b"velmo-dkg-acl-v1"
FORMAT_BYTE = 0x02

_P = 2**255 - 19
_D = -121665 * pow(121666, -1, _P) % _P
_SQRT_M1 = pow(2, (_P - 1) // 4, _P)
GROUP_ORDER = 2**252 + 27742317777372353535851937790883648493
_BASE = (15112221349535400772501151409588531511454012693041857206046113283949847762202,
         4 * pow(5, -1, _P) % _P)
_IDENTITY = (0, 1, 1, 0)


def _is_negative(x):
    return x % _P & 1


def _absolute(x):
    x %= _P
    return _P - x if x & 1 else x


def _sqrt_ratio_m1(u, v):
    """(whether u/v is a square, the non-negative square root of u/v or of SQRT_M1 * u/v)."""
    r = u * pow(v, 3, _P) * pow(u * pow(v, 7, _P), (_P - 5) // 8, _P) % _P
    check = v * r * r % _P
    correct = check == u % _P
    flipped = check == -u % _P
    flipped_i = check == -u * _SQRT_M1 % _P
    if flipped or flipped_i:
        r = r * _SQRT_M1 % _P
    return correct or flipped, _absolute(r)


_INVSQRT_A_MINUS_D = _sqrt_ratio_m1(1, (-1 - _D) % _P)[1]


def _add(first, second):
    """Extended twisted Edwards coordinates (X, Y, Z, T), a = -1."""
    x1, y1, z1, t1 = first
    x2, y2, z2, t2 = second
    a = (y1 - x1) * (y2 - x2) % _P
    b = (y1 + x1) * (y2 + x2) % _P
    c = 2 * _D * t1 * t2 % _P
    d = 2 * z1 * z2 % _P
    e, f, g, h = b - a, d - c, d + c, b + a
    return e * f % _P, g * h % _P, f * g % _P, e * h % _P


def _multiply(scalar, point):
    result = _IDENTITY
    while scalar:
        if scalar & 1:
            result = _add(result, point)
        point = _add(point, point)
        scalar >>= 1
    return result


def encode_point(point):
    x0, y0, z0, t0 = point
    u1 = (z0 + y0) * (z0 - y0) % _P
    u2 = x0 * y0 % _P
    _, invsqrt = _sqrt_ratio_m1(1, u1 * u2 * u2)
    den1 = invsqrt * u1 % _P
    den2 = invsqrt * u2 % _P
    z_inv = den1 * den2 * t0 % _P
    if _is_negative(t0 * z_inv):
        x, y, den_inv = y0 * _SQRT_M1 % _P, x0 * _SQRT_M1 % _P, den1 * _INVSQRT_A_MINUS_D % _P
    else:
        x, y, den_inv = x0, y0, den2
    if _is_negative(x * z_inv):
        y = -y % _P
    return _absolute(den_inv * (z0 - y)).to_bytes(32, "little")


def decode_point(encoding):
    """The point of a canonical 32-byte encoding, or ValueError."""
    s = int.from_bytes(encoding, "little")
    if len(encoding) != 32 or s >= _P or _is_negative(s):
        raise ValueError("not a canonical Ristretto255 encoding")
    u1 = (1 - s * s) % _P
    u2 = (1 + s * s) % _P
    v = (-_D * u1 * u1 - u2 * u2) % _P
    was_square, invsqrt = _sqrt_ratio_m1(1, v * u2 * u2)
    den_x = invsqrt * u2 % _P
    den_y = invsqrt * den_x * v % _P
    x = _absolute(2 * s * den_x)
    y = u1 * den_y % _P
    t = x * y % _P
    if not was_square or _is_negative(t) or y == 0:
        raise ValueError("not a Ristretto255 point")
    return x, y, 1, t


def multiply_base(scalar):
    """The encoding of scalar x B."""
    return encode_point(_multiply(scalar % GROUP_ORDER, (*_BASE, 1, _BASE[0] * _BASE[1] % _P)))


THRESHOLD_SECRET = int.from_bytes(hashlib.sha512(b"velmo localnode threshold secret").digest(),
                                  "little") % GROUP_ORDER
THRESHOLD_SECRET_BYTES = THRESHOLD_SECRET.to_bytes(32, "little")
THRESHOLD_PUBLIC_KEY = multiply_base(THRESHOLD_SECRET)


def _hkdf_sha256(salt, key_material, info, length=32):
    pseudo_random_key = hmac.new(salt, key_material, hashlib.sha256).digest()
    output, block, counter = b"", b"", 1
    while len(output) < length:
        block = hmac.new(pseudo_random_key, block + info + bytes([counter]), hashlib.sha256).digest()
        output += block
        counter += 1
    return output[:length]


def decrypt_secret(payload, secret=THRESHOLD_SECRET):
    """(the secret, the creator's public key, the epoch) of an encrypted secret, or ValueError."""
    if len(payload) < 1 + 8 + 32 + 4 or payload[0] != FORMAT_BYTE:
        raise ValueError("not an encrypted secret")
    epoch = int.from_bytes(payload[1:9], "little")
    ephemeral = payload[9:41]
    length = int.from_bytes(payload[41:45], "little")
    ciphertext = payload[45:45 + length]
    rest = payload[45 + length:]
    if len(ciphertext) != length or len(rest) != 12 + 4 + 48 or rest[12:16] != (48).to_bytes(4, "little"):
        raise ValueError("not an encrypted secret")
    nonce, acl = rest[:12], rest[16:]
    if acl[:16] != ACL_TAG:
        raise ValueError("unknown access-control tag")
    shared = encode_point(_multiply(secret, decode_point(ephemeral)))
    key = _hkdf_sha256(HKDF_SALT, shared, epoch.to_bytes(8, "little") + ephemeral + acl)
    try:
        plaintext = nacl.bindings.crypto_aead_chacha20poly1305_ietf_decrypt(ciphertext, acl, nonce, key)
    except nacl.exceptions.CryptoError as error:
        raise ValueError("the ciphertext does not open under the threshold key") from error
    return plaintext, acl[16:], epoch
