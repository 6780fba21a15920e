"""The node's JSON-RPC methods: for each wire method the params it takes and the result it gives, read from
the ledger. Results keep the key names and order of the node's result records; keys, signatures and hashes
are base58 text, account data is [base64 text, "base64"], instruction data base58 text, block times Unix
seconds.

A status knob (pending, not executed) and a transaction-error knob reach the methods they apply to as the
`knob` argument; every other method ignores it."""

import binascii
import hashlib
import json

import nacl.signing

import base58
import threshold
import wire
from accounts import RENT_EXEMPT_EPOCH, U64_MAX, minimum_balance_for_rent_exemption
from ledger import CONFIG_HASH_PREFIX, FEE_PER_SIGNATURE, SLOTS_PER_EPOCH, Refused, now_ms
from params import (HASH, PUBKEY, SIGNATURE, U8, U16, U32, U64, ParamError, Record, boolean, list_of, null_only,
                    one_of, single, tagged, text)

API_VERSION = "localnode-1"

PARSE_ERROR = -32700
INVALID_REQUEST = -32600
METHOD_NOT_FOUND = -32601
INVALID_PARAMS = -32602
INTERNAL_ERROR = -32603
NOT_FOUND = -32001
SIMULATION_FAILED = -32002
BLOCK_NOT_AVAILABLE = -32004
MIN_CONTEXT_SLOT_NOT_REACHED = -32016

# Bounds on what one request may ask for.
MAX_ADDRESSES = 100
MAX_SIGNATURES = 256
MAX_LIST_RESULTS = 1000
MAX_VALIDATORS = 1000
# Base58 costs time quadratic in its length: texts and account data read or written in it are bounded.
MAX_MESSAGE_TEXT = 64 * 1024
MAX_BASE58_TRANSACTION_TEXT = 64 * 1024
MAX_BASE58_ACCOUNT_DATA = 128

_ABSENT = object()


class RpcError(Exception):
    def __init__(self, code, message, data=_ABSENT):
        super().__init__(message)
        self.code = code
        self.message = message
        self.data = data

    def error_object(self):
        error = {"code": self.code, "message": self.message}
        if self.data is not _ABSENT:
            error["data"] = self.data
        return error


def invalid_params(detail):
    return RpcError(INVALID_PARAMS, f"Invalid params: {detail}")


# Request records.

DATA_SLICE = Record("DataSliceConfig", [("offset", U64, True), ("length", U64, True)])
ACCOUNT_INFO_CONFIG = Record("GetAccountInfoConfig", [("dataSlice", DATA_SLICE, False),
                                                      ("minContextSlot", text, False)])
ALL_ACCOUNTS_CONFIG = Record("GetAllAccountsConfig", [("encoding", one_of("base64", "base58"), False),
                                                      ("includeData", boolean, False)])
ACCOUNT_FILTER = tagged("type", {
    "programAccounts": Record("ProgramAccounts", []),
    "tokenAccounts": Record("TokenAccounts", [("mint", text, False)]),
    "stakeAccounts": Record("StakeAccounts", [("authority", one_of("staker", "withdrawer", "validator"), False),
                                              ("validator", text, False)]),
})
OWNER_CONFIG = Record("GetAccountsByOwnerConfig", [("limit", U64, False), ("after", PUBKEY, False)])
TRANSACTIONS_CONFIG = Record("GetTransactionsConfig", [
    ("limit", U16, False), ("before", SIGNATURE, False), ("encoding", text, False),
    ("maxSupportedTransactionVersion", U8, False)])
STATUSES_CONFIG = Record("GetSignatureStatusesConfig", [("searchTransactionHistory", boolean, True)])
SIGNATURES_CONFIG = Record("GetSignaturesForAddressConfig", [
    ("limit", U16, False), ("before", SIGNATURE, False), ("until", SIGNATURE, False)])
SEND_CONFIG = Record("SendTransactionConfig", [
    ("encoding", one_of("base64", "base58"), True), ("maxRetries", U64, False), ("minContextSlot", U64, False),
    ("skipPreflight", boolean, True), ("waitForExecution", boolean, True)])
BLOCK_CONFIG = Record("GetBlockConfig", [("transactionDetails", one_of("full", "signatures", "none"), True)])
EPOCH_CONFIG = Record("GetEpochInfoConfig", [("minContextSlot", U64, False)])
CONFIG_HASH_CONFIG = Record("ValidatorConfigHashConfig", [("type", text, False)])
VALIDATOR_INFO = Record("ValidatorInfoRequest", [
    ("stake", U64, True), ("consensusAddress", text, True), ("subdagSyncAddress", text, True),
    ("networkServiceAddress", text, True), ("hostname", text, True), ("authorityKey", text, True),
    ("protocolKey", text, True), ("networkKey", text, True), ("signingKey", text, True)])
CONSENSUS_CONFIG = Record("EpochConsensusConfigRequest", [
    ("numLeadersPerRound", U64, False), ("maxTransactionsInBlockBytes", U64, False),
    ("maxNumTransactionsInBlock", U64, False), ("maxTransactionSizeBytes", U64, False),
    ("gcDepth", U32, False), ("zstdCompression", boolean, False)])


def _request(name, fields):
    return single(Record(name, fields, versioned=True))


PARAMS = {
    "getBalance": _request("GetBalanceRequest", [("address", PUBKEY, True)]),
    "getAccountInfo": _request("GetAccountInfoRequest", [("address", PUBKEY, True),
                                                         ("config", ACCOUNT_INFO_CONFIG, False)]),
    "getAllAccounts": _request("GetAllAccountsRequest", [("config", ALL_ACCOUNTS_CONFIG, False)]),
    "getMultipleAccounts": _request("GetMultipleAccountsRequest",
                                    [("addresses", list_of(PUBKEY, MAX_ADDRESSES), True)]),
    "getAccountsByOwner": _request("GetAccountsByOwnerRequest", [
        ("owner", PUBKEY, True), ("filter", ACCOUNT_FILTER, True), ("config", OWNER_CONFIG, False)]),
    "getStakeAccount": _request("GetStakeAccountRequest", [("pubkey", PUBKEY, True), ("use_frozen", boolean, True)]),
    "getTokenAccountBalance": _request("GetTokenAccountBalanceRequest", [("address", PUBKEY, True)]),
    "getMinimumBalanceForRentExemption": _request("GetMinimumBalanceForRentExemptionRequest",
                                                  [("data_length", U64, True)]),
    "requestAirdrop": _request("RequestAirdropRequest", [("pubkey", PUBKEY, True), ("kelvins", U64, True)]),
    "getSubscription": _request("GetSubscriptionRequest", [("subscriber", PUBKEY, False), ("nonce", text, False)]),
    "getRexRequests": _request("GetRexRequestsRequest", [("creator", PUBKEY, True), ("nonce", text, False)]),
    "getRexMissedDuties": _request("GetRexMissedDutiesRequest", [("creator", PUBKEY, True), ("nonce", text, True)]),
    "getWorkflowLineage": _request("GetWorkflowLineageRequest", [
        ("signature", SIGNATURE, True), ("maxDepth", U64, False), ("includeEvents", boolean, False)]),
    "getBlocks": _request("GetBlocksRequest", [("startSlot", U64, True), ("endSlot", U64, False)]),
    "getBlock": _request("GetBlockRequest", [("blockHeight", U64, True), ("config", BLOCK_CONFIG, False)]),
    "getBlockHeight": _request("RequestBlockHeightConfig", [("minContextSlot", U64, False)]),
    "getTransaction": _request("GetTransactionRequest", [("signature", SIGNATURE, True)]),
    "getTransactions": _request("GetTransactionsRequest", [("config", TRANSACTIONS_CONFIG, False)]),
    "getTransactionCount": _request("GetTransactionCountRequest", []),
    "getSignatureStatuses": _request("GetSignatureStatusesRequest", [
        ("signatures", list_of(SIGNATURE, MAX_SIGNATURES), True), ("config", STATUSES_CONFIG, False)]),
    "getSignaturesForAddress": _request("GetSignaturesForAddressRequest", [
        ("address", PUBKEY, True), ("config", SIGNATURES_CONFIG, False)]),
    "sendTransaction": _request("SendTransactionRequest", [("transaction", text, True), ("config", SEND_CONFIG, True)]),
    "isBlockhashValid": _request("IsBlockhashValidRequest", [("blockhash", HASH, True)]),
    "getFeeForMessage": _request("GetFeeForMessageRequest", [("message", text, True)]),
    "getHealth": _request("GetHealthRequest", [("detailed", boolean, False)]),
    "getEpochInfo": _request("GetEpochInfoRequest", [("config", EPOCH_CONFIG, False)]),
    "getValidatorHealth": _request("GetValidatorHealthRequest", []),
    "getValidatorAccounts": _request("GetValidatorAccountsRequest", [("use_frozen", boolean, True)]),
    "getConnectedFullNodes": _request("GetConnectedFullNodesRequest", []),
    "getConnectedValidators": _request("GetConnectedValidatorsRequest", []),
    "getRecentValidatorConfigHash": _request("GetRecentValidatorConfigHashRequest",
                                             [("config", CONFIG_HASH_CONFIG, False)]),
    "submitEpochChange": _request("SubmitEpochChangeRequest", [
        ("newEpoch", U64, True), ("validators", list_of(VALIDATOR_INFO, MAX_VALIDATORS), True),
        ("consensusConfig", CONSENSUS_CONFIG, False)]),
    "getSecretSharingPubkey": null_only,
    "getClusterNodes": null_only,
}


def _triggered_transactions_params(params):
    """[account] or [account, limit as decimal text]."""
    if not isinstance(params, list) or not 1 <= len(params) <= 2:
        raise ParamError("expected params [account] or [account, limit]")
    account = PUBKEY(params[0], "0")
    if len(params) == 2:
        limit = text(params[1], "1")
        if not (limit.isascii() and limit.isdigit()) or int(limit) > 2**32 - 1:
            raise ParamError("`1`: expected an unsigned 32-bit number written in decimal")
    return account


PARAMS["getTriggeredTransactions"] = _triggered_transactions_params

STATUS_KNOB_METHODS = ("getSignatureStatuses", "getTransaction")
TRANSACTION_KNOB_METHODS = ("sendTransaction", "requestAirdrop")


# Result pieces.

def _error_text(err):
    return None if err is None else json.dumps(err, separators=(",", ":"))


def _seconds(milliseconds):
    return milliseconds // 1000


def _account_json(account, encoding="base64", data_slice=None, with_data=True):
    """An account as the node writes it: its data as [text, encoding], or [] without data."""
    data = []
    if with_data:
        raw = bytes(account.data)
        if data_slice is not None:
            raw = raw[data_slice["offset"]:data_slice["offset"] + data_slice["length"]]
        data = [binascii.b2a_base64(raw, newline=False).decode() if encoding == "base64" else base58.encode(raw),
                encoding]
    return {"kelvin": account.kelvin, "owner": base58.encode(account.owner), "data": data,
            "executable": account.executable, "rentEpoch": RENT_EXEMPT_EPOCH, "space": len(account.data)}


def _transaction_json(transaction):
    message = transaction.message
    return {
        "signatures": [base58.encode(signature) for signature in transaction.signatures],
        "message": {
            "accountKeys": [base58.encode(key) for key in message.account_keys],
            "header": {"numRequiredSignatures": message.num_required_signatures,
                       "numReadonlySignedAccounts": message.num_readonly_signed,
                       "numReadonlyUnsignedAccounts": message.num_readonly_unsigned},
            "instructions": [{"accounts": list(instruction.accounts), "data": base58.encode(instruction.data),
                              "programIdIndex": instruction.program_id_index}
                             for instruction in message.instructions],
        },
        "validFrom": message.valid_from,
    }


def _meta_json(record, executed=True):
    return {"err": record.err if executed else None, "fee": record.fee, "logMessages": record.logs,
            "innerInstructions": [], "computeUnitsConsumed": record.compute_units}


def _key_pair_text(role):
    """A fixed public key standing for one of the local validator's keys."""
    return base58.encode(bytes(nacl.signing.SigningKey(
        hashlib.sha256(f"velmo localnode validator {role}".encode()).digest()).verify_key))


class Methods:
    """The wire method M is answered by `_M`, given the params that PARAMS[M] read, under the ledger's lock."""

    def __init__(self, ledger, port):
        self.ledger = ledger
        self._address = f"/ip4/127.0.0.1/tcp/{port}/http"
        self._validator_keys = {role: _key_pair_text(role) for role in
                                ("identity", "signing", "withdrawal", "authority", "protocol", "network")}

    def call(self, method, params, knob=None):
        reader = PARAMS.get(method)
        handler = getattr(self, f"_{method}", None)
        if reader is None or handler is None:
            raise RpcError(METHOD_NOT_FOUND, "Method not found")
        try:
            request = reader(params)
        except ParamError as error:
            raise invalid_params(error) from None
        with self.ledger.lock:
            return handler(request, knob)

    def _context(self):
        return {"slot": self.ledger.slot, "api_version": API_VERSION}

    def _require_context_slot(self, slot):
        if slot is not None and slot > self.ledger.slot:
            raise RpcError(MIN_CONTEXT_SLOT_NOT_REACHED, "Minimum context slot has not been reached",
                           {"contextSlot": self.ledger.slot})

    def _record(self, signature):
        record = self.ledger.records.get(signature)
        if record is None:
            raise RpcError(NOT_FOUND, f"Transaction not found: {base58.encode(signature)}")
        return record

    # Accounts.

    def _getBalance(self, request, _):
        account = self.ledger.account(request["address"])
        return {"version": 0, "context": self._context(), "value": account.kelvin if account else 0}

    def _getAccountInfo(self, request, _):
        account = self.ledger.account(request["address"])
        data_slice = (request["config"] or {}).get("dataSlice")
        return {"context": self._context(),
                "value": _account_json(account, data_slice=data_slice) if account else None}

    def _getAllAccounts(self, request, _):
        config = request["config"] or {}
        encoding = config.get("encoding") or "base64"
        with_data = config.get("includeData") is not False
        if encoding == "base58" and with_data and any(
                len(account.data) > MAX_BASE58_ACCOUNT_DATA for account in self.ledger.accounts.values()):
            raise invalid_params(f"`config.encoding`: base58 takes account data of at most "
                                 f"{MAX_BASE58_ACCOUNT_DATA} bytes; use base64")
        return {"context": self._context(),
                "value": [{"pubkey": base58.encode(key),
                           "account": _account_json(self.ledger.accounts[key], encoding, with_data=with_data)}
                          for key in sorted(self.ledger.accounts)]}

    def _getMultipleAccounts(self, request, _):
        accounts = (self.ledger.account(key) for key in request["addresses"])
        return {"context": self._context(), "value": [_account_json(a) if a else None for a in accounts]}

    def _getAccountsByOwner(self, request, _):
        config = request["config"] or {}
        owned = []
        if request["filter"]["type"] == "programAccounts":
            owned = sorted(key for key, account in self.ledger.accounts.items() if account.owner == request["owner"])
        if config.get("after") is not None:
            owned = [key for key in owned if key > config["after"]]
        limit = config.get("limit")
        page = owned if limit is None else owned[:limit]
        has_more = len(page) < len(owned)
        return {"version": 0, "context": self._context(),
                "value": [{"pubkey": base58.encode(key), "account": _account_json(self.ledger.accounts[key])}
                          for key in page],
                "pagination": {"has_more": has_more,
                               "next_cursor": base58.encode(page[-1]) if has_more and page else None}}

    def _getStakeAccount(self, request, _):
        return {"context": self._context(), "value": None}

    def _getTokenAccountBalance(self, request, _):
        raise invalid_params("`address`: not a token account")

    def _getMinimumBalanceForRentExemption(self, request, _):
        minimum = minimum_balance_for_rent_exemption(request["data_length"])
        if minimum > U64_MAX:
            raise invalid_params("`data_length`: the minimum balance does not fit 64 bits")
        return minimum

    def _requestAirdrop(self, request, knob):
        forced = knob["error"] if knob and knob["kind"] == "transactionError" else None
        return base58.encode(self.ledger.airdrop(request["pubkey"], request["kelvins"], forced))

    # Subscriptions, REX and workflows: the node keeps no subscriptions and no REX requests.

    def _getSubscription(self, request, _):
        raise RpcError(NOT_FOUND, "Subscription not found")

    def _getRexRequests(self, request, _):
        return {"rex_requests": []}

    def _getRexMissedDuties(self, request, _):
        return {"missedDutiesAtProposalRounds": []}

    def _getTriggeredTransactions(self, request, _):
        return {"version": 0, "transactions": []}

    def _getWorkflowLineage(self, request, _):
        record = self._record(request["signature"])
        message = record.transaction.message
        signature = base58.encode(record.signature)
        node = {"id": signature, "depth": 0,
                "data": {"blockHeight": record.block_height, "timestamp": record.block_time_ms,
                         "success": record.err is None, "instructionCount": len(message.instructions),
                         "instructionProgramIds": [base58.encode(message.account_keys[i.program_id_index])
                                                   for i in message.instructions]},
                "subscriptions": [], "triggeredBy": None, "workflowChildren": [], "hasMoreChildren": False}
        return {"lineage": {"workflowNodes": [node]}, "leaves": [signature], "truncated": False,
                "truncationReason": "none", "continuationHints": []}

    # Blocks.

    def _getBlocks(self, request, _):
        end = self.ledger.slot if request["endSlot"] is None else min(request["endSlot"], self.ledger.slot)
        return list(range(request["startSlot"], end + 1))

    def _getBlock(self, request, _):
        height = request["blockHeight"]
        if height > self.ledger.slot:
            raise RpcError(BLOCK_NOT_AVAILABLE, f"Block not available for height {height}")
        block = self.ledger.blocks[height]
        details = (request["config"] or {}).get("transactionDetails") or "full"
        result = {"blockhash": base58.encode(block.blockhash),
                  "previousBlockhash": base58.encode(block.previous_blockhash),
                  "blockHeight": block.height, "blockTime": _seconds(block.time_ms)}
        if details == "full":
            result["transactions"] = [{"transaction": _transaction_json(r.transaction), "meta": _meta_json(r)}
                                      for r in block.records]
        elif details == "signatures":
            result["signatures"] = [base58.encode(r.signature) for r in block.records]
        return result

    def _getBlockHeight(self, request, _):
        self._require_context_slot(request["minContextSlot"])
        return self.ledger.slot

    def _getEpochInfo(self, request, _):
        self._require_context_slot((request["config"] or {}).get("minContextSlot"))
        ledger = self.ledger
        return {"absoluteSlot": ledger.slot, "blockHeight": ledger.slot, "epoch": ledger.epoch(),
                "slotIndex": ledger.slot_index(), "slotsInEpoch": SLOTS_PER_EPOCH,
                "transactionCount": len(ledger.history)}

    def _isBlockhashValid(self, request, _):
        return {"context": self._context(), "value": self.ledger.is_recent_blockhash(request["blockhash"])}

    # Transactions.

    def _getTransaction(self, request, knob):
        record = self.ledger.records.get(request["signature"])
        view = knob["kind"] if knob else None
        if record is None or view == "pending":
            return None
        executed = view != "notExecuted"
        return {"version": 0, "context": self._context(),
                "block_height": record.block_height if executed else 0,
                "block_time": _seconds(record.block_time_ms) if executed else None,
                "transaction": _transaction_json(record.transaction), "meta": _meta_json(record, executed)}

    def _getTransactions(self, request, _):
        config = request["config"] or {}
        records = self._newest_first(self.ledger.history, config.get("before"), None, config.get("limit"))
        return {"context": self._context(),
                "value": [{"signature": base58.encode(r.signature), "slot": r.block_height,
                           "blockHeight": r.block_height, "blockTime": _seconds(r.block_time_ms), "err": r.err,
                           "memo": None, "version": "legacy"} for r in records]}

    def _getTransactionCount(self, request, _):
        return {"version": 0, "context": self._context(), "value": len(self.ledger.history)}

    def _getSignatureStatuses(self, request, knob):
        view = knob["kind"] if knob else None
        statuses = []
        if view != "pending":
            for signature in request["signatures"]:
                record = self.ledger.records.get(signature)
                if record is None:
                    continue  # unknown signatures are left out, never null
                if view == "notExecuted":
                    statuses.append({"slot": self.ledger.slot, "err": None, "executed": False})
                else:
                    statuses.append({"slot": record.block_height, "err": record.err, "executed": True})
        return {"version": 0, "context": self._context(), "value": statuses}

    def _getSignaturesForAddress(self, request, _):
        config = request["config"] or {}
        address = request["address"]
        touching = [r for r in self.ledger.history if address in r.transaction.message.account_keys]
        records = self._newest_first(touching, config.get("before"), config.get("until"), config.get("limit"))
        # This list carries a failed transaction's error as text: its compact JSON form.
        return [{"signature": base58.encode(r.signature), "blockHeight": r.block_height,
                 "blockTime": _seconds(r.block_time_ms), "err": _error_text(r.err)} for r in records]

    def _newest_first(self, records, before, until, limit):
        """Newest first, starting after `before` and stopping before `until` (signatures), at most `limit`."""
        records = list(reversed(records))
        signatures = [r.signature for r in records]
        if before is not None:
            if before not in signatures:
                raise invalid_params("`config.before`: unknown signature")
            records = records[signatures.index(before) + 1:]
        if until is not None:
            signatures = [r.signature for r in records]
            records = records[:signatures.index(until)] if until in signatures else records
        return records[:min(limit or MAX_LIST_RESULTS, MAX_LIST_RESULTS)]

    def _sendTransaction(self, request, knob):
        config = request["config"]
        self._require_context_slot(config["minContextSlot"])
        try:
            if config["encoding"] == "base64":
                data = binascii.a2b_base64(request["transaction"].encode("ascii"), strict_mode=True)
            else:
                data = base58.decode_variable(request["transaction"], MAX_BASE58_TRANSACTION_TEXT)
        except (ValueError, UnicodeEncodeError):
            bound = f" of at most {MAX_BASE58_TRANSACTION_TEXT} characters" if config["encoding"] == "base58" else ""
            raise invalid_params(f"`transaction`: not {config['encoding']} text{bound}") from None
        forced = knob["error"] if knob and knob["kind"] == "transactionError" else None
        try:
            return base58.encode(self.ledger.submit(data, not config["skipPreflight"], forced))
        except wire.WireError as error:
            raise invalid_params(f"`transaction`: {error}") from None
        except Refused as refused:
            raise RpcError(SIMULATION_FAILED, "Transaction simulation failed",
                           {"err": refused.form, "logs": refused.logs}) from None

    def _getFeeForMessage(self, request, _):
        try:
            message = wire.decode_message(base58.decode_variable(request["message"], MAX_MESSAGE_TEXT))
        except ValueError as error:
            raise invalid_params(f"`message`: not a base58 message ({error})") from None
        return {"version": 0, "context": self._context(),
                "value": FEE_PER_SIGNATURE * message.num_required_signatures}

    # The node and its validator.

    def _getHealth(self, request, _):
        return "ok"

    def _getValidatorHealth(self, request, _):
        return {"status": "ok"}

    def _getRecentValidatorConfigHash(self, request, _):
        return {"version": 0, "configHashPrefix": CONFIG_HASH_PREFIX}

    def _getSecretSharingPubkey(self, request, _):
        return {"pubkey": threshold.THRESHOLD_PUBLIC_KEY.hex(), "epoch": self.ledger.epoch()}

    def _getValidatorAccounts(self, request, _):
        keys = self._validator_keys
        genesis = self.ledger.genesis_time_ms
        validator = {
            "commission": 0, "pubkey": keys["identity"], "signing_key": keys["signing"],
            "withdrawal_key": keys["withdrawal"], "stake": 0, "address": self._address,
            "subdag_sync_address": self._address, "hostname": "localhost", "authority_key": keys["authority"],
            "protocol_key": keys["protocol"], "network_key": keys["network"], "registration_time": genesis,
            "last_update": genesis, "unbonding_periods": {}, "lockup_period": 0, "commission_rate": 0,
            "new_commission_rate": None, "earliest_shutdown": None}
        return {"context": self._context(), "value": [validator], "epoch": self.ledger.epoch(),
                "timestamp": now_ms()}

    def _getClusterNodes(self, request, _):
        keys = self._validator_keys
        return {"version": 0, "nodes": [{
            "stake": 0, "address": self._address, "hostname": "localhost", "authorityPubkey": keys["authority"],
            "protocolPubkey": keys["protocol"], "networkPubkey": keys["network"],
            "lastCommittedRound": min(self.ledger.slot, 2**32 - 1)}]}

    def _getConnectedFullNodes(self, request, _):
        return []

    def _getConnectedValidators(self, request, _):
        return []

    def _submitEpochChange(self, request, _):
        return {"success": self.ledger.change_epoch(request["newEpoch"])}


def served_methods():
    """The wire methods the node answers: those with a row in PARAMS and a handler in Methods."""
    return [method for method in PARAMS if callable(getattr(Methods, f"_{method}", None))]
