"""Every method of PyHttpRpcClient, against the local node: a call that the node answers itself, whose value must be
what the node holds (NODE_ANSWERS), and a call against a scripted reply, with the value and the params the node
received (SCRIPTED), or its reason in NOT_ANSWERED_BY_THE_NODE or NOT_SCRIPTED; the tests at the end fail for a
method in neither."""

import json

import pytest
from nacl.signing import SigningKey

import velmo_py_cdk as velmo
from oracles import base58 as b58
from rpc_client_support import (CLASS_METHODS, CONFIG_HASH_PREFIX, FEE, KEY, KEY_BYTES, KEY_TEXT, SIGNATURE,
                                SIGNATURE_BYTES, SIGNATURE_TEXT, THRESHOLD_PUBLIC_KEY, U64_MAX, LineageRequest, new_key,
                                params_of, script)
from wire_assembly import SEND_CONFIG, b58decode, fund, now_ms, send, signed, transfer, transfer_data


@pytest.fixture
def client(node):
    return velmo.PyHttpRpcClient(node.url)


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
        f"{method} has no row in NODE_ANSWERS of tests/python/test_rpc_client_values.py, nor a reason in " \
        "NOT_ANSWERED_BY_THE_NODE"


@pytest.mark.parametrize("method", CLASS_METHODS)
def test_each_method_has_a_call_against_a_scripted_reply(method):
    assert method in {row.values[0] for row in SCRIPTED} or method in NOT_SCRIPTED, \
        f"{method} has no row in SCRIPTED of tests/python/test_rpc_client_values.py, nor a reason in NOT_SCRIPTED"
