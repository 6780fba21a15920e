"""The transaction wire format, read and written by the node itself.

Transaction bytes: the number of signatures (compact-u16), 64 bytes per signature, then the message. Message
bytes: three header counts (one byte each: required signatures, read-only signed, read-only unsigned), the
number of keys (compact-u16) and 32 bytes per key, valid_from (8 bytes, signed little-endian, milliseconds),
the configuration hash prefix (8 bytes, unsigned little-endian), the OCC flag (one byte, 00 or 01), the number
of instructions (compact-u16), and per instruction the program-id index (one byte), the account indexes
(compact-u16 count, one byte each) and the data (compact-u16 length, then the bytes).

`decode_transaction` checks only that the bytes are exactly one transaction; `sanitize` checks that its
header and indexes make sense. The node treats the two differently: bytes that are no transaction cannot be
named by a signature and are refused outright, a transaction that is not sane is refused with a status."""

from dataclasses import dataclass

KEY_BYTES = 32
SIGNATURE_BYTES = 64
MAX_COMPACT_U16 = 0xFFFF
# An index is one byte, so a message can name at most 256 keys.
MAX_KEYS = 256


class WireError(ValueError):
    """The bytes are not exactly one transaction (or message)."""


@dataclass(frozen=True)
class CompiledInstruction:
    program_id_index: int
    accounts: bytes
    data: bytes


@dataclass(frozen=True)
class Message:
    num_required_signatures: int
    num_readonly_signed: int
    num_readonly_unsigned: int
    account_keys: tuple
    valid_from: int
    config_hash_prefix: int
    occ: bool
    instructions: tuple

    def is_signer(self, index):
        return index < self.num_required_signatures

    def is_writable(self, index):
        if index < self.num_required_signatures:
            return index < self.num_required_signatures - self.num_readonly_signed
        return index < len(self.account_keys) - self.num_readonly_unsigned


@dataclass(frozen=True)
class Transaction:
    signatures: tuple
    message: Message
    message_bytes: bytes


class _Reader:
    def __init__(self, data):
        self._data = data
        self._position = 0

    def take(self, count, what):
        end = self._position + count
        if end > len(self._data):
            raise WireError(f"truncated {what}")
        chunk = self._data[self._position:end]
        self._position = end
        return chunk

    def byte(self, what):
        return self.take(1, what)[0]

    def integer(self, size, what, signed=False):
        return int.from_bytes(self.take(size, what), "little", signed=signed)

    def compact_u16(self, what):
        """Seven bits a byte, low group first; refuses a value above 65535 and any longer form than needed
        (such as 80 00 for 0), so every length has exactly one encoding."""
        value = 0
        for shift in (0, 7, 14):
            byte = self.byte(what)
            if shift == 14 and byte > 0x03:
                raise WireError(f"{what}: compact-u16 above 65535")
            value |= (byte & 0x7F) << shift
            if not byte & 0x80:
                if byte == 0 and shift:
                    raise WireError(f"{what}: compact-u16 not in its shortest form")
                return value
        raise AssertionError("unreachable: the third byte has no continuation bit")

    @property
    def position(self):
        return self._position

    def at_end(self):
        return self._position == len(self._data)


def _read_message(reader):
    start = reader.position
    header = reader.take(3, "message header")
    key_count = reader.compact_u16("key count")
    keys = tuple(reader.take(KEY_BYTES, "account key") for _ in range(key_count))
    valid_from = reader.integer(8, "valid_from", signed=True)
    prefix = reader.integer(8, "config hash prefix")
    occ = reader.byte("OCC flag")
    if occ > 1:
        raise WireError(f"OCC flag must be 00 or 01, got {occ:02x}")
    instructions = []
    for _ in range(reader.compact_u16("instruction count")):
        program_id_index = reader.byte("program id index")
        accounts = reader.take(reader.compact_u16("account index count"), "account indexes")
        data = reader.take(reader.compact_u16("instruction data length"), "instruction data")
        instructions.append(CompiledInstruction(program_id_index, accounts, data))
    message = Message(header[0], header[1], header[2], keys, valid_from, prefix, bool(occ), tuple(instructions))
    return message, start


def decode_transaction(data: bytes) -> Transaction:
    """Exactly one transaction, or WireError. A transaction without signatures has no name (its first
    signature) and is refused here."""
    reader = _Reader(data)
    count = reader.compact_u16("signature count")
    if count == 0:
        raise WireError("transaction has no signatures")
    signatures = tuple(reader.take(SIGNATURE_BYTES, "signature") for _ in range(count))
    message, start = _read_message(reader)
    if not reader.at_end():
        raise WireError(f"{len(data) - reader.position} trailing bytes after the transaction")
    return Transaction(signatures, message, bytes(data[start:]))


def decode_message(data: bytes) -> Message:
    """Exactly one message, or WireError."""
    reader = _Reader(data)
    message, _ = _read_message(reader)
    if not reader.at_end():
        raise WireError(f"{len(data) - reader.position} trailing bytes after the message")
    return message


def sanitize(transaction: Transaction):
    """The name of the transaction error for a header or index that makes no sense, or None."""
    message = transaction.message
    keys = message.account_keys
    if (len(transaction.signatures) != message.num_required_signatures
            or message.num_readonly_signed >= message.num_required_signatures  # the fee payer must be writable
            or message.num_required_signatures + message.num_readonly_unsigned > len(keys)
            or len(keys) > MAX_KEYS):
        return "SanitizeFailure"
    for instruction in message.instructions:
        # Index 0 is the fee payer, which cannot be a program.
        if not 0 < instruction.program_id_index < len(keys):
            return "SanitizeFailure"
        if any(index >= len(keys) for index in instruction.accounts):
            return "SanitizeFailure"
    if len(set(keys)) != len(keys):
        return "AccountLoadedTwice"
    return None


def _compact_u16(value):
    if value > MAX_COMPACT_U16:
        raise WireError("length larger than u16")
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def encode_message(message: Message) -> bytes:
    parts = [bytes([message.num_required_signatures, message.num_readonly_signed, message.num_readonly_unsigned]),
             _compact_u16(len(message.account_keys)), *message.account_keys,
             message.valid_from.to_bytes(8, "little", signed=True), message.config_hash_prefix.to_bytes(8, "little"),
             bytes([message.occ]), _compact_u16(len(message.instructions))]
    for instruction in message.instructions:
        parts += [bytes([instruction.program_id_index]), _compact_u16(len(instruction.accounts)),
                  instruction.accounts, _compact_u16(len(instruction.data)), instruction.data]
    return b"".join(parts)


def encode_transaction(signatures, message_bytes: bytes) -> bytes:
    return _compact_u16(len(signatures)) + b"".join(signatures) + message_bytes


def compile_message(payer, instructions, valid_from, config_hash_prefix):
    """A message from (program id, [(key, is_signer, is_writable)], data) instructions: the payer first, then
    writable signers, read-only signers, writable non-signers and read-only non-signers, each group in key
    order."""
    flags = {payer: [True, True]}
    for program_id, metas, _ in instructions:
        flags.setdefault(program_id, [False, False])
        for key, is_signer, is_writable in metas:
            entry = flags.setdefault(key, [False, False])
            entry[0] |= is_signer
            entry[1] |= is_writable
    others = sorted(key for key in flags if key != payer)
    groups = [[key for key in others if flags[key] == [signer, writable]]
              for signer, writable in ((True, True), (True, False), (False, True), (False, False))]
    keys = (payer, *groups[0], *groups[1], *groups[2], *groups[3])
    position = {key: index for index, key in enumerate(keys)}
    compiled = tuple(CompiledInstruction(position[program_id], bytes(position[key] for key, _, _ in metas), data)
                     for program_id, metas, data in instructions)
    return Message(1 + len(groups[0]) + len(groups[1]), len(groups[1]), len(groups[3]), keys, valid_from,
                   config_hash_prefix, False, compiled)
