"""The local node as a ledger, judged with transactions assembled here byte by byte and signed with PyNaCl: a
transfer is applied; a transaction that breaks a rule is recorded with its transaction error and changes
nothing; bytes that are no transaction are turned away; the loader programs take a program through their
account layout; airdrops are transfers that the faucet's key signs."""

import base64

import pytest
from nacl.signing import SigningKey, VerifyKey

from oracles import base58 as b58
from wire_assembly import (DEPLOY_DATA, REX_WASM_V1_LOADER, RETRACT_DATA, RISC_V_LOADER, SYSTEM, b58decode,
                           balance, compact_u16, create_account_data, fund, instruction, message, now_ms, send,
                           set_program_length_data, signed, statuses, transaction, transfer, transfer_data, write_data)

FUNDS = 1_000_000_000


@pytest.fixture(scope="module")
def prefix(local_node):
    return local_node.info()["configHashPrefix"]


@pytest.fixture(scope="module")
def fee(local_node):
    return local_node.info()["feePerSignature"]


@pytest.fixture
def payer(node):
    """A fresh key pair with FUNDS kelvin."""
    signer = SigningKey.generate()
    fund(node, bytes(signer.verify_key), FUNDS)
    return signer


def key_of(signer):
    return bytes(signer.verify_key)


def fresh_key():
    return key_of(SigningKey.generate())


def status_of(node, signature):
    [entry] = statuses(node, signature)["result"]["value"]
    return entry


def test_transfer_signed_with_pynacl_is_applied(node, payer, prefix, fee):
    recipient = fresh_key()
    message_bytes = transfer(payer, recipient, 1_234_567, prefix)
    transaction_bytes = signed([payer], message_bytes)
    signature = transaction_bytes[1:65]

    assert send(node, transaction_bytes)["result"] == b58(signature)
    assert status_of(node, signature)["err"] is None
    assert balance(node, recipient) == 1_234_567
    assert balance(node, key_of(payer)) == FUNDS - 1_234_567 - fee
    fetched = node.rpc("getTransaction", [{"version": 0, "signature": b58(signature)}])["result"]
    assert fetched["transaction"]["signatures"] == [b58(signature)]
    assert fetched["transaction"]["message"]["accountKeys"] == [b58(key_of(payer)), b58(recipient), b58(SYSTEM)]
    assert fetched["transaction"]["message"]["instructions"] == [
        {"accounts": [0, 1], "data": b58(transfer_data(1_234_567)), "programIdIndex": 2}]
    assert fetched["meta"]["err"] is None and fetched["meta"]["fee"] == fee


def flip_signature_byte(payer, prefix, recipient):
    transaction_bytes = bytearray(signed([payer], transfer(payer, recipient, 1000, prefix)))
    transaction_bytes[1 + 63] ^= 0x01
    return bytes(transaction_bytes)


def flip_second_of_two_signatures(payer, prefix, recipient):
    """Every signature is checked, not only the fee payer's: keys [payer, a read-only co-signer, recipient,
    system program]."""
    cosigner = SigningKey.generate()
    body = message([2, 1, 1], [key_of(payer), key_of(cosigner), recipient, SYSTEM],
                   [instruction(3, [0, 2], transfer_data(1000))], prefix)
    transaction_bytes = bytearray(signed([payer, cosigner], body))
    transaction_bytes[1 + 64 + 10] ^= 0x80
    return bytes(transaction_bytes)


def signed_by_another_key(payer, prefix, recipient):
    message_bytes = transfer(payer, recipient, 1000, prefix)
    return transaction([SigningKey.generate().sign(message_bytes).signature], message_bytes)


def one_transfer(kelvin=1000, header=(1, 0, 1), keys=None, program_index=2, valid_from=None, prefix_offset=0):
    def build(payer, prefix, recipient):
        listed = keys(payer, recipient) if keys else [key_of(payer), recipient, SYSTEM]
        body = message(header, listed, [instruction(program_index, [0, 1], transfer_data(kelvin))],
                       prefix + prefix_offset, valid_from)
        return signed([payer], body)
    return build


REFUSED = [
    pytest.param(flip_signature_byte, "SignatureFailure", id="one-flipped-signature-byte"),
    pytest.param(flip_second_of_two_signatures, "SignatureFailure", id="second-signature-flipped"),
    pytest.param(signed_by_another_key, "SignatureFailure", id="signed-by-another-key"),
    pytest.param(one_transfer(prefix_offset=1), "InvalidConfigHashPrefix", id="wrong-config-hash-prefix"),
    pytest.param(one_transfer(valid_from=now_ms() - 600_000), "TimestampTooStale", id="valid-from-ten-minutes-ago"),
    pytest.param(one_transfer(valid_from=now_ms() + 600_000), "TimestampInFuture", id="valid-from-in-ten-minutes"),
    pytest.param(one_transfer(header=(2, 0, 1)), "SanitizeFailure", id="header-counts-two-signers-for-one"),
    pytest.param(one_transfer(header=(1, 1, 1)), "SanitizeFailure", id="read-only-fee-payer"),
    pytest.param(one_transfer(header=(1, 0, 3)), "SanitizeFailure", id="more-read-only-keys-than-keys"),
    pytest.param(one_transfer(program_index=3), "SanitizeFailure", id="program-index-past-the-keys"),
    pytest.param(one_transfer(program_index=0), "SanitizeFailure", id="fee-payer-as-program"),
    pytest.param(one_transfer(keys=lambda p, r: [key_of(p), key_of(p), SYSTEM]), "AccountLoadedTwice",
                 id="one-key-twice"),
    pytest.param(one_transfer(keys=lambda p, r: [key_of(p), r, fresh_key()]), "ProgramAccountNotFound",
                 id="program-that-does-not-exist"),
    pytest.param(one_transfer(kelvin=FUNDS), {"InstructionError": [0, "InsufficientFunds"]},
                 id="more-than-the-balance-after-the-fee"),
    pytest.param(one_transfer(header=(1, 0, 2)), {"InstructionError": [0, "ReadonlyKelvinChange"]},
                 id="read-only-recipient"),
]


@pytest.mark.parametrize(("build", "error"), REFUSED)
def test_refused_transaction_is_recorded_with_its_error_and_changes_nothing(node, payer, prefix, build, error):
    recipient = fresh_key()
    transaction_bytes = build(payer, prefix, recipient)
    signature = transaction_bytes[1:65]

    assert send(node, transaction_bytes)["result"] == b58(signature)
    assert status_of(node, signature)["err"] == error
    assert balance(node, key_of(payer)) == FUNDS
    assert balance(node, recipient) == 0


def test_fee_payer_without_an_account_is_refused(node, prefix):
    unfunded = SigningKey.generate()
    transaction_bytes = signed([unfunded], transfer(unfunded, fresh_key(), 1, prefix))
    send(node, transaction_bytes)
    assert status_of(node, transaction_bytes[1:65])["err"] == "AccountNotFound"


def test_preflight_answers_a_refusal_as_an_error_and_records_nothing(node, payer, prefix):
    transaction_bytes = flip_signature_byte(payer, prefix, fresh_key())

    reply = send(node, transaction_bytes, skipPreflight=False)

    assert reply["error"]["code"] == -32002
    assert reply["error"]["data"]["err"] == "SignatureFailure"
    assert statuses(node, transaction_bytes[1:65])["result"]["value"] == []


def test_same_transaction_twice_is_applied_once(node, payer, prefix, fee):
    transaction_bytes = signed([payer], transfer(payer, fresh_key(), 1000, prefix))

    first, second = send(node, transaction_bytes), send(node, transaction_bytes)
    again_with_preflight = send(node, transaction_bytes, skipPreflight=False)

    assert first["result"] == second["result"] == b58(transaction_bytes[1:65])
    assert again_with_preflight["error"]["data"]["err"] == "AlreadyProcessed"
    assert balance(node, key_of(payer)) == FUNDS - 1000 - fee


def test_unknown_signature_is_left_out_of_the_statuses(node, payer, prefix):
    transaction_bytes = signed([payer], transfer(payer, fresh_key(), 1000, prefix))
    send(node, transaction_bytes)

    reply = statuses(node, bytes(64), transaction_bytes[1:65], bytes([9]) * 64)

    assert [entry["err"] for entry in reply["result"]["value"]] == [None]


def valid_transfer(prefix):
    signer = SigningKey(bytes(32))
    return signed([signer], transfer(signer, bytes([7]) * 32, 1, prefix))


def replace_signature_count(encoded_count):
    def build(prefix):
        return encoded_count + valid_transfer(prefix)[1:]
    return build


# The OCC flag follows the signature count and signature (65 bytes), the header (3), the key count (1), the
# three keys (96), valid_from (8) and the prefix (8).
OCC_OFFSET = 65 + 3 + 1 + 96 + 16


def occ_flag(value):
    def build(prefix):
        transaction_bytes = bytearray(valid_transfer(prefix))
        transaction_bytes[OCC_OFFSET] = value
        return bytes(transaction_bytes)
    return build


NOT_A_TRANSACTION = [
    pytest.param(lambda prefix: b"", "truncated signature count", id="empty"),
    pytest.param(lambda prefix: b"\x00" + valid_transfer(prefix)[65:], "transaction has no signatures",
                 id="no-signatures"),
    pytest.param(lambda prefix: valid_transfer(prefix)[:-1], "truncated instruction data", id="one-byte-short"),
    pytest.param(lambda prefix: valid_transfer(prefix)[:40], "truncated signature", id="cut-in-the-signature"),
    pytest.param(lambda prefix: valid_transfer(prefix) + b"\x00", "1 trailing bytes after the transaction",
                 id="one-trailing-byte"),
    pytest.param(replace_signature_count(b"\x81\x00"), "signature count: compact-u16 not in its shortest form",
                 id="count-one-in-two-bytes"),
    pytest.param(replace_signature_count(b"\xff\xff\x04"), "signature count: compact-u16 above 65535",
                 id="count-above-65535"),
    pytest.param(occ_flag(2), "OCC flag must be 00 or 01, got 02", id="occ-flag-02"),
]


@pytest.mark.parametrize(("build", "reason"), NOT_A_TRANSACTION)
def test_bytes_that_are_no_transaction_are_turned_away(node, prefix, build, reason):
    reply = send(node, build(prefix))
    assert reply["error"] == {"code": -32602, "message": f"Invalid params: `transaction`: {reason}"}


def test_transaction_text_that_is_not_base64_is_turned_away(node):
    reply = node.rpc("sendTransaction", [{"version": 0, "transaction": "not base64!",
                                          "config": {"encoding": "base64", "maxRetries": 0, "minContextSlot": None,
                                                     "skipPreflight": True, "waitForExecution": False}}])
    assert reply["error"] == {"code": -32602, "message": "Invalid params: `transaction`: not base64 text"}


@pytest.mark.parametrize(("length", "prefix_bytes"), [(200, b"\xc8\x01"), (16384, b"\x80\x80\x01")],
                         ids=["two-bytes", "three-bytes"])
def test_longer_compact_u16_lengths_are_read(node, payer, prefix, length, prefix_bytes):
    """Instruction data for a deployed-program call whose length takes two and three bytes."""
    assert compact_u16(length) == prefix_bytes
    program = deploy_program(node, payer, prefix, RISC_V_LOADER, b"\x7fPVM" * 4)
    body = message([1, 0, 1], [key_of(payer), program], [instruction(1, [], bytes(length))], prefix)
    transaction_bytes = signed([payer], body)
    send(node, transaction_bytes)
    assert status_of(node, transaction_bytes[1:65])["err"] is None


def test_airdrop_is_a_transfer_signed_by_the_faucet(node):
    info = node.info()
    recipient = fresh_key()
    signature = fund(node, recipient, 777)

    fetched = node.rpc("getTransaction", [{"version": 0, "signature": signature}])["result"]
    sent = fetched["transaction"]
    keys = [b58decode(text) for text in sent["message"]["accountKeys"]]
    header = sent["message"]["header"]
    [compiled] = sent["message"]["instructions"]
    body = message([header["numRequiredSignatures"], header["numReadonlySignedAccounts"],
                    header["numReadonlyUnsignedAccounts"]], keys,
                   [instruction(compiled["programIdIndex"], compiled["accounts"], b58decode(compiled["data"]))],
                   info["configHashPrefix"], sent["validFrom"])

    faucet = bytes(SigningKey(bytes.fromhex(info["faucet"]["seed"])).verify_key)
    assert keys == [faucet, recipient, SYSTEM] and b58(faucet) == info["faucet"]["pubkey"]
    VerifyKey(faucet).verify(body, b58decode(signature))
    assert b58decode(compiled["data"]) == transfer_data(777)
    assert balance(node, recipient) == 777


# The loader programs.

def account(node, key):
    return node.rpc("getAccountInfo", [{"version": 0, "address": b58(key),
                                        "config": {"dataSlice": None, "minContextSlot": None}}])["result"]["value"]


def account_data(node, key):
    encoded, encoding = account(node, key)["data"]
    assert encoding == "base64"
    return base64.b64decode(encoded)


def loader_call(payer, program, loader, data, prefix):
    """One loader instruction on the program account with the payer as authority: keys [payer, program,
    loader], accounts [program, payer], and the payer again as recipient for set_program_length (tag 2)."""
    accounts = [1, 0, 0] if data[:4] == set_program_length_data(0)[:4] else [1, 0]
    return signed([payer], message([1, 0, 1], [key_of(payer), program, loader],
                                   [instruction(2, accounts, data)], prefix))


def create_program_account(node, payer, prefix, loader, length):
    """create_account (payer -> program, the loader as owner, no data) and set_program_length, signed by the
    payer and the program's key pair. Keys: [payer, program, system, loader] (two writable signers, then the
    read-only programs in key order)."""
    program = SigningKey.generate()
    funding = node.rpc("getMinimumBalanceForRentExemption", [{"version": 0, "data_length": length}])["result"] * 6 // 5
    keys = [key_of(payer), key_of(program), *sorted([SYSTEM, loader])]
    system_index, loader_index = keys.index(SYSTEM), keys.index(loader)
    body = message([2, 0, 2], keys, [
        instruction(system_index, [0, 1], create_account_data(funding, 0, loader)),
        instruction(loader_index, [1, 0, 0], set_program_length_data(length))], prefix)
    transaction_bytes = signed([payer, program], body)
    send(node, transaction_bytes)
    assert status_of(node, transaction_bytes[1:65])["err"] is None
    return key_of(program)


def run_loader(node, payer, program, loader, data, prefix):
    transaction_bytes = loader_call(payer, program, loader, data, prefix)
    send(node, transaction_bytes)
    return status_of(node, transaction_bytes[1:65])["err"]


def deploy_program(node, payer, prefix, loader, code):
    program = create_program_account(node, payer, prefix, loader, len(code))
    assert run_loader(node, payer, program, loader, write_data(0, code), prefix) is None
    assert run_loader(node, payer, program, loader, DEPLOY_DATA, prefix) is None
    return program


def header(status, authority, length):
    return status.to_bytes(8, "little") + authority + length.to_bytes(8, "little")


@pytest.mark.parametrize("loader", [RISC_V_LOADER, REX_WASM_V1_LOADER], ids=["risc-v", "rex-wasm-v1"])
def test_loader_takes_a_program_through_its_account_layout(node, payer, prefix, loader):
    code = bytes(range(256)) * 20 + b"tail"
    program = create_program_account(node, payer, prefix, loader, len(code))
    started = account(node, program)
    assert (started["owner"], started["space"], started["executable"]) == (b58(loader), len(code) + 48, False)
    assert account_data(node, program) == header(0, key_of(payer), len(code)) + bytes(len(code))

    for offset in range(0, len(code), 3700):
        assert run_loader(node, payer, program, loader, write_data(offset, code[offset:offset + 3700]), prefix) is None
    assert run_loader(node, payer, program, loader, DEPLOY_DATA, prefix) is None
    assert account(node, program)["executable"] is True
    assert account_data(node, program) == header(1, key_of(payer), len(code)) + code

    call = signed([payer], message([1, 0, 1], [key_of(payer), program], [instruction(1, [0], b"\x01")], prefix))
    send(node, call)
    assert status_of(node, call[1:65])["err"] is None

    assert run_loader(node, payer, program, loader, RETRACT_DATA, prefix) is None
    assert account(node, program)["executable"] is False
    shorter = code[:100]
    assert run_loader(node, payer, program, loader, set_program_length_data(len(shorter)), prefix) is None
    assert account_data(node, program) == header(0, key_of(payer), len(shorter)) + shorter


LOADER_REFUSALS = [
    pytest.param(RISC_V_LOADER, write_data(100, b"xy"), False, "AccountDataTooSmall", id="write-past-the-length"),
    pytest.param(RISC_V_LOADER, write_data(0, b"xy")[:-1], False, "InvalidInstructionData",
                 id="write-shorter-than-its-length-field"),
    pytest.param(RISC_V_LOADER, (9).to_bytes(4, "little"), False, "InvalidInstructionData", id="unknown-tag"),
    pytest.param(RISC_V_LOADER, RETRACT_DATA, False, "InvalidArgument", id="retract-before-deploy"),
    pytest.param(RISC_V_LOADER, DEPLOY_DATA, True, "IncorrectAuthority", id="another-authority"),
    pytest.param(REX_WASM_V1_LOADER, DEPLOY_DATA, False, "InvalidAccountOwner", id="account-of-the-other-loader"),
    pytest.param(RISC_V_LOADER, set_program_length_data(10 * 1024 * 1024), False, "InvalidRealloc",
                 id="length-past-the-largest-account"),
]


@pytest.mark.parametrize(("loader", "data", "other_authority", "error"), LOADER_REFUSALS)
def test_loader_refuses_with_the_instruction_error(node, payer, prefix, loader, data, other_authority, error):
    program = create_program_account(node, payer, prefix, RISC_V_LOADER, 100)
    authority = payer
    if other_authority:
        authority = SigningKey.generate()
        fund(node, key_of(authority), FUNDS)
    assert run_loader(node, authority, program, loader, data, prefix) == {"InstructionError": [0, error]}


UNDONE_WITH_THE_TRANSACTION = [
    pytest.param([write_data(0, b"abc"), write_data(99, b"xy")], [1, "AccountDataTooSmall"],
                 id="write-then-a-write-past-the-length"),
    pytest.param([write_data(8, b"abcdefgh"), write_data(11, b"XY"), write_data(99, b"xy")],
                 [2, "AccountDataTooSmall"], id="overlapping-writes-over-written-bytes-then-a-failure"),
    pytest.param([write_data(0, b"abc"), write_data(50, b"def"), DEPLOY_DATA, write_data(3, b"g")],
                 [3, "InvalidArgument"], id="writes-and-deploy-then-a-write-to-the-deployed-program"),
    pytest.param([DEPLOY_DATA, RETRACT_DATA, write_data(0, b"abc"), DEPLOY_DATA, DEPLOY_DATA],
                 [4, "InvalidArgument"], id="deploy-retract-write-deploy-then-deploy-again"),
]


@pytest.mark.parametrize(("calls", "error"), UNDONE_WITH_THE_TRANSACTION)
def test_failed_transaction_leaves_the_program_account_as_it_was(node, payer, prefix, calls, error):
    program = create_program_account(node, payer, prefix, RISC_V_LOADER, 100)
    assert run_loader(node, payer, program, RISC_V_LOADER, write_data(10, b"kept"), prefix) is None
    before = account(node, program)
    transaction_bytes = signed([payer], message([1, 0, 1], [key_of(payer), program, RISC_V_LOADER],
                                                [instruction(2, [1, 0], data) for data in calls], prefix))
    send(node, transaction_bytes)

    assert status_of(node, transaction_bytes[1:65])["err"] == {"InstructionError": error}
    assert account(node, program) == before
    assert account_data(node, program) == header(0, key_of(payer), 100) + bytes(10) + b"kept" + bytes(86)
    # The account takes the next write as before.
    assert run_loader(node, payer, program, RISC_V_LOADER, write_data(0, b"abc"), prefix) is None
    assert account_data(node, program) == header(0, key_of(payer), 100) + b"abc" + bytes(7) + b"kept" + bytes(86)
