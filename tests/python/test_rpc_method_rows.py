"""What a client method needs as rows in lists of their own (docs/adding-an-rpc-method.md), checked against the
code's own lists, so that a forgotten row fails here under its method's name:

- every wire method that an operation in core/rpc/<family>.cpp calls: named in the opening comments of
  core/rpc/<family>.hpp and of its tests, and in its operation's comment in core/rpc/http_rpc_client.hpp; a row in
  a ParamsCase table of its family's tests (tests/core/rpc/<family>*_test.cpp), and one in an AnswerCase table of
  them; served by the local node, which serves no other;
- every request record of core/rpc/<family>.hpp (a record whose first member is a required "version"): a
  RequestWriterTest row in its family's tests;
- every record in ResultTypes (core/rpc/result_types.hpp): an expect_round_trips row that reads it and writes it
  back, and, for a record (not a list), an expect_errors row that refuses the empty array;
- every method of PyHttpRpcClient: its signature line in the opening comment of extension/rpc_client.cpp, in the
  class's order, and a line in operations() of tests/fuzz/node_replies.cpp.

The fuzz seeds and the dictionary are checked by the replay of the corpus (fuzz_replay_node_replies in ctest), the
local node's SHAPES rows by test_localnode_rpc.py, the method table by test_rpc_client.py, and each method's two
calls against the local node (NODE_ANSWERS and SCRIPTED) by test_rpc_client_values.py."""

import functools
import pathlib
import re

import pytest

from rpc_client_support import CLASS_METHODS

ROOT = pathlib.Path(__file__).resolve().parents[2]
RPC = ROOT / "core/rpc"
RPC_TESTS = ROOT / "tests/core/rpc"

# The ways an operation names its wire method: call_with<Result>("m", …), request("m", …), record_request("m", …).
WIRE_CALL = re.compile(r'\b(?:call_with<[^(]*>|request|record_request)\(\s*"([a-z][A-Za-z]*)"')
# A record whose fields() begin with a required "version": what goes to the node as the params.
REQUEST_RECORD = re.compile(r'^struct (\w+) \{\n(?:(?!^\};).)*?return std::tuple\{json::field\("version"', re.S | re.M)
PARAMS_TABLE = re.compile(r"^const ParamsCase \w+\[\] = \{\n(.*?)^\};", re.S | re.M)
# The method column of a ParamsCase row: the text after the row's lambda.
PARAMS_ROW_METHOD = re.compile(r'\}\s*,\s*"([a-z][A-Za-z]*)"\s*,')
ANSWER_TABLE = re.compile(r"^const AnswerCase \w+\[\] = \{\n(.*?)^\};", re.S | re.M)
# The method column of an AnswerCase row: the text after the row's name, where the row begins.
ANSWER_ROW_METHOD = re.compile(r'^ {4}\{"[^"]*",\s*"([a-z][A-Za-z]*)",', re.M)
REQUEST_WRITER_TEST = re.compile(r"^TEST\(RequestWriterTest, \w+\) \{\n(.*?)^\}", re.S | re.M)


@functools.cache
def text_of(path):
    """A source file's text, read once for all the rows that look into it."""
    return path.read_text()


def opening_comment(path):
    """The comment a source file opens with (after #pragma once), as one text."""
    lines = [line for line in text_of(path).splitlines() if line != "#pragma once"]
    comment = []
    for line in lines:
        if not line.startswith("//"):
            break
        comment.append(line[2:].strip())
    return " ".join(comment)


def wire_methods():
    """Each wire method the client's operations call, with its family (the core/rpc file that calls it)."""
    return {method: source.stem for source in sorted(RPC.glob("*.cpp"))
            for method in WIRE_CALL.findall(text_of(source))}


def family_tests(family):
    return sorted(RPC_TESTS.glob(f"{family}*_test.cpp"))


def methods_of_rows(family, table, row_method):
    """The wire methods of the rows of the family's tables that `table` finds."""
    return {method for test in family_tests(family) for body in table.findall(text_of(test))
            for method in row_method.findall(body)}


def request_records():
    """Each request record of the families' headers, with its family."""
    families = sorted(set(wire_methods().values()))
    return {record: family for family in families
            for record in REQUEST_RECORD.findall(text_of(RPC / f"{family}.hpp"))}


def result_records():
    """The records of ResultTypes (core/rpc/result_types.hpp): the results read straight into a record."""
    declaration = re.search(r"using ResultTypes = std::tuple<(.*?)>;", text_of(RPC / "result_types.hpp"), re.S)
    return re.findall(r"(?<![<\w:])(?:wire::\w+::|types::)(\w+)", declaration.group(1))


WIRE_METHODS = wire_methods()
REQUEST_RECORDS = request_records()
by_method = pytest.mark.parametrize(("method", "family"), WIRE_METHODS.items(), ids=list(WIRE_METHODS))


def test_the_local_node_serves_exactly_the_clients_methods(local_node):
    """Also keeps the patterns above honest: a call they no longer find shows as a method the client never calls."""
    served = local_node.info()["methods"]
    not_served = [method for method in WIRE_METHODS if method not in served]
    assert not_served == [], "wire methods the local node does not serve: their rows in PARAMS and their " \
                             "handlers (tools/localnode/methods.py)"
    assert [method for method in served if method not in WIRE_METHODS] == [], \
        "wire methods the local node serves that no operation in core/rpc calls"


def test_the_request_record_pattern_finds_each_form():
    assert {"GetBalanceRequest", "RequestBlockHeightConfig", "SubmitEpochChangeRequest"} <= set(REQUEST_RECORDS)


@by_method
def test_the_family_header_names_the_method(method, family):
    assert f'"{method}"' in opening_comment(RPC / f"{family}.hpp"), \
        f"the opening comment of core/rpc/{family}.hpp does not name \"{method}\""


@by_method
def test_the_client_header_names_the_method(method, family):
    assert f'/// "{method}"' in text_of(RPC / "http_rpc_client.hpp"), \
        f"no operation in core/rpc/http_rpc_client.hpp has a comment starting with \"{method}\""


@by_method
def test_the_family_tests_name_the_method(method, family):
    assert any(f'"{method}"' in opening_comment(test) for test in family_tests(family)), \
        f"the opening comment of tests/core/rpc/{family}_test.cpp does not name \"{method}\""


@by_method
def test_a_params_row_sends_the_method(method, family):
    assert method in methods_of_rows(family, PARAMS_TABLE, PARAMS_ROW_METHOD), \
        f"no ParamsCase row of tests/core/rpc/{family}*_test.cpp sends \"{method}\""


@by_method
def test_an_answer_row_reads_the_methods_value(method, family):
    assert method in methods_of_rows(family, ANSWER_TABLE, ANSWER_ROW_METHOD), \
        f"no AnswerCase row of tests/core/rpc/{family}*_test.cpp answers \"{method}\""


@pytest.mark.parametrize(("record", "family"), REQUEST_RECORDS.items(), ids=list(REQUEST_RECORDS))
def test_a_request_writer_row_writes_the_record(record, family):
    rows = "".join(body for test in family_tests(family) for body in REQUEST_WRITER_TEST.findall(text_of(test)))
    assert re.search(rf"\b{record}\b", rows), \
        f"no RequestWriterTest row of tests/core/rpc/{family}*_test.cpp writes {record}"


@pytest.mark.parametrize("record", result_records())
def test_a_reply_has_its_round_trip_and_refusal_rows(record):
    tests = "".join(text_of(test) for test in sorted(RPC_TESTS.glob("*_test.cpp")))
    named = rf"<(?:[\w:]*::)?{record}>"
    assert re.search(rf"\b(?:expect_round_trips|round_trip){named}\(", tests), \
        f"no expect_round_trips row of tests/core/rpc reads {record} and writes it back"
    if not re.search(rf"^struct {record} \{{", "".join(text_of(h) for h in RPC.glob("*.hpp")), re.M):
        return  # a list, which reads the empty array as its empty value
    refusals = re.findall(rf"\bexpect_errors{named}\(\{{(.*?)\n\s*\}}\);", tests, re.S)
    assert any(re.search(r'\{"[^"]*",\s*"\[\]"', rows) for rows in refusals), \
        f"no expect_errors<{record}> row of tests/core/rpc refuses the empty array"


def test_each_method_has_its_signature_line_in_the_class_order():
    comment = text_of(ROOT / "extension/rpc_client.cpp")
    listed = re.findall(r"^// {9}(\w+)\(", comment, re.M)
    methods = CLASS_METHODS
    missing = [name for name in methods if name not in listed]
    assert missing == [], "methods without a signature line in the opening comment of extension/rpc_client.cpp"
    extra = [name for name in listed if name not in methods]
    assert extra == [], "signature lines in extension/rpc_client.cpp of methods that the class does not have"
    assert listed == methods, "the signature lines of extension/rpc_client.cpp are out of the class's order"


def test_the_fuzz_target_calls_each_method():
    called = set(re.findall(r"\bc\.(\w+)\(", text_of(ROOT / "tests/fuzz/node_replies.cpp")))
    missing = [name for name in CLASS_METHODS if name not in called]
    assert missing == [], "methods without a line in operations() of tests/fuzz/node_replies.cpp"
