"""The built-in programs: the system program (create account, transfer) and the two loader programs (write,
set program length, deploy, retract), which share one instruction layout and one account layout.

Instruction data: a 32-bit little-endian tag, then the tag's fields (integers little-endian, a byte string as a
64-bit length and the bytes, a key as its 32 bytes). The system program takes tag 0 (kelvins u64, space u64,
owner key) and tag 2 (kelvins u64); the loaders take tag 0 write (offset u32, bytes), 2 set program length
(length u32), 3 deploy and 4 retract. Other tags fail with InvalidInstructionData.

A loader's program account holds a 48-byte header, then the program:

    0..8     status, u64: 0 retracted (chunks may be written), 1 deployed (the account is executable)
    8..40    the authority's public key (the signer of the first set-program-length)
    40..48   the program length L, u64
    48..     the program's L bytes

Set program length on an account that the system program created for the loader with no data starts it
(retracted, with that authority); on a retracted account it resizes the program, keeping its first bytes."""

from dataclasses import dataclass

from accounts import (MAX_ACCOUNT_SPACE, SYSTEM_PROGRAM_ID, U64_MAX, Account, DataJournal,
                      minimum_balance_for_rent_exemption)
from failures import InstructionFailure, TransactionFailure, insufficient_funds_for_rent

CREATE_ACCOUNT, TRANSFER = 0, 2
WRITE, SET_PROGRAM_LENGTH, DEPLOY, RETRACT = 0, 2, 3, 4
HEADER_BYTES = 48
RETRACTED, DEPLOYED = 0, 1


@dataclass(frozen=True)
class Meta:
    key: bytes
    index: int  # the key's position in the message
    is_signer: bool
    is_writable: bool


@dataclass
class Invocation:
    """One instruction at work: its program, account metas and data, over the transaction's working copies of
    the accounts (key -> Account, or None for an account that does not exist). Those copies share the ledger's
    account data: changes of data in place go through `journal`."""
    program_id: bytes
    metas: list
    data: bytes
    accounts: dict
    journal: DataJournal

    def take_metas(self, count):
        if len(self.metas) < count:
            raise InstructionFailure("NotEnoughAccountKeys")
        return self.metas[:count]

    def fields(self, size):
        """The data after the tag, which must be exactly `size` bytes."""
        if len(self.data) != 4 + size:
            raise InstructionFailure("InvalidInstructionData")
        return self.data[4:]


def _tag(data):
    if len(data) < 4:
        raise InstructionFailure("InvalidInstructionData")
    return int.from_bytes(data[:4], "little")


def _require_signer(meta):
    if not meta.is_signer:
        raise InstructionFailure("MissingRequiredSignature")


def _require_writable(meta, failure):
    if not meta.is_writable:
        raise InstructionFailure(failure)


def _u64(data, offset):
    return int.from_bytes(data[offset:offset + 8], "little")


def _u32(data, offset):
    return int.from_bytes(data[offset:offset + 4], "little")


# The system program.

def run_system(invocation):
    tag = _tag(invocation.data)
    if tag == CREATE_ACCOUNT:
        _create_account(invocation)
    elif tag == TRANSFER:
        _transfer(invocation)
    else:
        raise InstructionFailure("InvalidInstructionData")


def _wallet(invocation, meta):
    """The account that pays kelvin out: it must belong to the system program and carry no data."""
    account = invocation.accounts.get(meta.key) or Account()
    if account.owner != SYSTEM_PROGRAM_ID:
        raise InstructionFailure("ExternalAccountKelvinSpend")
    if account.data:
        raise InstructionFailure("InvalidArgument")
    return account


def _create_account(invocation):
    fields = invocation.fields(48)
    kelvins, space, owner = _u64(fields, 0), _u64(fields, 8), fields[16:48]
    source, target = invocation.take_metas(2)
    _require_signer(source)
    _require_signer(target)
    _require_writable(source, "ReadonlyKelvinChange")
    _require_writable(target, "ReadonlyKelvinChange")
    funder = _wallet(invocation, source)
    existing = invocation.accounts.get(target.key)
    if existing is not None and not existing.is_empty():
        raise InstructionFailure("AccountAlreadyInitialized")
    if space > MAX_ACCOUNT_SPACE:
        raise InstructionFailure("InvalidArgument")
    if kelvins > funder.kelvin:
        raise InstructionFailure("InsufficientFunds")
    if kelvins < minimum_balance_for_rent_exemption(space):
        raise TransactionFailure(insufficient_funds_for_rent(target.index))
    funder.kelvin -= kelvins
    invocation.accounts[source.key] = funder
    invocation.accounts[target.key] = Account(kelvins, bytes(owner), bytearray(space))


def _transfer(invocation):
    kelvins = _u64(invocation.fields(8), 0)
    source, target = invocation.take_metas(2)
    _require_signer(source)
    _require_writable(source, "ReadonlyKelvinChange")
    _require_writable(target, "ReadonlyKelvinChange")
    funder = _wallet(invocation, source)
    if kelvins > funder.kelvin:
        raise InstructionFailure("InsufficientFunds")
    funder.kelvin -= kelvins
    invocation.accounts[source.key] = funder
    recipient = invocation.accounts.get(target.key) or Account()
    if recipient.kelvin + kelvins > U64_MAX:
        raise InstructionFailure("ArithmeticOverflow")
    recipient.kelvin += kelvins
    invocation.accounts[target.key] = recipient


# The loader programs.

def run_loader(invocation):
    tag = _tag(invocation.data)
    handler = {WRITE: _write, SET_PROGRAM_LENGTH: _set_program_length,
               DEPLOY: lambda invocation: _move(invocation, RETRACTED, DEPLOYED),
               RETRACT: lambda invocation: _move(invocation, DEPLOYED, RETRACTED)}.get(tag)
    if handler is None:
        raise InstructionFailure("InvalidInstructionData")
    handler(invocation)


def _program_account(invocation, metas):
    """The program account (first meta, writable, owned by this loader) and the authority (second meta,
    a signer)."""
    program, authority = metas[0], metas[1]
    _require_writable(program, "ReadonlyDataModified")
    _require_signer(authority)
    account = invocation.accounts.get(program.key)
    if account is None or account.owner != invocation.program_id:
        raise InstructionFailure("InvalidAccountOwner")
    return account, authority


def _header(account, authority):
    """The status and program length of a started program account whose authority signs."""
    if len(account.data) < HEADER_BYTES:
        raise InstructionFailure("UninitializedAccount")
    if bytes(account.data[8:40]) != authority.key:
        raise InstructionFailure("IncorrectAuthority")
    return _u64(account.data, 0), _u64(account.data, 40)


def _write(invocation):
    if len(invocation.data) < 16:
        raise InstructionFailure("InvalidInstructionData")
    offset, count = _u32(invocation.data, 4), _u64(invocation.data, 8)
    chunk = invocation.fields(12 + count)[12:]
    account, authority = _program_account(invocation, invocation.take_metas(2))
    status, length = _header(account, authority)
    if status != RETRACTED:
        raise InstructionFailure("InvalidArgument")
    if offset + count > length:
        raise InstructionFailure("AccountDataTooSmall")
    invocation.journal.write(account.data, HEADER_BYTES + offset, chunk)


def _set_program_length(invocation):
    length = _u32(invocation.fields(4), 0)
    metas = invocation.take_metas(3)
    account, authority = _program_account(invocation, metas)
    _require_writable(metas[2], "ReadonlyKelvinChange")
    if account.data:
        if len(account.data) < HEADER_BYTES:
            raise InstructionFailure("InvalidAccountData")
        status, _ = _header(account, authority)
        if status != RETRACTED:
            raise InstructionFailure("InvalidArgument")
    if HEADER_BYTES + length > MAX_ACCOUNT_SPACE:
        raise InstructionFailure("InvalidRealloc")
    program = account.data[HEADER_BYTES:HEADER_BYTES + length]
    account.data = bytearray(RETRACTED.to_bytes(8, "little") + authority.key + length.to_bytes(8, "little")
                             + program + bytes(length - len(program)))
    account.executable = False


def _move(invocation, required, status):
    """Deploy (retracted to deployed) or retract (deployed to retracted)."""
    invocation.fields(0)
    account, authority = _program_account(invocation, invocation.take_metas(2))
    current, _ = _header(account, authority)
    if current != required:
        raise InstructionFailure("InvalidArgument")
    invocation.journal.write(account.data, 0, status.to_bytes(8, "little"))
    account.executable = status == DEPLOYED
