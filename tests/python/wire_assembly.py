"""Transactions assembled byte by byte from the wire layout and signed with PyNaCl, for the tests of the local
node (which must not judge the node with its own encoder, nor with the kit's).

Message: header (3 bytes), compact-u16 key count, keys, valid_from (i64 LE), config hash prefix (u64 LE), OCC
byte, compact-u16 instruction count, instructions (program index, compact-u16 count + account indexes,
compact-u16 length + data). Transaction: compact-u16 signature count, signatures, message."""

import base64
import time

from oracles import BASE58_ALPHABET
from oracles import base58 as b58

SYSTEM = bytes(32)
# The loader ids as their bytes, as the wire layout lists them.
REX_WASM_V1_LOADER = bytes.fromhex("0650db8c952133a86adbc7b8064c27efe2f8460ed7b6587a57abd9e1b0000000")
RISC_V_LOADER = bytes.fromhex("065548f1ba78cb527f00e2b3e71aea5f324acaa5e7bb7aaf18881a8b00000000")
SEND_CONFIG = {"encoding": "base64", "maxRetries": 0, "minContextSlot": None, "skipPreflight": True,
               "waitForExecution": False}


def compact_u16(value):
    out = bytearray()
    while True:
        byte, value = value & 0x7F, value >> 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def now_ms():
    return time.time_ns() // 1_000_000


def instruction(program_index, account_indexes, data):
    return (bytes([program_index]) + compact_u16(len(account_indexes)) + bytes(account_indexes)
            + compact_u16(len(data)) + data)


def message(header, keys, instructions, prefix, valid_from=None, occ=0):
    valid_from = now_ms() if valid_from is None else valid_from
    return (bytes(header) + compact_u16(len(keys)) + b"".join(keys) + valid_from.to_bytes(8, "little", signed=True)
            + prefix.to_bytes(8, "little") + bytes([occ]) + compact_u16(len(instructions)) + b"".join(instructions))


def transaction(signatures, message_bytes):
    return compact_u16(len(signatures)) + b"".join(signatures) + message_bytes


def signed(signers, message_bytes):
    """The transaction of `message_bytes` signed by each SigningKey, in order."""
    return transaction([signer.sign(message_bytes).signature for signer in signers], message_bytes)


def u32(value):
    return value.to_bytes(4, "little")


def u64(value):
    return value.to_bytes(8, "little")


def transfer_data(kelvin):
    return u32(2) + u64(kelvin)


def create_account_data(kelvin, space, owner):
    return u32(0) + u64(kelvin) + u64(space) + owner


def write_data(offset, chunk):
    return u32(0) + u32(offset) + u64(len(chunk)) + chunk


def set_program_length_data(length):
    return u32(2) + u32(length)


DEPLOY_DATA, RETRACT_DATA = u32(3), u32(4)


def transfer(payer, recipient, kelvin, prefix, valid_from=None):
    """Message bytes of a transfer from the SigningKey `payer` to the key `recipient`."""
    keys = [bytes(payer.verify_key), recipient, SYSTEM]
    return message([1, 0, 1], keys, [instruction(2, [0, 1], transfer_data(kelvin))], prefix, valid_from)


def b58decode(text):
    number = 0
    for character in text:
        number = number * 58 + BASE58_ALPHABET.index(character)
    body = number.to_bytes((number.bit_length() + 7) // 8, "big")
    return bytes(len(text) - len(text.lstrip("1"))) + body


def send(node, transaction_bytes, **config):
    """The reply of sendTransaction (skipping preflight unless `config` says otherwise)."""
    return node.rpc("sendTransaction", [{"version": 0, "transaction": base64.b64encode(transaction_bytes).decode(),
                                         "config": {**SEND_CONFIG, **config}}])


def balance(node, key):
    return node.rpc("getBalance", [{"version": 0, "address": b58(key)}])["result"]["value"]


def statuses(node, *signatures):
    return node.rpc("getSignatureStatuses", [{"version": 0, "signatures": [b58(s) for s in signatures]}])


def fund(node, key, kelvin):
    """An airdrop of `kelvin` to `key`."""
    reply = node.rpc("requestAirdrop", [{"version": 0, "pubkey": b58(key), "kelvins": kelvin}])
    assert "result" in reply, reply
    return reply["result"]
