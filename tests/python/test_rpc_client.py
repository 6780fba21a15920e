"""PyHttpRpcClient against the local node: every method's result with its exact keys in their order, the params
that reach the node (from the node's request log), the values that the methods fix themselves, and a secret
encrypted to the node's threshold key opened with its published secret. Records the node does not keep
(subscriptions, stake and token accounts, REX requests) are scripted with the node's result knob.

Every method of the class has a row in NODE_ANSWERS (a call that the node answers itself, whose value must be what
the node holds) and one in SCRIPTED (a call against a scripted reply, with the value and the params the node
received), or its reason in NOT_ANSWERED_BY_THE_NODE or NOT_SCRIPTED; the tests at the end of those tables fail
for a method in neither."""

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
from wire_assembly import SEND_CONFIG, b58decode, fund, now_ms, send, signed, transfer, transfer_data

CONFIG_HASH_PREFIX = 5498687617774800708
FEE = 5000
U64_MAX = 2**64 - 1

ACCOUNT_KEYS = ["kelvin", "owner", "data", "executable", "rentEpoch", "space"]
CONFIRMED_KEYS = ["signature", "executed", "err"]
META_KEYS = ["fee", "err", "logMessages", "innerInstructions", "computeUnitsConsumed"]
TRANSACTION_KEYS = ["signatures", "message", "validFrom"]
MESSAGE_KEYS = ["header", "accountKeys", "instructions"]
HEADER_KEYS = ["numRequiredSignatures", "numReadonlySignedAccounts", "numReadonlyUnsignedAccounts"]
INSTRUCTION_KEYS = ["programIdIndex", "accounts", "data"]
THRESHOLD_PUBLIC_KEY = "823e042e7aabecf42b91adb7801480211aaeaeeb3c2bb28e6d46e035fe901956"
# Fixed values whose base58 texts the expected params and results spell out.
KEY_BYTES = bytes(range(1, 33))
KEY = velmo.PyPublicKey(KEY_BYTES)
KEY_TEXT = b58(KEY_BYTES)
SIGNATURE_BYTES = bytes(range(1, 65))
SIGNATURE = velmo.PySignature(SIGNATURE_BYTES)
SIGNATURE_TEXT = b58(SIGNATURE_BYTES)


@pytest.fixture
def client(node):
    return velmo.PyHttpRpcClient(node.url)


def new_key():
    return velmo.public_key_from_keypair(velmo.generate_keypair())


def funded_signer(client, kelvin=10_000_000):
    """A PyNaCl key pair that holds `kelvin` after a confirmed airdrop."""
    signer = SigningKey.generate()
    key = velmo.PyPublicKey(bytes(signer.verify_key))
    assert client.request_airdrop_and_confirm(key, kelvin)["executed"] is True
    return signer


def transfer_bytes(signer, recipient, kelvin):
    """A transfer signed with PyNaCl, assembled byte by byte (not by the kit)."""
    return signed([signer], transfer(signer, recipient.to_bytes(), kelvin, CONFIG_HASH_PREFIX))


def params_of(node, method):
    """The params of each request of `method` in the node's log, in arrival order."""
    return [json.loads(entry["body"])["params"] for entry in node.requests() if entry["method"] == method]


def script(node, method, result):
    node.add_knob(kind="result", method=method, result=result)


class LineageRequest:
    def __init__(self, **attributes):
        self.__dict__.update(attributes)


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


# Every method: a call that the node answers itself, and a call against a scripted reply.

# The module's values that have no == of their own (they compare by identity), compared by their repr.
COMPARED_BY_REPR = (velmo.PyHash, velmo.PyPublicKey, velmo.PySignature, velmo.SecretSharingPubkey)


class Repr(str):
    """An expected value of COMPARED_BY_REPR written as its repr, for a class without constructor."""


def ordered(value):
    """`value` in a form whose == also compares the order of every dict's keys and the type of every scalar (True
    is no 1), with the values of COMPARED_BY_REPR as their repr."""
    if isinstance(value, dict):
        return [(key, ordered(item)) for key, item in value.items()]
    if isinstance(value, list):
        return [ordered(item) for item in value]
    if isinstance(value, COMPARED_BY_REPR):
        return repr(value)
    if isinstance(value, Repr):
        return str(value)
    return type(value), value


TRANSFERRED = 1234
OWNED_KELVIN = 9
V = {"version": 0}


class Held:
    """What the node holds for the calls that it answers itself, put there over its own JSON-RPC with transactions
    assembled byte by byte and signed with PyNaCl (wire_assembly), not by the kit: a payer's airdrop and its transfer
    of TRANSFERRED kelvin to a recipient, and an account of OWNED_KELVIN kelvin with data and an owner. What moves
    with the ledger (heights, counts, the epoch) is read from the node's own replies when a row needs it."""

    def __init__(self, node):
        self._node = node
        self._unsent = {}
        self.payer = SigningKey.generate()
        self.recipient, self.owner, self.owned, self.missing = new_key(), new_key(), new_key(), new_key()
        self.airdrop_target, self.confirmed_airdrop_target = new_key(), new_key()
        self.airdrop = fund(node, bytes(self.payer.verify_key), 10_000_000)
        self.valid_from = now_ms()
        self.message = transfer(self.payer, self.recipient.to_bytes(), TRANSFERRED, CONFIG_HASH_PREFIX,
                                self.valid_from)
        self.transfer = signed([self.payer], self.message)
        self.signature = send(node, self.transfer)["result"]
        fetched = self.result("getTransaction", {**V, "signature": self.signature})
        self.height, self.block_time = fetched["block_height"], fetched["block_time"]
        self.airdrop_height = self.result("getTransaction", {**V, "signature": self.airdrop})["block_height"]
        node.seed_account(pubkey=str(self.owned), kelvin=OWNED_KELVIN, owner=str(self.owner), data="AQID")
        # The transfer as the kit returns it: keys as lists of numbers, the instruction's program index first.
        self.meta = {"fee": FEE, "err": None, "logMessages": fetched["meta"]["logMessages"], "innerInstructions": [],
                     "computeUnitsConsumed": fetched["meta"]["computeUnitsConsumed"]}
        self.transaction = {
            "signatures": [list(self.transfer[1:65])],
            "message": {"header": {"numRequiredSignatures": 1, "numReadonlySignedAccounts": 0,
                                   "numReadonlyUnsignedAccounts": 1},
                        "accountKeys": [list(bytes(self.payer.verify_key)), list(self.recipient.to_bytes()), [0] * 32],
                        "instructions": [{"programIdIndex": 2, "accounts": [0, 1],
                                          "data": b58(transfer_data(TRANSFERRED))}]},
            "validFrom": self.valid_from}

    def result(self, method, *params):
        reply = self._node.rpc(method, list(params))
        assert "result" in reply, reply
        return reply["result"]

    def account(self):
        """The seeded account as the kit's lists return it, its owner as a list of numbers."""
        return {"kelvin": OWNED_KELVIN, "owner": list(self.owner.to_bytes()), "data": ["AQID", "base64"],
                "executable": False, "rentEpoch": U64_MAX, "space": 3}

    def unsent(self, name):
        """A transfer of the payer's that nothing here sends, signed when first asked for under `name`: the node
        takes a transaction only within its valid-from window."""
        if name not in self._unsent:
            self._unsent[name] = signed([self.payer], transfer(self.payer, new_key().to_bytes(), 1,
                                                               CONFIG_HASH_PREFIX))
        return self._unsent[name]

    def newest_signature(self, key):
        return self.result("getSignaturesForAddress", {**V, "address": str(key)})[0]["signature"]

    def block_height(self):
        return self.result("getBlockHeight", {**V, "minContextSlot": None})

    def epoch(self):
        return self.result("getEpochInfo", {**V, "config": None})["epoch"]

    # The node's own replies in the forms the kit returns them.

    def epoch_info(self):
        info = self.result("getEpochInfo", {**V, "config": None})
        return {key: info[key] for key in ("epoch", "slotIndex", "slotsInEpoch", "absoluteSlot", "blockHeight",
                                           "transactionCount")}

    def all_accounts(self):
        """Every account the node holds, each owner as a list of numbers."""
        return [{"pubkey": entry["pubkey"],
                 "account": {**entry["account"], "owner": list(b58decode(entry["account"]["owner"]))}}
                for entry in self.result("getAllAccounts", V)["value"]]

    def transactions(self):
        """The newest first, without block height and memo, a failure's error as its compact JSON text."""
        return [{"signature": info["signature"], "slot": info["slot"], "blockTime": info["blockTime"],
                 "err": None if info["err"] is None else json.dumps(info["err"], separators=(",", ":")),
                 "version": info["version"]} for info in self.result("getTransactions", V)["value"]]

    def validator_accounts(self):
        """The first seven members of each validator, their keys in camelCase."""
        return [{"commission": validator["commission"], "pubkey": validator["pubkey"],
                 "signingKey": validator["signing_key"], "withdrawalKey": validator["withdrawal_key"],
                 "stake": validator["stake"], "address": validator["address"],
                 "subdagSyncAddress": validator["subdag_sync_address"]}
                for validator in self.result("getValidatorAccounts", {**V, "use_frozen": False})["value"]]


@pytest.fixture(scope="module")
def held(local_node):
    return Held(local_node)


# Each row: the method, its arguments and the value it must return, the last two either as they are or as a
# function of Held, which is called after the method. Every method of the class has a row here, or a reason in
# NOT_ANSWERED_BY_THE_NODE.
NODE_ANSWERS = [
    pytest.param("get_blocks", lambda h: (h.airdrop_height, h.height), lambda h: [h.airdrop_height, h.height],
                 id="get_blocks"),
    pytest.param("get_health", (), '"ok"', id="get_health"),
    pytest.param("get_balance", lambda h: (h.recipient,), TRANSFERRED, id="get_balance"),
    pytest.param("get_epoch_info", (), lambda h: h.epoch_info(), id="get_epoch_info"),
    pytest.param("get_transaction", lambda h: (velmo.PySignature(h.transfer[1:65]),),
                 lambda h: {"blockHeight": h.height, "blockTime": h.block_time, "meta": h.meta,
                            "transaction": h.transaction}, id="get_transaction"),
    pytest.param("request_airdrop", lambda h: (h.airdrop_target, 5),
                 lambda h: velmo.PySignature.from_string(h.newest_signature(h.airdrop_target)), id="request_airdrop"),
    pytest.param("get_account_info", lambda h: (h.owned,),
                 lambda h: {"kelvin": OWNED_KELVIN, "owner": b58(h.owner.to_bytes()), "executable": False,
                            "rent_epoch": U64_MAX, "data": ["AQID", "base64"], "space": 3}, id="get_account_info"),
    pytest.param("get_all_accounts", (), lambda h: h.all_accounts(), id="get_all_accounts"),
    pytest.param("get_block_height", (), lambda h: h.block_height(), id="get_block_height"),
    pytest.param("get_rex_requests", lambda h: (h.recipient, None), [], id="get_rex_requests"),
    pytest.param("get_transactions", (), lambda h: h.transactions(), id="get_transactions"),
    pytest.param("send_transaction", lambda h: (h.unsent("send_transaction"),),
                 lambda h: velmo.PySignature(h.unsent("send_transaction")[1:65]), id="send_transaction"),
    pytest.param("get_cluster_nodes", (), lambda h: h.result("getClusterNodes", None)["nodes"],
                 id="get_cluster_nodes"),
    pytest.param("is_blockhash_valid",
                 lambda h: (velmo.PyHash(b58decode(h.result("getBlock", {**V, "blockHeight": h.height,
                                                                          "config": None})["blockhash"])),),
                 True, id="is_blockhash_valid"),
    pytest.param("confirm_transaction", lambda h: (h.signature,),
                 lambda h: {"signature": h.signature, "executed": True, "err": None}, id="confirm_transaction"),
    pytest.param("get_fee_for_message", lambda h: (b58(h.message),), {"value": FEE}, id="get_fee_for_message"),
    pytest.param("get_validator_health", (), {"status": "ok"}, id="get_validator_health"),
    pytest.param("get_workflow_lineage", lambda h: (LineageRequest(signature=h.signature),),
                 lambda h: h.result("getWorkflowLineage", {**V, "signature": h.signature, "maxDepth": None,
                                                           "includeEvents": None}), id="get_workflow_lineage"),
    pytest.param("get_accounts_by_owner", lambda h: (h.owner,),
                 lambda h: [[{"pubkey": list(h.owned.to_bytes()), "account": h.account()}],
                            {"hasMore": False, "nextCursor": None}], id="get_accounts_by_owner"),
    pytest.param("get_multiple_accounts", lambda h: ([h.owned, h.missing],), lambda h: [h.account(), None],
                 id="get_multiple_accounts"),
    pytest.param("get_rex_missed_duties", lambda h: (h.recipient, "1"), [], id="get_rex_missed_duties"),
    pytest.param("get_transaction_count", (), lambda h: h.result("getTransactionCount", V)["value"],
                 id="get_transaction_count"),
    pytest.param("get_config_hash_prefix", (), CONFIG_HASH_PREFIX, id="get_config_hash_prefix"),
    # Every status with the reply's context slot.
    pytest.param("get_signature_statuses", lambda h: ([h.signature, h.airdrop],),
                 lambda h: [{"slot": h.block_height(), "executed": True, "err": None}] * 2,
                 id="get_signature_statuses"),
    pytest.param("get_validator_accounts", (), lambda h: h.validator_accounts(), id="get_validator_accounts"),
    pytest.param("send_admin_transaction", lambda h: (json.dumps({"newEpoch": h.epoch() + 1, "validators": []}),),
                 {"success": True}, id="send_admin_transaction"),
    pytest.param("get_connected_full_nodes", (), [], id="get_connected_full_nodes"),
    pytest.param("get_connected_validators", (), [], id="get_connected_validators"),
    pytest.param("get_secret_sharing_pubkey", (),
                 lambda h: Repr(f'SecretSharingPubkey(public_key="{THRESHOLD_PUBLIC_KEY}", epoch={h.epoch()})'),
                 id="get_secret_sharing_pubkey"),
    pytest.param("get_signatures_for_address", lambda h: (h.recipient,),
                 lambda h: [{"signature": h.signature, "blockHeight": h.height, "blockTime": h.block_time,
                             "err": None}], id="get_signatures_for_address"),
    pytest.param("get_triggered_transactions", lambda h: (h.recipient, None), [], id="get_triggered_transactions"),
    pytest.param("request_airdrop_and_confirm", lambda h: (h.confirmed_airdrop_target, 5),
                 lambda h: {"signature": h.newest_signature(h.confirmed_airdrop_target), "executed": True,
                            "err": None}, id="request_airdrop_and_confirm"),
    pytest.param("get_block_height_with_config", lambda h: (h.height,), lambda h: h.block_height(),
                 id="get_block_height_with_config"),
    pytest.param("send_and_confirm_transaction", lambda h: (h.unsent("send_and_confirm_transaction"),),
                 lambda h: {"signature": b58(h.unsent("send_and_confirm_transaction")[1:65]), "executed": True,
                            "err": None}, id="send_and_confirm_transaction"),
    pytest.param("get_minimum_balance_for_rent_exemption", (100,), 1_586_880,  # (128 + 100) * 3480 * 2
                 id="get_minimum_balance_for_rent_exemption"),
    pytest.param("get_block", lambda h: (h.height,), lambda h: {
        "blockhash": h.result("getBlock", {**V, "blockHeight": h.height, "config": None})["blockhash"],
        "blockHeight": h.height, "blockTime": h.block_time,
        "transactions": [{"transaction": h.transaction, "meta": h.meta}], "signatures": None}, id="get_block"),
]

# The methods without a row in NODE_ANSWERS, and why.
NOT_ANSWERED_BY_THE_NODE = {
    "get_subscription": "the node keeps no subscriptions: it answers \"Subscription not found\"",
    "get_stake_account": "the node keeps no stake accounts: the method refuses the null it answers "
                         "(test_stake_account_must_exist)",
    "get_token_account_balance": "the node keeps no token accounts: it answers \"not a token account\"",
}


def resolved(column, held):
    return column(held) if callable(column) else column


@pytest.mark.parametrize(("method", "arguments", "value"), NODE_ANSWERS)
def test_a_call_that_the_node_answers_itself(client, held, method, arguments, value):
    returned = getattr(client, method)(*resolved(arguments, held))
    assert ordered(returned) == ordered(resolved(value, held))


ACCOUNT = {"kelvin": 3, "owner": KEY_TEXT, "data": ["AQI=", "base64"], "executable": True, "rentEpoch": 7, "space": 2}
ACCOUNT_READ = {**ACCOUNT, "owner": list(KEY_BYTES)}
CONTEXT = {"slot": 1}
TRANSACTION = {"signatures": [SIGNATURE_TEXT],
               "message": {"accountKeys": [KEY_TEXT],
                           "header": {"numRequiredSignatures": 1, "numReadonlySignedAccounts": 0,
                                      "numReadonlyUnsignedAccounts": 0},
                           "instructions": [{"accounts": [0], "data": "d", "programIdIndex": 0}]},
               "validFrom": 6}
TRANSACTION_READ = {"signatures": [list(SIGNATURE_BYTES)],
                    "message": {"header": TRANSACTION["message"]["header"], "accountKeys": [list(KEY_BYTES)],
                                "instructions": [{"programIdIndex": 0, "accounts": [0], "data": "d"}]},
                    "validFrom": 6}
META = {"err": None, "fee": 5}
META_READ = {"fee": 5, "err": None, "logMessages": None, "innerInstructions": None, "computeUnitsConsumed": None}
FETCHED = {"context": CONTEXT, "block_height": 4, "block_time": -2, "transaction": TRANSACTION, "meta": META}
REX_REQUEST = {"creator": "c", "nonce": "1", "isActive": False, "description": "d", "updateFrequency": "f",
               "startingTimestamp": "s", "createdAt": "a", "validatorsPerDuty": 2, "rexRequestDelayMs": 9,
               "duties": [{"targetTimestamp": "t", "assignedValidators": ["v"]}]}
CLUSTER_NODE = {"stake": 2, "address": "x", "hostname": "h", "authorityPubkey": "a", "protocolPubkey": "p",
                "networkPubkey": "n", "lastCommittedRound": 7}
VALIDATOR = {"commission": 1, "pubkey": "p", "signing_key": "s", "withdrawal_key": "w", "stake": 2, "address": "a",
             "subdag_sync_address": "d", "hostname": "h", "authority_key": "k", "protocol_key": "k",
             "network_key": "k", "registration_time": 1, "last_update": 1, "unbonding_periods": {},
             "lockup_period": 1, "commission_rate": 1, "new_commission_rate": None, "earliest_shutdown": None}
STAKE = {"state": "active", "kelvins": 8, "delegated_balance": 6, "undelegated_balance": 2, "activation_requested": 3,
         "deactivation_requested": None, "validator": "v", "admin_authority": "a", "withdraw_authority": "w",
         "reward_receiver": "r"}
LINEAGE = {"lineage": {"workflowNodes": []}, "leaves": ["a"], "truncated": True, "truncationReason": "maxDepth",
           "continuationHints": ["h"]}

# Each row: the method, its arguments, the wire method it sends, the result the node is told to answer it with, the
# value the method must return and the params the node must receive. The results are none that the node's own
# handlers would give. Every method of the class has a row here, or a reason in NOT_SCRIPTED.
SCRIPTED = [
    pytest.param("get_blocks", (2, 9), "getBlocks", [9, 2], [9, 2], [{**V, "startSlot": 2, "endSlot": 9}],
                 id="get_blocks"),
    pytest.param("get_health", (), "getHealth", "degraded", '"degraded"', [V], id="get_health"),
    pytest.param("get_balance", (KEY,), "getBalance", {"context": CONTEXT, "value": U64_MAX}, U64_MAX,
                 [{**V, "address": KEY_TEXT}], id="get_balance"),
    pytest.param("get_epoch_info", (), "getEpochInfo",
                 {"absoluteSlot": 1, "blockHeight": 2, "epoch": 3, "slotIndex": 4, "slotsInEpoch": 5,
                  "transactionCount": 6},
                 {"epoch": 3, "slotIndex": 4, "slotsInEpoch": 5, "absoluteSlot": 1, "blockHeight": 2,
                  "transactionCount": 6}, [{**V, "config": {"minContextSlot": None}}], id="get_epoch_info"),
    pytest.param("get_transaction", (SIGNATURE,), "getTransaction", FETCHED,
                 {"blockHeight": 4, "blockTime": -2, "meta": META_READ, "transaction": TRANSACTION_READ},
                 [{**V, "signature": SIGNATURE_TEXT}], id="get_transaction"),
    pytest.param("request_airdrop", (KEY, 5), "requestAirdrop", SIGNATURE_TEXT, SIGNATURE,
                 [{**V, "pubkey": KEY_TEXT, "kelvins": 5}], id="request_airdrop"),
    pytest.param("get_account_info", (KEY,), "getAccountInfo", {"context": CONTEXT, "value": ACCOUNT},
                 {"kelvin": 3, "owner": KEY_TEXT, "executable": True, "rent_epoch": 7, "data": ["AQI=", "base64"],
                  "space": 2}, [{**V, "address": KEY_TEXT, "config": {"dataSlice": None, "minContextSlot": None}}],
                 id="get_account_info"),
    pytest.param("get_all_accounts", (), "getAllAccounts",
                 {"context": CONTEXT, "value": [{"pubkey": "not a key", "account": ACCOUNT}]},
                 [{"pubkey": "not a key", "account": ACCOUNT_READ}], [V], id="get_all_accounts"),
    pytest.param("get_block_height", (), "getBlockHeight", U64_MAX, U64_MAX, [{**V, "minContextSlot": None}],
                 id="get_block_height"),
    pytest.param("get_rex_requests", (KEY, "1"), "getRexRequests", {"rex_requests": [REX_REQUEST]}, [REX_REQUEST],
                 [{**V, "creator": KEY_TEXT, "nonce": "1"}], id="get_rex_requests"),
    pytest.param("get_subscription", (KEY, "n"), "getSubscription",
                 {"context": CONTEXT, "subscription": {"kind": "Persistent", "topic": "t", "subscriber": "s",
                                                       "event_account": "e", "timestamp_range": None,
                                                       "instructions": []}},
                 {"kind": "Persistent", "topic": "t", "instructions": [], "subscriber": "s", "event_account": "e",
                  "timestamp_range": None}, [{**V, "subscriber": KEY_TEXT, "nonce": "n"}], id="get_subscription"),
    pytest.param("get_transactions", (), "getTransactions",
                 {"context": CONTEXT, "value": [{"signature": "S", "slot": 4, "blockHeight": 3, "blockTime": -1,
                                                 "err": {"Custom": 2}, "memo": "m", "version": "legacy"}]},
                 [{"signature": "S", "slot": 4, "blockTime": -1, "err": '{"Custom":2}', "version": "legacy"}], [V],
                 id="get_transactions"),
    pytest.param("send_transaction", (b"\x01\x02\x03",), "sendTransaction", SIGNATURE_TEXT, SIGNATURE,
                 [{**V, "transaction": "AQID", "config": SEND_CONFIG}], id="send_transaction"),
    pytest.param("get_cluster_nodes", (), "getClusterNodes", {"nodes": [CLUSTER_NODE]}, [CLUSTER_NODE], [None],
                 id="get_cluster_nodes"),
    pytest.param("get_stake_account", (KEY,), "getStakeAccount", {"context": CONTEXT, "value": STAKE},
                 {"state": "active", "kelvins": 8, "delegatedBalance": 6, "undelegatedBalance": 2,
                  "activationRequested": 3, "deactivationRequested": None, "validator": "v", "adminAuthority": "a",
                  "withdrawAuthority": "w", "rewardReceiver": "r"},
                 [{**V, "pubkey": KEY_TEXT, "use_frozen": False}], id="get_stake_account"),
    pytest.param("is_blockhash_valid", (velmo.PyHash(bytes(32)),), "isBlockhashValid",
                 {"context": CONTEXT, "value": True}, True, [{**V, "blockhash": b58(bytes(32))}],
                 id="is_blockhash_valid"),
    # One lookup, which finds the transaction run.
    pytest.param("confirm_transaction", (SIGNATURE_TEXT,), "getTransaction", FETCHED,
                 {"signature": SIGNATURE_TEXT, "executed": True, "err": None}, [{**V, "signature": SIGNATURE_TEXT}],
                 id="confirm_transaction"),
    pytest.param("get_fee_for_message", ("m",), "getFeeForMessage", {"context": CONTEXT, "value": 7}, {"value": 7},
                 [{**V, "message": "m"}], id="get_fee_for_message"),
    pytest.param("get_validator_health", (), "getValidatorHealth", {"status": "behind"}, {"status": "behind"}, [V],
                 id="get_validator_health"),
    pytest.param("get_workflow_lineage", (LineageRequest(signature=SIGNATURE_TEXT, max_depth=2, include_events=False),),
                 "getWorkflowLineage", LINEAGE, LINEAGE,
                 [{**V, "signature": SIGNATURE_TEXT, "maxDepth": 2, "includeEvents": False}],
                 id="get_workflow_lineage"),
    pytest.param("get_accounts_by_owner", (KEY,), "getAccountsByOwner",
                 {"context": CONTEXT, "value": [{"pubkey": KEY_TEXT, "account": ACCOUNT}],
                  "pagination": {"has_more": True, "next_cursor": "c"}},
                 [[{"pubkey": list(KEY_BYTES), "account": ACCOUNT_READ}], {"hasMore": True, "nextCursor": "c"}],
                 [{**V, "owner": KEY_TEXT, "filter": {"type": "programAccounts"}, "config": {}}],
                 id="get_accounts_by_owner"),
    pytest.param("get_multiple_accounts", ([KEY],), "getMultipleAccounts",
                 {"context": CONTEXT, "value": [None, ACCOUNT]}, [None, ACCOUNT_READ],
                 [{**V, "addresses": [KEY_TEXT]}], id="get_multiple_accounts"),
    pytest.param("get_rex_missed_duties", (KEY, "7"), "getRexMissedDuties",
                 {"missedDutiesAtProposalRounds": [5, 3, 5]}, [5, 3, 5], [{**V, "creator": KEY_TEXT, "nonce": "7"}],
                 id="get_rex_missed_duties"),
    pytest.param("get_transaction_count", (), "getTransactionCount", {"context": CONTEXT, "value": 12}, 12, [V],
                 id="get_transaction_count"),
    pytest.param("get_config_hash_prefix", (), "getRecentValidatorConfigHash", {"configHashPrefix": 7}, 7, [V],
                 id="get_config_hash_prefix"),
    pytest.param("get_signature_statuses", ([SIGNATURE_TEXT],), "getSignatureStatuses",
                 {"context": {"slot": 9}, "value": [{"slot": 2, "err": None, "executed": False}]},
                 [{"slot": 9, "executed": False, "err": None}], [{**V, "signatures": [SIGNATURE_TEXT]}],
                 id="get_signature_statuses"),
    pytest.param("get_validator_accounts", (), "getValidatorAccounts", {"context": CONTEXT, "value": [VALIDATOR]},
                 [{"commission": 1, "pubkey": "p", "signingKey": "s", "withdrawalKey": "w", "stake": 2,
                   "address": "a", "subdagSyncAddress": "d"}], [{**V, "use_frozen": False}],
                 id="get_validator_accounts"),
    # The node itself refuses epoch 0, which does not move forward.
    pytest.param("send_admin_transaction", ('{"newEpoch": 0, "validators": []}',), "submitEpochChange",
                 {"success": True}, {"success": True},
                 [{**V, "newEpoch": 0, "validators": [], "consensusConfig": None}], id="send_admin_transaction"),
    pytest.param("get_connected_full_nodes", (), "getConnectedFullNodes", [["b", 5]],
                 [{"publicKey": "b", "connectedMs": 5}], [V], id="get_connected_full_nodes"),
    pytest.param("get_connected_validators", (), "getConnectedValidators", [7, 0], [7, 0], [V],
                 id="get_connected_validators"),
    pytest.param("get_secret_sharing_pubkey", (), "getSecretSharingPubkey", {"pubkey": "ab", "epoch": 7},
                 Repr('SecretSharingPubkey(public_key="ab", epoch=7)'), [None], id="get_secret_sharing_pubkey"),
    pytest.param("get_token_account_balance", (KEY,), "getTokenAccountBalance",
                 {"context": CONTEXT, "value": {"amount": "25", "decimals": 0, "uiAmountString": "25"}},
                 {"amount": "25", "decimals": 0, "uiAmountString": "25"}, [{**V, "address": KEY_TEXT}],
                 id="get_token_account_balance"),
    pytest.param("get_signatures_for_address", (KEY,), "getSignaturesForAddress",
                 [{"signature": "b", "blockHeight": 2, "blockTime": -1, "err": "AccountInUse"}],
                 [{"signature": "b", "blockHeight": 2, "blockTime": -1, "err": "AccountInUse"}],
                 [{**V, "address": KEY_TEXT}], id="get_signatures_for_address"),
    pytest.param("get_triggered_transactions", (KEY, 3), "getTriggeredTransactions",
                 {"transactions": [{"signature": "b", "blockNumber": 9}]}, [{"signature": "b", "blockNumber": 9}],
                 [KEY_TEXT, "3"], id="get_triggered_transactions"),
    pytest.param("get_block_height_with_config", (4,), "getBlockHeight", 77, 77, [{**V, "minContextSlot": 4}],
                 id="get_block_height_with_config"),
    pytest.param("get_minimum_balance_for_rent_exemption", (3,), "getMinimumBalanceForRentExemption", 99, 99,
                 [{**V, "data_length": 3}], id="get_minimum_balance_for_rent_exemption"),
    pytest.param("get_block", (5,), "getBlock",
                 {"blockhash": "H", "previousBlockhash": "P", "blockHeight": 5, "blockTime": -1,
                  "transactions": [{"transaction": TRANSACTION, "meta": META}]},
                 {"blockhash": "H", "blockHeight": 5, "blockTime": -1,
                  "transactions": [{"transaction": TRANSACTION_READ, "meta": META_READ}], "signatures": None},
                 [{**V, "blockHeight": 5, "config": {"transactionDetails": "full"}}], id="get_block"),
]

# The methods without a row in SCRIPTED, and why.
NOT_SCRIPTED = {
    "request_airdrop_and_confirm": "needs two replies, the airdrop's and its confirmation's lookup: "
                                   "request_airdrop's row and confirm_transaction's have one each",
    "send_and_confirm_transaction": "needs two replies, the transaction's and its confirmation's lookup: "
                                    "send_transaction's row and confirm_transaction's have one each",
}


@pytest.mark.parametrize(("method", "arguments", "wire_method", "result", "value", "params"), SCRIPTED)
def test_a_call_against_a_scripted_reply(client, node, method, arguments, wire_method, result, value, params):
    script(node, wire_method, result)
    assert ordered(getattr(client, method)(*arguments)) == ordered(value)
    # One request, the scripted one: the value cannot have come from the node's own handler.
    assert [entry["method"] for entry in node.requests()] == [wire_method]
    assert params_of(node, wire_method) == [params]


CLASS_METHODS = [name for name in vars(velmo.PyHttpRpcClient) if not name.startswith("__")]


@pytest.mark.parametrize(("table", "rows", "reasons"), [
    pytest.param("NODE_ANSWERS", NODE_ANSWERS, NOT_ANSWERED_BY_THE_NODE, id="node-answers"),
    pytest.param("SCRIPTED", SCRIPTED, NOT_SCRIPTED, id="scripted"),
])
def test_every_reason_is_for_a_method_of_the_class_without_a_row(table, rows, reasons):
    rowed = {row.values[0] for row in rows}
    assert [method for method in reasons if method in rowed or method not in CLASS_METHODS] == []


@pytest.mark.parametrize("method", CLASS_METHODS)
def test_each_method_has_a_call_that_the_node_answers_itself(method):
    assert method in {row.values[0] for row in NODE_ANSWERS} or method in NOT_ANSWERED_BY_THE_NODE, \
        f"{method} has no row in NODE_ANSWERS of tests/python/test_rpc_client.py, nor a reason in " \
        "NOT_ANSWERED_BY_THE_NODE"


@pytest.mark.parametrize("method", CLASS_METHODS)
def test_each_method_has_a_call_against_a_scripted_reply(method):
    assert method in {row.values[0] for row in SCRIPTED} or method in NOT_SCRIPTED, \
        f"{method} has no row in SCRIPTED of tests/python/test_rpc_client.py, nor a reason in NOT_SCRIPTED"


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
