"""PyHttpRpcClient against the local node: every method's result with its exact keys in their order, the params
that reach the node (from the node's request log), the values that the methods fix themselves, and a secret
encrypted to the node's threshold key opened with its published secret. Records the node does not keep
(subscriptions, stake and token accounts, REX requests) are scripted with the node's result knob. Every method's
call that the node answers itself and call against a scripted reply are in test_rpc_client_values.py."""

import json
import math
import pathlib
import subprocess
import sys

import pytest
from localnode.threshold import decrypt_secret
from nacl.signing import SigningKey

import velmo_py_cdk as velmo
from helpers import raises_noted, raises_text
from oracles import base58 as b58
from rpc_client_support import (CONFIG_HASH_PREFIX, FEE, THRESHOLD_PUBLIC_KEY, U64_MAX, LineageRequest, new_key,
                                params_of, script)
from wire_assembly import signed, transfer

ACCOUNT_KEYS = ["kelvin", "owner", "data", "executable", "rentEpoch", "space"]
CONFIRMED_KEYS = ["signature", "executed", "err"]
META_KEYS = ["fee", "err", "logMessages", "innerInstructions", "computeUnitsConsumed"]
TRANSACTION_KEYS = ["signatures", "message", "validFrom"]
MESSAGE_KEYS = ["header", "accountKeys", "instructions"]
HEADER_KEYS = ["numRequiredSignatures", "numReadonlySignedAccounts", "numReadonlyUnsignedAccounts"]
INSTRUCTION_KEYS = ["programIdIndex", "accounts", "data"]


@pytest.fixture
def client(node):
    return velmo.PyHttpRpcClient(node.url)


def funded_signer(client, kelvin=10_000_000):
    """A PyNaCl key pair that holds `kelvin` after a confirmed airdrop."""
    signer = SigningKey.generate()
    key = velmo.PyPublicKey(bytes(signer.verify_key))
    assert client.request_airdrop_and_confirm(key, kelvin)["executed"] is True
    return signer


def transfer_bytes(signer, recipient, kelvin):
    """A transfer signed with PyNaCl, assembled byte by byte (not by the kit)."""
    return signed([signer], transfer(signer, recipient.to_bytes(), kelvin, CONFIG_HASH_PREFIX))


# The class's methods in the order it lists them (a new method goes at the end): the name, the parameters of its
# text signature (every one required), and the documentation after the signature.
METHODS = [
    ("get_blocks", "($self, start_height, end_height)", "Get block heights in a range."),
    ("get_health", "($self)", "Get health status"),
    ("get_balance", "($self, pubkey)", "Get account balance"),
    ("get_epoch_info", "($self)", "Get epoch information"),
    ("get_transaction", "($self, signature)", "Get transaction information"),
    ("request_airdrop", "($self, pubkey, amount)", "Request airdrop (testnet/devnet only)"),
    ("get_account_info", "($self, pubkey)", "Get account info"),
    ("get_all_accounts", "($self)", "Get all accounts on chain with optional config."),
    ("get_block_height", "($self)",
     "Get current block height from the blockchain.\n\n"
     "The block height is a measure of blockchain progress, representing the number\n"
     "of blocks that have been produced since genesis.\n\n# Returns\n\nThe current finalized block height as a u64."),
    ("get_rex_requests", "($self, creator, nonce)", "Get REX requests for a creator."),
    ("get_subscription", "($self, subscriber, nonce)", "Get subscription for a subscriber and nonce"),
    ("get_transactions", "($self)", "Get recent transactions."),
    ("send_transaction", "($self, transaction)", "Send a transaction"),
    ("get_cluster_nodes", "($self)", "Get cluster node information."),
    ("get_stake_account", "($self, pubkey)", "Get stake account info."),
    ("is_blockhash_valid", "($self, blockhash)", "Check if blockhash is valid"),
    ("confirm_transaction", "($self, signature)", "Confirm a transaction by signature string."),
    ("get_fee_for_message", "($self, message)", "Get the fee for a given message (base58-encoded)."),
    ("get_validator_health", "($self)", "Get validator health info."),
    ("get_workflow_lineage", "($self, request)",
     "Get workflow lineage \u2014 accepts a GetWorkflowLineageRequest Python object."),
    ("get_accounts_by_owner", "($self, owner)", "Get all accounts owned by a program."),
    ("get_multiple_accounts", "($self, pubkeys)", "Get info for multiple accounts in a single call."),
    ("get_rex_missed_duties", "($self, creator, nonce)", "Get REX missed duties."),
    ("get_transaction_count", "($self)", "Get transaction count"),
    ("get_config_hash_prefix", "($self)", "Get the config hash prefix."),
    ("get_signature_statuses", "($self, signatures)", "Get signature statuses (takes a list of signature strings)"),
    ("get_validator_accounts", "($self)", "Get validator accounts."),
    ("send_admin_transaction", "($self, request_json)", "Send an admin/epoch-change transaction."),
    ("get_connected_full_nodes", "($self)", "Get connected full nodes."),
    ("get_connected_validators", "($self)", "Get connected validators (returns list of validator IDs)."),
    ("get_secret_sharing_pubkey", "($self)",
     "Get the active threshold public key used for secret sharing.\n\n"
     "Returns a `SecretSharingPubkey` carrying both the compressed Ristretto\n"
     "key and its epoch. Pass the result directly to `encrypt_secret()`."),
    ("get_token_account_balance", "($self, pubkey)", "Get token account balance."),
    ("get_signatures_for_address", "($self, address)", "Get signatures for an address."),
    ("get_triggered_transactions", "($self, subscription_account, limit)", "Get triggered transactions"),
    ("request_airdrop_and_confirm", "($self, pubkey, amount)", "Request airdrop and wait for confirmation."),
    ("get_block_height_with_config", "($self, min_context_slot)",
     "Get block height with optional min context slot configuration."),
    ("send_and_confirm_transaction", "($self, transaction)", "Send a transaction and wait for confirmation."),
    ("get_minimum_balance_for_rent_exemption", "($self, size)", "Get minimum balance for rent exemption"),
    ("get_block", "($self, block_height)", "Get a block by height."),
]


def test_the_class_and_its_methods():
    cls = velmo.PyHttpRpcClient
    assert (cls.__text_signature__, cls.__doc__) == ("(url)", "Python-compatible wrapper for HttpRpcClient")
    methods = [(name, member.__text_signature__, member.__doc__) for name, member in vars(cls).items()
               if not name.startswith("__")]
    assert methods == METHODS
    assert velmo.airdrop_vmo.__doc__ == "Request airdrop with amount in VMO"


# Accounts, airdrops and confirmation.

def test_airdrop_balance_and_account_info(client, node):
    key = new_key()
    signature = client.request_airdrop(key, 7_000_000)
    assert type(signature) is velmo.PySignature
    confirmed = client.confirm_transaction(str(signature))
    assert confirmed == {"signature": str(signature), "executed": True, "err": None}
    assert list(confirmed) == CONFIRMED_KEYS
    assert client.get_balance(key) == 7_000_000
    info = client.get_account_info(key)
    assert list(info) == ["kelvin", "owner", "executable", "rent_epoch", "data", "space"]
    assert info == {"kelvin": 7_000_000, "owner": "11111111111111111111111111111111", "executable": False,
                    "rent_epoch": U64_MAX, "data": ["", "base64"], "space": 0}
    assert params_of(node, "requestAirdrop") == [[{"version": 0, "pubkey": str(key), "kelvins": 7_000_000}]]


def test_account_info_of_a_missing_account_is_an_error(client):
    key = new_key()
    with raises_text(f"[Network:2003] Account does not exist: {key}"):
        client.get_account_info(key)


@pytest.mark.parametrize(("vmo_amount", "kelvins"), [
    pytest.param(1.5, 1_500_000_000, id="one-and-a-half"),
    # The products lie just below their whole kelvin in double precision: 1000999999.9999999, 2009999999.9999998.
    pytest.param(1.001, 1_001_000_000, id="product-just-below"),
    pytest.param(2.01, 2_010_000_000, id="another-just-below"),
    pytest.param(2.5e-9, 3, id="half-away-from-zero"),
    pytest.param(2.4999999e-9, 2, id="just-below-half"),
    pytest.param(5, 5_000_000_000, id="int"),
    pytest.param(-1.0, 0, id="negative"),
    pytest.param(-0.5, 0, id="negative-fraction"),
    pytest.param(math.nan, 0, id="nan"),
    pytest.param(1e12, U64_MAX, id="saturated"),
    pytest.param(math.inf, U64_MAX, id="infinite"),
])
def test_airdrop_vmo_sends_the_nearest_kelvins_saturated(client, node, vmo_amount, kelvins):
    key = new_key()
    assert type(velmo.airdrop_vmo(client, key, vmo_amount)) is velmo.PySignature
    assert params_of(node, "requestAirdrop") == [[{"version": 0, "pubkey": str(key), "kelvins": kelvins}]]


def test_send_and_confirm_transfers(client, node):
    signer = funded_signer(client)
    recipient = new_key()
    transaction = transfer_bytes(signer, recipient, 1000)
    signature = client.send_transaction(list(transaction))  # any sequence of ints is taken as bytes
    assert signature.to_bytes() == transaction[1:65]
    sent = params_of(node, "sendTransaction")[-1][0]
    assert sent["config"] == {"encoding": "base64", "maxRetries": 0, "minContextSlot": None, "skipPreflight": True,
                              "waitForExecution": False}
    second = transfer_bytes(signer, recipient, 2000)
    confirmed = client.send_and_confirm_transaction(bytearray(second))
    assert confirmed == {"signature": b58(second[1:65]), "executed": True, "err": None}
    assert client.get_balance(recipient) == 3000


def test_a_failed_transaction_is_a_result_not_an_error(client, node):
    signer = funded_signer(client)
    node.add_knob(kind="transactionError", method="sendTransaction", error="AccountInUse")
    confirmed = client.send_and_confirm_transaction(transfer_bytes(signer, new_key(), 1))
    assert confirmed["executed"] is False and confirmed["err"] == '"AccountInUse"'


def test_get_transaction(client):
    signer = funded_signer(client)
    recipient = new_key()
    transaction = transfer_bytes(signer, recipient, 1234)
    signature = client.send_transaction(transaction)
    response = client.get_transaction(signature)
    assert list(response) == ["blockHeight", "blockTime", "meta", "transaction"]
    assert list(response["meta"]) == META_KEYS
    assert (response["meta"]["fee"], response["meta"]["err"]) == (FEE, None)
    body = response["transaction"]
    assert list(body) == TRANSACTION_KEYS and list(body["message"]) == MESSAGE_KEYS
    assert list(body["message"]["header"]) == HEADER_KEYS
    assert body["signatures"] == [list(transaction[1:65])]
    assert body["message"]["accountKeys"] == [list(bytes(signer.verify_key)), list(recipient.to_bytes()),
                                              [0] * 32]
    [instruction] = body["message"]["instructions"]
    assert list(instruction) == INSTRUCTION_KEYS and instruction["accounts"] == [0, 1]


def test_get_block_asks_for_full_details(client, node):
    signer = funded_signer(client)
    signature = client.send_transaction(transfer_bytes(signer, new_key(), 1))
    height = client.get_transaction(signature)["blockHeight"]
    node.reset()
    block = client.get_block(height)
    assert params_of(node, "getBlock") == [[{"version": 0, "blockHeight": height,
                                             "config": {"transactionDetails": "full"}}]]
    assert list(block) == ["blockhash", "blockHeight", "blockTime", "transactions", "signatures"]
    assert (block["blockHeight"], block["signatures"]) == (height, None)
    [entry] = block["transactions"]
    assert list(entry) == ["transaction", "meta"]
    assert entry["transaction"]["signatures"] == [list(signature.to_bytes())]


def test_signature_statuses(client, node):
    signer = funded_signer(client)
    first = client.send_transaction(transfer_bytes(signer, new_key(), 1))
    second = client.send_transaction(transfer_bytes(signer, new_key(), 2))
    statuses = client.get_signature_statuses([str(first), str(second)])
    assert [list(status) for status in statuses] == [["slot", "executed", "err"]] * 2
    # Every status carries the reply's context slot, not the slot of its own transaction.
    assert statuses[0]["slot"] == statuses[1]["slot"] == client.get_block_height()
    assert client.get_signature_statuses(()) == []
    assert params_of(node, "getSignatureStatuses")[-1] == [{"version": 0, "signatures": []}]


def test_multiple_accounts_keep_holes(client, node):
    first, missing, last = new_key(), new_key(), new_key()
    client.request_airdrop_and_confirm(first, 5)
    client.request_airdrop_and_confirm(last, 6)
    accounts = client.get_multiple_accounts([first, missing, last])
    assert accounts[1] is None
    assert [account["kelvin"] for account in (accounts[0], accounts[2])] == [5, 6]
    assert list(accounts[0]) == ACCOUNT_KEYS and accounts[0]["owner"] == [0] * 32
    assert client.get_multiple_accounts([]) == []
    assert params_of(node, "getMultipleAccounts")[-1] == [{"version": 0, "addresses": []}]


def test_all_accounts_and_accounts_by_owner(client, node):
    owner, owned = new_key(), new_key()
    node.seed_account(pubkey=str(owned), kelvin=9, owner=str(owner), data="AQID")
    entries = client.get_all_accounts()
    assert params_of(node, "getAllAccounts") == [[{"version": 0}]]
    [entry] = [entry for entry in entries if entry["pubkey"] == str(owned)]
    assert list(entry) == ["pubkey", "account"] and list(entry["account"]) == ACCOUNT_KEYS
    assert entry["account"]["owner"] == list(owner.to_bytes())

    accounts, pagination = client.get_accounts_by_owner(owner)
    assert params_of(node, "getAccountsByOwner") == [[{"version": 0, "owner": str(owner),
                                                       "filter": {"type": "programAccounts"}, "config": {}}]]
    assert [list(account) for account in accounts] == [["pubkey", "account"]]
    assert accounts[0]["pubkey"] == list(owned.to_bytes()) and accounts[0]["account"]["data"] == ["AQID", "base64"]
    assert pagination == {"hasMore": False, "nextCursor": None} and list(pagination) == ["hasMore", "nextCursor"]

    script(node, "getAccountsByOwner", {"context": {"slot": 1}, "value": []})
    assert client.get_accounts_by_owner(new_key()) == [[], None]


def test_recent_transactions(client, node):
    signature = client.request_airdrop(new_key(), 1)
    transactions = client.get_transactions()
    assert params_of(node, "getTransactions") == [[{"version": 0}]]
    assert list(transactions[0]) == ["signature", "slot", "blockTime", "err", "version"]
    assert transactions[0]["signature"] == str(signature)


def test_stake_account_must_exist(client, node):
    with raises_text("Expected a dict from the record's serialization"):
        client.get_stake_account(new_key())
    script(node, "getStakeAccount", {
        "context": {"slot": 1},
        "value": {"state": "unbonding", "kelvins": 9, "delegated_balance": 5, "undelegated_balance": 4,
                  "activation_requested": None, "deactivation_requested": 3, "validator": "v",
                  "admin_authority": "a", "withdraw_authority": "w", "reward_receiver": None}})
    stake = client.get_stake_account(new_key())
    assert list(stake.items()) == [
        ("state", "unbonding"), ("kelvins", 9), ("delegatedBalance", 5), ("undelegatedBalance", 4),
        ("activationRequested", None), ("deactivationRequested", 3), ("validator", "v"), ("adminAuthority", "a"),
        ("withdrawAuthority", "w"), ("rewardReceiver", None)]


def test_token_balance_and_subscription(client, node):
    script(node, "getTokenAccountBalance", {"context": {"slot": 1},
                                            "value": {"amount": "1500", "decimals": 3, "uiAmountString": "1.5"}})
    balance = client.get_token_account_balance(new_key())
    assert list(balance.items()) == [("amount", "1500"), ("decimals", 3), ("uiAmountString", "1.5")]

    script(node, "getSubscription", {"context": {"slot": 1}, "subscription": {
        "kind": "OneShot", "topic": "t", "subscriber": "s", "event_account": None, "timestamp_range": [3, 9],
        "instructions": [{"program_id": "p", "accounts": [{"pubkey": "b", "is_signer": True, "is_writable": False}],
                          "data": [1, 2, 255]}]}})
    subscriber = new_key()
    subscription = client.get_subscription(subscriber, "n-1")
    assert params_of(node, "getSubscription") == [[{"version": 0, "subscriber": str(subscriber), "nonce": "n-1"}]]
    assert subscription == {"kind": "OneShot", "topic": "t", "instructions": [
        {"program_id": "p", "accounts": [{"pubkey": "b", "is_signer": True, "is_writable": False}],
         "data": [1, 2, 255]}], "subscriber": "s", "event_account": None, "timestamp_range": [3, 9]}
    assert list(subscription) == ["kind", "topic", "instructions", "subscriber", "event_account", "timestamp_range"]
    assert list(subscription["instructions"][0]) == ["program_id", "accounts", "data"]


def test_plain_values(client, node):
    assert client.get_health() == '"ok"'
    assert client.get_config_hash_prefix() == CONFIG_HASH_PREFIX
    assert client.get_minimum_balance_for_rent_exemption(0) == 890_880
    height = client.get_block_height()
    assert client.get_block_height_with_config(None) == client.get_block_height_with_config(0) == height
    assert client.get_transaction_count() == height  # the node makes one block per transaction
    assert client.is_blockhash_valid(velmo.PyHash(bytes(32))) is False
    script(node, "isBlockhashValid", {"context": {"slot": 1}, "value": True})
    assert client.is_blockhash_valid(velmo.PyHash(bytes(32))) is True
    assert params_of(node, "getBlockHeight")[-2:] == [[{"version": 0, "minContextSlot": None}],
                                                      [{"version": 0, "minContextSlot": 0}]]
    epoch = client.get_epoch_info()
    assert list(epoch) == ["epoch", "slotIndex", "slotsInEpoch", "absoluteSlot", "blockHeight", "transactionCount"]


@pytest.mark.parametrize(("health", "quoted"), [
    pytest.param("a\nb", '"a\\nb"', id="line-feed"),
    pytest.param('say "hi"\\', '"say \\"hi\\"\\\\"', id="quote-and-backslash"),
    pytest.param("it's\t\r\x00", '"it\'s\\t\\r\\0"', id="single-quote-tab-nul"),
    pytest.param("\x01\x7f\x85", '"\\u{1}\\u{7f}\\u{85}"', id="control-characters"),
    pytest.param("é✓", '"é✓"', id="printable-unicode"),
    pytest.param("e\u0301\u00a0\u200b", '"e\\u{301}\\u{a0}\\u{200b}"', id="combining-and-unprintable"),
])
def test_health_comes_back_quoted(client, node, health, quoted):
    script(node, "getHealth", health)
    assert client.get_health() == quoted


# Network, validators and chain state.

def test_block_ranges(client, node):
    height = client.get_block_height()
    assert client.get_blocks(0, None) == list(range(height + 1))
    assert client.get_blocks(start_height=1, end_height=1) == [1]
    assert params_of(node, "getBlocks") == [[{"version": 0, "startSlot": 0, "endSlot": None}],
                                            [{"version": 0, "startSlot": 1, "endSlot": 1}]]


def test_fee_for_message(client, node):
    payer = new_key()
    builder = velmo.PyTransactionBuilder(payer, 0, CONFIG_HASH_PREFIX)
    builder.add_transfer_instruction(payer, new_key(), 1)
    assert client.get_fee_for_message(b58(bytes(builder.build()))) == {"value": FEE}  # one signature
    script(node, "getFeeForMessage", {"context": {"slot": 1}, "value": None})
    assert client.get_fee_for_message("unchecked") == {"value": None}
    assert params_of(node, "getFeeForMessage")[-1] == [{"version": 0, "message": "unchecked"}]


def test_cluster_and_validators(client, node):
    [cluster_node] = client.get_cluster_nodes()
    assert list(cluster_node) == ["stake", "address", "hostname", "authorityPubkey", "protocolPubkey",
                                  "networkPubkey", "lastCommittedRound"]
    [validator] = client.get_validator_accounts()
    assert params_of(node, "getValidatorAccounts") == [[{"version": 0, "use_frozen": False}]]
    assert list(validator) == ["commission", "pubkey", "signingKey", "withdrawalKey", "stake", "address",
                               "subdagSyncAddress"]
    assert validator["address"] == cluster_node["address"]
    assert client.get_validator_health() == {"status": "ok"}
    script(node, "getClusterNodes", {"nodes": []})
    assert client.get_cluster_nodes() == []

    assert client.get_connected_validators() == []
    script(node, "getConnectedValidators", [4294967295, 0])
    assert client.get_connected_validators() == [4294967295, 0]
    script(node, "getConnectedFullNodes", [["b", 5], ["a", U64_MAX]])
    nodes = client.get_connected_full_nodes()
    assert nodes == [{"publicKey": "b", "connectedMs": 5}, {"publicKey": "a", "connectedMs": U64_MAX}]
    assert [list(entry) for entry in nodes] == [["publicKey", "connectedMs"]] * 2


def test_rex_requests_and_missed_duties(client, node):
    creator = new_key()
    assert client.get_rex_requests(creator, None) == []
    script(node, "getRexRequests", {"rex_requests": [{
        "creator": "c", "nonce": "1", "isActive": True, "description": "d", "updateFrequency": "f",
        "startingTimestamp": "s", "createdAt": "a", "validatorsPerDuty": 2, "rexRequestDelayMs": 9,
        "duties": [{"targetTimestamp": "t", "assignedValidators": ["v2", "v1"]}]}]})
    [request] = client.get_rex_requests(creator, "1")
    assert list(request) == ["creator", "nonce", "isActive", "description", "updateFrequency",
                             "startingTimestamp", "createdAt", "validatorsPerDuty", "rexRequestDelayMs", "duties"]
    assert request["duties"] == [{"targetTimestamp": "t", "assignedValidators": ["v2", "v1"]}]
    script(node, "getRexMissedDuties", {"missedDutiesAtProposalRounds": [5, 3, 5]})
    assert client.get_rex_missed_duties(creator, "7") == [5, 3, 5]
    assert params_of(node, "getRexRequests") == [[{"version": 0, "creator": str(creator), "nonce": None}],
                                                 [{"version": 0, "creator": str(creator), "nonce": "1"}]]
    assert params_of(node, "getRexMissedDuties") == [[{"version": 0, "creator": str(creator), "nonce": "7"}]]
    with raises_noted(TypeError, "'NoneType' object cannot be converted to 'str'", "nonce"):
        client.get_rex_missed_duties(creator, None)


def test_signatures_and_triggered_transactions(client, node):
    key = new_key()
    signature = client.request_airdrop(key, 1)
    [info] = client.get_signatures_for_address(key)
    assert info == {"signature": str(signature), "blockHeight": info["blockHeight"], "blockTime": info["blockTime"],
                    "err": None}
    assert list(info) == ["signature", "blockHeight", "blockTime", "err"]
    assert params_of(node, "getSignaturesForAddress") == [[{"version": 0, "address": str(key)}]]

    assert client.get_triggered_transactions(key, None) == []
    script(node, "getTriggeredTransactions", {"transactions": [{"signature": "b", "blockNumber": 9}]})
    assert client.get_triggered_transactions(key, 10) == [{"signature": "b", "blockNumber": 9}]
    assert params_of(node, "getTriggeredTransactions") == [[str(key)], [str(key), "10"]]


@pytest.mark.parametrize(("attributes", "sent"), [
    pytest.param({"max_depth": 3, "include_events": True}, (3, True), id="both-set"),
    pytest.param({"max_depth": "3", "include_events": 1}, (None, None), id="str-depth-int-flag"),
    pytest.param({"max_depth": -1, "include_events": None}, (None, None), id="negative-depth"),
    pytest.param({"max_depth": 2**32}, (None, None), id="depth-above-u32"),
    pytest.param({}, (None, None), id="attributes-missing"),
])
def test_workflow_lineage_reads_attributes(client, node, attributes, sent):
    signature = client.request_airdrop(new_key(), 1)
    lineage = client.get_workflow_lineage(LineageRequest(signature=str(signature), **attributes))
    assert params_of(node, "getWorkflowLineage") == [[{"version": 0, "signature": str(signature),
                                                       "maxDepth": sent[0], "includeEvents": sent[1]}]]
    assert list(lineage) == ["lineage", "leaves", "truncated", "truncationReason", "continuationHints"]
    [workflow_node] = lineage["lineage"]["workflowNodes"]
    assert list(workflow_node) == ["id", "depth", "data", "subscriptions", "triggeredBy", "workflowChildren",
                                   "hasMoreChildren"]
    assert list(workflow_node["data"]) == ["blockHeight", "timestamp", "success", "instructionCount",
                                           "instructionProgramIds"]
    assert (lineage["leaves"], lineage["truncationReason"]) == ([str(signature)], "none")


def test_admin_epoch_change(client, node):
    address = client.get_cluster_nodes()[0]["address"]
    validator = {"stake": 1, "consensusAddress": "/ip4/10.0.0.1/udp/9000/quic-v1",
                 "subdagSyncAddress": "/dns/sync.example/tcp/1", "networkServiceAddress": address,
                 "hostname": "v1", "authorityKey": "a", "protocolKey": "p", "networkKey": "n", "signingKey": "s"}
    epoch = client.get_epoch_info()["epoch"]
    request = json.dumps({"newEpoch": epoch + 1, "validators": [validator], "consensusConfig": {"gcDepth": 50}})
    assert client.send_admin_transaction(request) == {"success": True}
    [[sent]] = params_of(node, "submitEpochChange")
    assert list(sent) == ["version", "newEpoch", "validators", "consensusConfig"]
    assert sent["validators"][0]["networkServiceAddress"] == address
    assert client.get_secret_sharing_pubkey().epoch == epoch + 1


def test_threshold_key_opens_with_the_published_secret(client):
    threshold_key = client.get_secret_sharing_pubkey()
    assert type(threshold_key) is velmo.SecretSharingPubkey
    assert threshold_key.public_key == THRESHOLD_PUBLIC_KEY
    creator = new_key()
    payload = velmo.encrypt_secret("api-token", creator, threshold_key)
    assert decrypt_secret(payload) == (b"api-token", creator.to_bytes(), threshold_key.epoch)


def test_quickstart_runs_against_a_node():
    """What `make demo` runs: the quickstart, given a fresh node's URL by the launcher."""
    root = pathlib.Path(__file__).resolve().parents[2]
    done = subprocess.run([sys.executable, str(root / "tools/localnode/launcher.py"), sys.executable,
                           str(root / "examples/quickstart.py")], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    # The airdrop, the transfer and the program call.
    assert done.stdout.count(", executed True") == 3
    assert "recipient     1.5 VMO" in done.stdout and "executable True" in done.stdout
