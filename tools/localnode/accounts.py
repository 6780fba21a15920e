"""Accounts, the built-in programs' ids, and the rent function."""

from dataclasses import dataclass, field

import base58

SYSTEM_PROGRAM_ID = bytes(32)
REX_WASM_V1_LOADER_ID = base58.decode("RexWasmV1Loader1111111111111111111111111111", 32)
RISC_V_LOADER_ID = base58.decode("RiscVLoader11111111111111111111111111111111", 32)
LOADER_IDS = (REX_WASM_V1_LOADER_ID, RISC_V_LOADER_ID)

U64_MAX = 2**64 - 1
# An account's data may grow to 10 MiB; a larger size is refused before any memory is taken for it.
MAX_ACCOUNT_SPACE = 10 * 1024 * 1024
# What getAccountInfo reports as "rentEpoch": every account here is rent-exempt, and rent is never collected.
RENT_EXEMPT_EPOCH = U64_MAX

# Rent: an account of n data bytes is rent-exempt from (ACCOUNT_OVERHEAD_BYTES + n) bytes held for
# RENT_EXEMPTION_YEARS years at KELVIN_PER_BYTE_YEAR.
ACCOUNT_OVERHEAD_BYTES = 128
KELVIN_PER_BYTE_YEAR = 3480
RENT_EXEMPTION_YEARS = 2


def minimum_balance_for_rent_exemption(data_length):
    """(128 + n) x 3480 x 2 kelvin: 890,880 for an account without data."""
    return (ACCOUNT_OVERHEAD_BYTES + data_length) * KELVIN_PER_BYTE_YEAR * RENT_EXEMPTION_YEARS


@dataclass
class Account:
    kelvin: int = 0
    owner: bytes = SYSTEM_PROGRAM_ID
    data: bytearray = field(default_factory=bytearray)
    executable: bool = False

    def working_copy(self):
        """A copy for a transaction at work that shares this account's data: the transaction changes the data
        in place through a DataJournal, which can put it back."""
        return Account(self.kelvin, self.owner, self.data, self.executable)

    def is_empty(self):
        """An account without kelvin, data or owner does not exist: it is dropped from the ledger."""
        return not self.kelvin and not self.data and self.owner == SYSTEM_PROGRAM_ID and not self.executable


class DataJournal:
    """The writes of one transaction into account data, made in place with what each overwrote: a write costs
    the bytes it writes, not the account's size, and a failed transaction takes every one back."""

    def __init__(self):
        self._undo = []

    def write(self, data, start, chunk):
        """Overwrites data[start:start + len(chunk)], which must lie within the data (its size stays)."""
        end = start + len(chunk)
        if end > len(data):
            raise ValueError("a journal write must lie within the data")
        self._undo.append((data, start, data[start:end]))
        data[start:end] = chunk

    def roll_back(self):
        while self._undo:
            data, start, old = self._undo.pop()
            data[start:start + len(old)] = old
