"""The node's ledger: accounts, the transactions it has taken with their outcomes, and the blocks that hold
them. Every transaction that the node takes gets a block of its own, so heights and slots are the same count.

A transaction is checked in this order, and the first failure is its error: already processed
(AlreadyProcessed), header and indexes (SanitizeFailure, AccountLoadedTwice), every signature against its key
over the message bytes (SignatureFailure), the configuration hash prefix (InvalidConfigHashPrefix), the
valid-from window (TimestampTooStale, TimestampInFuture), the fee payer (AccountNotFound,
InvalidAccountForFee, InsufficientFundsForFee), the programs (ProgramAccountNotFound,
InvalidProgramForExecution), then the instructions one by one (InstructionError). A failed transaction changes
no account and pays no fee. A successful one pays FEE_PER_SIGNATURE per signature from its first key.

Instructions to a deployed program (an executable account of a loader) succeed without doing anything: the
node runs no program code."""

import hashlib
import threading
import time
from dataclasses import dataclass

import nacl.exceptions
import nacl.signing

import base58
import programs
import wire
from accounts import LOADER_IDS, SYSTEM_PROGRAM_ID, Account, DataJournal
from failures import InstructionFailure, TransactionFailure, instruction_error

CONFIG_HASH_PREFIX = 0x4C4F43414C4E4F44  # "LOCALNOD" read as a little-endian u64
FEE_PER_SIGNATURE = 5000
# valid_from (milliseconds) must lie within [now - VALID_FROM_PAST_MS, now + VALID_FROM_FUTURE_MS].
VALID_FROM_PAST_MS = 150_000
VALID_FROM_FUTURE_MS = 30_000
COMPUTE_UNITS_PER_INSTRUCTION = 150
SLOTS_PER_EPOCH = 8192
# isBlockhashValid accepts the hashes of the latest RECENT_BLOCKHASHES blocks.
RECENT_BLOCKHASHES = 300

FAUCET_SEED = hashlib.sha256(b"velmo localnode faucet").digest()
FAUCET_KELVIN = 10**18  # one billion VMO


def now_ms():
    return time.time_ns() // 1_000_000


@dataclass
class Record:
    """One transaction that the node took, with its outcome."""
    transaction: wire.Transaction
    err: object  # the error's JSON form, or None
    fee: int
    logs: list
    compute_units: int
    block_height: int
    block_time_ms: int

    @property
    def signature(self):
        return self.transaction.signatures[0]


@dataclass
class Block:
    height: int
    blockhash: bytes
    previous_blockhash: bytes
    time_ms: int
    records: list


class Refused(Exception):
    """A transaction that preflight turned away: nothing was recorded."""

    def __init__(self, form, logs):
        super().__init__(form)
        self.form = form
        self.logs = logs


class Ledger:
    """Shared by the server's threads: every change takes `lock`, and so does every reader of several fields
    that belong together (the JSON-RPC methods run under it)."""

    def __init__(self):
        self.lock = threading.RLock()
        self.faucet = nacl.signing.SigningKey(FAUCET_SEED)
        self.faucet_pubkey = bytes(self.faucet.verify_key)
        self.accounts = {self.faucet_pubkey: Account(FAUCET_KELVIN)}
        self.records = {}
        self.history = []
        genesis_time = now_ms()
        self.blocks = [Block(0, hashlib.sha256(b"velmo localnode genesis").digest(), bytes(32), genesis_time, [])]
        self.genesis_time_ms = genesis_time
        self.epoch_base = 0
        self.epoch_start_slot = 0
        self._last_airdrop_valid_from = 0

    # Reading.

    @property
    def slot(self):
        return len(self.blocks) - 1

    def epoch(self):
        return self.epoch_base + (self.slot - self.epoch_start_slot) // SLOTS_PER_EPOCH

    def slot_index(self):
        return (self.slot - self.epoch_start_slot) % SLOTS_PER_EPOCH

    def account(self, key):
        return self.accounts.get(key)

    def is_recent_blockhash(self, blockhash):
        return any(block.blockhash == blockhash for block in self.blocks[-RECENT_BLOCKHASHES:])

    def change_epoch(self, new_epoch):
        """An announced epoch change: taken when it moves the epoch forward."""
        with self.lock:
            if new_epoch <= self.epoch():
                return False
            self.epoch_base, self.epoch_start_slot = new_epoch, self.slot
            return True

    # Writing.

    def seed_account(self, key, account):
        with self.lock:
            if account.is_empty():
                self.accounts.pop(key, None)
            else:
                self.accounts[key] = account

    def submit(self, data, preflight, forced_error=None):
        """Takes transaction bytes; returns the transaction's signature. WireError for bytes that are not one
        transaction; Refused when preflight is asked for and the transaction fails (or was already taken).
        Without preflight a failing transaction is recorded with its error; one already taken is returned
        as it is. `forced_error` (a JSON form) fails the transaction with that error instead of running it."""
        transaction = wire.decode_transaction(data)
        signature = transaction.signatures[0]
        with self.lock:
            if signature in self.records:
                if preflight:
                    raise Refused("AlreadyProcessed", [])
                return signature
            logs = []
            try:
                if forced_error is not None:
                    raise TransactionFailure(forced_error)
                updates, fee, units = self._run(transaction, logs)
            except TransactionFailure as failure:
                if preflight:
                    raise Refused(failure.form, logs) from None
                self._record(transaction, failure.form, 0, logs, 0)
                return signature
            for key, account in updates.items():
                if account is None or account.is_empty():
                    self.accounts.pop(key, None)
                else:
                    self.accounts[key] = account
            self._record(transaction, None, fee, logs, units)
            return signature

    def airdrop(self, recipient, kelvins, forced_error=None):
        """A transfer from the faucet, signed with the faucet's key and taken like any transaction (without
        preflight, so a failed airdrop has a status too)."""
        with self.lock:
            # Two airdrops of one amount to one key in the same millisecond would be the same transaction.
            valid_from = max(now_ms(), self._last_airdrop_valid_from + 1)
            self._last_airdrop_valid_from = valid_from
        data = programs.TRANSFER.to_bytes(4, "little") + kelvins.to_bytes(8, "little")
        instruction = (SYSTEM_PROGRAM_ID, [(self.faucet_pubkey, True, True), (recipient, False, True)], data)
        message = wire.compile_message(self.faucet_pubkey, [instruction], valid_from, CONFIG_HASH_PREFIX)
        message_bytes = wire.encode_message(message)
        signature = self.faucet.sign(message_bytes).signature
        return self.submit(wire.encode_transaction([signature], message_bytes), False, forced_error)

    def _record(self, transaction, err, fee, logs, units):
        previous = self.blocks[-1]
        height = previous.height + 1
        time_ms = max(now_ms(), previous.time_ms)
        blockhash = hashlib.sha256(previous.blockhash + height.to_bytes(8, "little")
                                   + transaction.signatures[0]).digest()
        record = Record(transaction, err, fee, logs, units, height, time_ms)
        self.blocks.append(Block(height, blockhash, previous.blockhash, time_ms, [record]))
        self.records[record.signature] = record
        self.history.append(record)

    def _run(self, transaction, logs):
        """(the accounts to write back, the fee, the compute units), or TransactionFailure."""
        failure = wire.sanitize(transaction)
        if failure:
            raise TransactionFailure(failure)
        message = transaction.message
        keys = message.account_keys
        for key, signature in zip(keys, transaction.signatures):
            try:
                nacl.signing.VerifyKey(key).verify(transaction.message_bytes, signature)
            except (nacl.exceptions.CryptoError, ValueError):
                raise TransactionFailure("SignatureFailure") from None
        if message.config_hash_prefix != CONFIG_HASH_PREFIX:
            raise TransactionFailure("InvalidConfigHashPrefix")
        now = now_ms()
        if message.valid_from < now - VALID_FROM_PAST_MS:
            raise TransactionFailure("TimestampTooStale")
        if message.valid_from > now + VALID_FROM_FUTURE_MS:
            raise TransactionFailure("TimestampInFuture")

        working = {key: (account.working_copy() if (account := self.accounts.get(key)) else None) for key in keys}
        payer = working[keys[0]]
        fee = FEE_PER_SIGNATURE * len(transaction.signatures)
        if payer is None:
            raise TransactionFailure("AccountNotFound")
        if payer.owner != SYSTEM_PROGRAM_ID or payer.data:
            raise TransactionFailure("InvalidAccountForFee")
        if payer.kelvin < fee:
            raise TransactionFailure("InsufficientFundsForFee")
        payer.kelvin -= fee

        runners = []
        for instruction in message.instructions:
            program_id = keys[instruction.program_id_index]
            if program_id == SYSTEM_PROGRAM_ID:
                runners.append(programs.run_system)
            elif program_id in LOADER_IDS:
                runners.append(programs.run_loader)
            else:
                program = working[program_id]
                if program is None:
                    raise TransactionFailure("ProgramAccountNotFound")
                if not program.executable or program.owner not in LOADER_IDS:
                    raise TransactionFailure("InvalidProgramForExecution")
                runners.append(None)

        journal = DataJournal()
        try:
            self._run_instructions(message, runners, working, journal, logs)
        except BaseException:
            # The instructions change account data in place: a failed transaction leaves none of it.
            journal.roll_back()
            raise
        return working, fee, COMPUTE_UNITS_PER_INSTRUCTION * len(message.instructions)

    @staticmethod
    def _run_instructions(message, runners, working, journal, logs):
        """Runs the instructions in order over the working accounts; TransactionFailure at the first that fails."""
        keys = message.account_keys
        for index, (instruction, run) in enumerate(zip(message.instructions, runners)):
            program_text = base58.encode(keys[instruction.program_id_index])
            logs.append(f"Program {program_text} invoke [1]")
            metas = [programs.Meta(keys[i], i, message.is_signer(i), message.is_writable(i))
                     for i in instruction.accounts]
            invocation = programs.Invocation(keys[instruction.program_id_index], metas, instruction.data, working,
                                             journal)
            try:
                if run is not None:
                    run(invocation)
            except InstructionFailure as failure:
                logs.append(f"Program {program_text} failed: {failure.name}")
                raise TransactionFailure(instruction_error(index, failure)) from None
            logs.append(f"Program {program_text} success")
