"""Base58 with the Bitcoin alphabet, as keys, signatures and hashes are written on the wire.

Both directions work on groups of ten digits (58^10 < 2^64), so that a long text, such as an instruction's
data, costs a tenth of the big-number steps that digit-by-digit conversion would."""

ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
_VALUES = {character: value for value, character in enumerate(ALPHABET)}
_GROUP = 10
_GROUP_BASE = 58**_GROUP


def encode(data: bytes) -> str:
    """The bytes as one big-endian number in base 58, one leading "1" per leading zero byte."""
    number = int.from_bytes(data, "big")
    digits = []  # least significant first
    while number:
        number, group = divmod(number, _GROUP_BASE)
        for _ in range(_GROUP):
            group, digit = divmod(group, 58)
            digits.append(ALPHABET[digit])
    while digits and digits[-1] == ALPHABET[0]:
        digits.pop()  # the zero digits above the number's top digit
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
    for start in range(0, len(text), _GROUP):
        group = text[start:start + _GROUP]
        value = 0
        for character in group:
            digit = _VALUES.get(character)
            if digit is None:
                raise ValueError(f"invalid character {character!r}")
            value = value * 58 + digit
        number = number * 58**len(group) + value
    zeros = len(text) - len(text.lstrip("1"))
    return bytes(zeros) + number.to_bytes((number.bit_length() + 7) // 8, "big")
