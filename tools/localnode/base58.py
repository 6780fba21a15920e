"""Base58 with the Bitcoin alphabet, as keys, signatures and hashes are written on the wire."""

ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
_VALUES = {character: value for value, character in enumerate(ALPHABET)}


def encode(data: bytes) -> str:
    """The bytes as one big-endian number in base 58, one leading "1" per leading zero byte."""
    number = int.from_bytes(data, "big")
    digits = []
    while number:
        number, digit = divmod(number, 58)
        digits.append(ALPHABET[digit])
    zeros = len(data) - len(data.lstrip(b"\0"))
    return "1" * zeros + "".join(reversed(digits))


def decode(text: str, size: int) -> bytes:
    """Exactly `size` bytes, or ValueError. The text is bounded before any arithmetic (a 32-byte value never
    needs more than 44 characters, a 64-byte one more than 88: log 256 / log 58 < 1.3657), so a huge text
    costs nothing."""
    data = decode_variable(text, (size * 13657 + 9999) // 10000)
    if len(data) != size:
        raise ValueError("wrong size")
    return data


def decode_variable(text: str, max_length: int) -> bytes:
    """Any number of bytes, from a text of at most `max_length` characters, or ValueError."""
    if not isinstance(text, str) or len(text) > max_length:
        raise ValueError("text too long")
    number = 0
    for character in text:
        value = _VALUES.get(character)
        if value is None:
            raise ValueError(f"invalid character {character!r}")
        number = number * 58 + value
    zeros = len(text) - len(text.lstrip("1"))
    return bytes(zeros) + number.to_bytes((number.bit_length() + 7) // 8, "big")
