"""What a client method needs as rows in lists of their own (docs/adding-an-rpc-method.md), checked against the
code's own lists, so that a forgotten row fails here under its method's name:

- every wire method that an operation in core/rpc/<family>.cpp calls: named in the opening comments of
  core/rpc/<family>.hpp and of its tests, and in its operation's comment in core/rpc/http_rpc_client.hpp; a row in
  a ParamsCase table of its family's tests (tests/core/rpc/<family>*_test.cpp), and one in an AnswerCase table of
  them; exactly one row in RESEND_RULES (core/rpc/http_rpc_client.cpp), which has no row of a method that no
  operation calls; served by the local node, which serves no other;
- every request record of core/rpc/<family>.hpp (a record whose fields() declare a required "version" first): a
  RequestWriterTest row in its family's tests;
- every entry of ResultTypes (core/rpc/result_types.hpp) but a plain type (of std:: names only): an
  expect_round_trips row that reads it and writes it back, and, for a record (not a list), an expect_errors row
  that refuses the empty array;
- every method of PyHttpRpcClient: its signature line in the opening comment of extension/rpc_client.cpp, in the
  class's order, and a line in operations() of tests/fuzz/node_replies.cpp.

Rows are looked for in code: the C++ sources are read with their comments taken out, so that a row or a name in a
comment counts for nothing. A pattern that finds nothing where its table or record must be fails with the pattern's
name and the file, instead of blaming every method it no longer sees. The Python tables whose rows the method checks
count (NODE_ANSWERS and SCRIPTED of test_rpc_client_values.py, SHAPES and NOT_HELD of test_localnode_rpc.py) must
have no row marked skip, skipif or xfail: a row that does not run, or whose failure does not count, is a row
missing.

The fuzz seeds and the dictionary are checked by the replay of the corpus (fuzz_replay_node_replies in ctest), the
local node's SHAPES rows by test_localnode_rpc.py, the method table by test_rpc_client.py, and each method's two
calls against the local node (NODE_ANSWERS and SCRIPTED) by test_rpc_client_values.py."""

import functools
import pathlib
import re
from collections.abc import Callable
from typing import NamedTuple

import pytest

import test_localnode_rpc
import test_rpc_client_values
from rpc_client_support import CLASS_METHODS

ROOT = pathlib.Path(__file__).resolve().parents[2]
RPC = ROOT / "core/rpc"
RPC_TESTS = ROOT / "tests/core/rpc"

# A comment or a literal of C++, whichever begins first: "//" inside a string (a URL) starts no comment, and a quote
# inside a comment or a character literal starts no string. A number is matched whole so that a digit separator
# (1'000) starts no character literal.
CPP_COMMENT_OR_LITERAL = re.compile(r"""
    (?P<raw>R"(?P<delimiter>[^()\\\s]{0,16})\(.*?\)(?P=delimiter)")
  | (?P<string>"(?:\\.|[^"\\\n])*")
  | (?P<number>\b\d(?:[eEpP][+-]|'\w|[\w.])*)
  | (?P<character>'(?:\\.|[^'\\\n])*')
  | (?P<line_comment>//[^\n]*)
  | (?P<block_comment>/\*.*?\*/)
""", re.S | re.X)

# The family headers: the core/rpc headers that declare wire records.
FAMILY_HEADER = re.compile(r"^namespace velmo::rpc::wire\b", re.M)
# The ways an operation names its wire method: call_with<Result>("m", …), request("m", …), record_request("m", …).
WIRE_CALL = re.compile(r'\b(?:call_with<[^(]*>|request|record_request)\(\s*"([a-z][A-Za-z]*)"')
# A record of a header, from `struct Name {` to the `};` that closes it (records are never nested).
RECORD = re.compile(r"^struct (\w+)\b[^;{]*\{\n(.*?)^\};", re.S | re.M)
# What fields() returns, whatever builds the tuple (std::tuple{…}, std::tuple(…), std::make_tuple(…)).
FIELDS_RETURN = re.compile(r"\bfields\(\)\s*\{(?:\s*using \w+ = [\w:]+;)?\s*return ([^;]*);")
# The first member that fields() declares: json::field("version", …) makes a request record (a reply declares
# json::defaulted("version", …)).
FIRST_FIELD = re.compile(r'\bjson::(\w+)\(\s*"(\w+)"')
PARAMS_TABLE = re.compile(r"^const ParamsCase \w+\[\] = \{\n(.*?)^\};", re.S | re.M)
# The method column of a ParamsCase row: the text after the row's lambda.
PARAMS_ROW_METHOD = re.compile(r'\}\s*,\s*"([a-z][A-Za-z]*)"\s*,')
ANSWER_TABLE = re.compile(r"^const AnswerCase \w+\[\] = \{\n(.*?)^\};", re.S | re.M)
# The method column of an AnswerCase row: the text after the row's name, where the row begins.
ANSWER_ROW_METHOD = re.compile(r'^ {4}\{"[^"]*",\s*"([a-z][A-Za-z]*)",', re.M)
REQUEST_WRITER_TEST = re.compile(r"^TEST\(\s*RequestWriterTest\s*,\s*\w+\s*\)\s*\{\n(.*?)^\}", re.S | re.M)
RESULT_TYPES = re.compile(r"\busing ResultTypes = std::tuple<(.*?)>;", re.S)
# A name as the sources write a type, with or without its namespaces.
QUALIFIED_NAME = re.compile(r"(?:::)?\w+(?:::\w+)*")
RESEND_RULES = re.compile(r"^constexpr \w+ RESEND_RULES\[\] = \{\n(.*?)^\};", re.S | re.M)
RESEND_RULE = re.compile(r'\{\s*"(\w+)"\s*,\s*Resend::\w+\s*\}')
OPERATIONS = re.compile(r"^const std::vector<Operation>& operations\(\) \{\n(.*?)^\}", re.S | re.M)
FUZZ_CALL = re.compile(r"\bc\.(\w+)\(")

# The marks that keep a row from running, or from failing when it does not hold.
NOT_RUN = {"skip", "skipif", "xfail"}


@functools.cache
def text_of(path):
    """A source file's text, read once for all the rows that look into it."""
    return path.read_text()


def without_comments(code):
    """C++ `code` with its comments taken out (a block comment keeps its line breaks) and the white space at the
    ends of lines dropped, so that a line that held a comment ends where its code does."""
    def kept(match):
        if match.group("line_comment"):
            return ""
        if match.group("block_comment"):
            return " " + "\n" * match.group().count("\n")
        return match.group()

    return re.sub(r"[ \t]+$", "", CPP_COMMENT_OR_LITERAL.sub(kept, code), flags=re.M)


@functools.cache
def code_of(path):
    """A C++ source file's code: its text without comments."""
    return without_comments(text_of(path))


def shown(path):
    return str(path.relative_to(ROOT))


def found(matches, pattern_name, where):
    """`matches`, which must not be empty: a pattern that finds nothing where its table or record must be has
    stopped reading the code, and says so instead of blaming each row it no longer sees."""
    assert matches, f"{pattern_name} finds nothing in {where}"
    return matches


def opening_comment(path):
    """The comment a source file opens with (after #pragma once), as one text."""
    lines = [line for line in text_of(path).splitlines() if line != "#pragma once"]
    comment = []
    for line in lines:
        if not line.startswith("//"):
            break
        comment.append(line[2:].strip())
    return " ".join(comment)


def families():
    return sorted(header.stem for header in RPC.glob("*.hpp") if FAMILY_HEADER.search(code_of(header)))


def wire_methods():
    """Each wire method the client's operations call, with its family (the core/rpc file that calls it)."""
    return {method: source.stem for source in sorted(RPC.glob("*.cpp"))
            for method in WIRE_CALL.findall(code_of(source))}


def family_tests(family):
    return sorted(RPC_TESTS.glob(f"{family}*_test.cpp"))


def naming_any(names):
    """A pattern of any of `names` as a whole word; one that matches nothing when there are none."""
    return re.compile(rf"\b(?:{'|'.join(names)})\b" if names else r"(?!)")


class Table(NamedTuple):
    """A kind of table in the families' tests: its pattern, and, for a family, what the code of a test file that
    must hold such a table names."""
    name: str
    pattern: re.Pattern
    named: Callable[[str], re.Pattern]


PARAMS = Table("PARAMS_TABLE", PARAMS_TABLE, lambda family: naming_any(["ParamsCase"]))
ANSWERS = Table("ANSWER_TABLE", ANSWER_TABLE, lambda family: naming_any(["AnswerCase"]))
REQUEST_WRITERS = Table("REQUEST_WRITER_TEST", REQUEST_WRITER_TEST,
                        lambda family: naming_any(request_records(RPC / f"{family}.hpp")))


def tables(family, table):
    """(file, body) of each table of the family's tests that `table` finds: at least one, and one in each file
    whose code names what such a table holds (its row type, or the family's request records)."""
    bodies = []
    for test in family_tests(family):
        in_file = table.pattern.findall(code_of(test))
        named = table.named(family).search(code_of(test))
        if named:
            found(in_file, table.name, f"{shown(test)}, whose code names {named.group()}")
        bodies += [(test, body) for body in in_file]
    return found(bodies, table.name, f"tests/core/rpc/{family}*_test.cpp")


def methods_of_rows(family, table, row_name, row_method):
    """The wire methods of the rows of the family's tables that `table` finds; each table has rows."""
    return {method for test, body in tables(family, table)
            for method in found(row_method.findall(body), row_name, f"a {table.name} table of {shown(test)}")}


def request_records(header):
    """The request records of a family header."""
    records = []
    for name, body in RECORD.findall(code_of(header)):
        returned = FIELDS_RETURN.search(body)
        first = returned and FIRST_FIELD.search(returned.group(1))
        if first and first.groups() == ("field", "version"):
            records.append(name)
    return records


def all_request_records():
    """Each request record of the families' headers, with its family."""
    return {record: family for family in families() for record in request_records(RPC / f"{family}.hpp")}


def result_types():
    """The entries of ResultTypes, as written there (spaces dropped around <, > and commas)."""
    declaration = RESULT_TYPES.search(code_of(RPC / "result_types.hpp"))
    if declaration is None:
        return []
    entries, depth, start = [], 0, 0
    listed = declaration.group(1)
    for i, char in enumerate(listed):
        depth += {"<": 1, ">": -1}.get(char, 0)
        if char == "," and depth == 0:
            entries.append(listed[start:i])
            start = i + 1
    entries.append(listed[start:])
    return [re.sub(r"\s*([<>,])\s*", r"\1", " ".join(entry.split())) for entry in entries]


def is_plain(entry):
    """A type of std:: names only (integers, texts, lists of them): no record of the client's, and no rows."""
    return all(name.lstrip(":").startswith("std::") for name in QUALIFIED_NAME.findall(entry))


def spelled_any_way(entry):
    """A pattern of the type `entry` as the tests may spell it: each name with or without its namespaces."""
    tokens = re.findall(r"[\w:]+|[<>,]", entry)
    return r"\s*".join(re.escape(token) if token in "<>," else rf"(?:::)?(?:\w+::)*{token.split('::')[-1]}"
                       for token in tokens)


@functools.cache
def headers_code():
    return "".join(code_of(header) for header in sorted(RPC.glob("*.hpp")))


def shape_of(entry):
    """"record", "list", or None for a type that the rows check cannot place."""
    if entry.startswith("std::vector<"):
        return "list"
    if "<" in entry:
        return None
    name = entry.split("::")[-1]
    if re.search(rf"^struct {name}\b[^;{{]*\{{", headers_code(), re.M):
        return "record"
    alias = re.search(rf"\busing {name} = ([\w:]+)", headers_code())
    return "list" if alias and alias.group(1) == "std::vector" else None


def resend_rules():
    """The methods of the rows of RESEND_RULES, in order, repeats kept."""
    path = RPC / "http_rpc_client.cpp"
    table = found(RESEND_RULES.findall(code_of(path)), "RESEND_RULES", shown(path))
    return found(RESEND_RULE.findall(table[0]), "RESEND_RULE", f"RESEND_RULES of {shown(path)}")


def rows_and_marks(table):
    """(values, marks) of each row of a Python table: pytest.param rows and plain tuples alike."""
    return [(getattr(row, "values", row), getattr(row, "marks", ())) for row in table]


WIRE_METHODS = wire_methods()
REQUEST_RECORDS = all_request_records()
RESULT_ENTRIES = [entry for entry in result_types() if not is_plain(entry)]
by_method = pytest.mark.parametrize(("method", "family"), WIRE_METHODS.items(), ids=list(WIRE_METHODS))


@pytest.mark.parametrize("family", families())
def test_each_family_has_what_the_checks_read(family):
    """The family's operations, request records and tables, as the patterns find them."""
    found(WIRE_CALL.findall(code_of(RPC / f"{family}.cpp")), "WIRE_CALL", f"core/rpc/{family}.cpp")
    found(request_records(RPC / f"{family}.hpp"), "RECORD/FIELDS_RETURN/FIRST_FIELD",
          f"core/rpc/{family}.hpp")
    for table in (PARAMS, ANSWERS, REQUEST_WRITERS):
        tables(family, table)


def test_the_patterns_find_the_families_and_the_result_types():
    found(families(), "FAMILY_HEADER", "core/rpc/*.hpp")
    found(result_types(), "RESULT_TYPES", "core/rpc/result_types.hpp")


def test_the_local_node_serves_exactly_the_clients_methods(local_node):
    """Also keeps the patterns above honest: a call they no longer find shows as a method the client never calls."""
    served = local_node.info()["methods"]
    not_served = [method for method in WIRE_METHODS if method not in served]
    assert not_served == [], f"wire methods the local node does not serve: {', '.join(not_served)}; their rows " \
                             "in PARAMS and their handlers (tools/localnode/methods.py)"
    not_called = [method for method in served if method not in WIRE_METHODS]
    assert not_called == [], f"wire methods the local node serves that no operation in core/rpc calls: " \
                             f"{', '.join(not_called)}"


def test_the_request_record_pattern_finds_each_form():
    assert {"GetBalanceRequest", "RequestBlockHeightConfig", "SubmitEpochChangeRequest",
            "GetValidatorHealthRequest"} <= set(REQUEST_RECORDS)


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
    assert method in methods_of_rows(family, PARAMS, "PARAMS_ROW_METHOD", PARAMS_ROW_METHOD), \
        f"no ParamsCase row of tests/core/rpc/{family}*_test.cpp sends \"{method}\""


@by_method
def test_an_answer_row_reads_the_methods_value(method, family):
    assert method in methods_of_rows(family, ANSWERS, "ANSWER_ROW_METHOD", ANSWER_ROW_METHOD), \
        f"no AnswerCase row of tests/core/rpc/{family}*_test.cpp answers \"{method}\""


@by_method
def test_a_resend_rule_says_whether_the_method_may_go_again(method, family):
    rows = resend_rules().count(method)
    assert rows == 1, f"\"{method}\" has {rows} rows in RESEND_RULES of core/rpc/http_rpc_client.cpp, where it " \
                      "needs one: Resend::Allowed for a method that only reads, Resend::Never for one that changes " \
                      "state on the node"


def test_every_resend_rule_is_of_a_method_that_an_operation_calls():
    stale = [method for method in resend_rules() if method not in WIRE_METHODS]
    assert stale == [], "rows of RESEND_RULES in core/rpc/http_rpc_client.cpp of methods that no operation in " \
                        f"core/rpc calls: {', '.join(stale)}"


@pytest.mark.parametrize(("record", "family"), REQUEST_RECORDS.items(), ids=list(REQUEST_RECORDS))
def test_a_request_writer_row_writes_the_record(record, family):
    rows = "".join(body for _, body in tables(family, REQUEST_WRITERS))
    written = re.search(rf"\b{record}\b", rows) is not None
    assert written, \
        f"no RequestWriterTest row of tests/core/rpc/{family}*_test.cpp writes {record}"


@pytest.mark.parametrize("entry", RESULT_ENTRIES, ids=[entry.split("::")[-1] if "<" not in entry else entry
                                                       for entry in RESULT_ENTRIES])
def test_a_reply_has_its_round_trip_and_refusal_rows(entry):
    shape = shape_of(entry)
    assert shape is not None, f"{entry} in ResultTypes (core/rpc/result_types.hpp) is no plain type (std:: names " \
                              "only), and no record or list declared in core/rpc/*.hpp"
    tests = "".join(code_of(test) for test in sorted(RPC_TESTS.glob("*_test.cpp")))
    named = rf"<\s*{spelled_any_way(entry)}\s*>"
    round_trips = re.search(rf"\b(?:expect_round_trips|round_trip){named}\(", tests) is not None
    assert round_trips, \
        f"no expect_round_trips row of tests/core/rpc reads {entry} and writes it back"
    if shape == "list":
        return  # which reads the empty array as its empty value
    refusals = re.findall(rf"\bexpect_errors{named}\(\{{(.*?)\n\s*\}}\);", tests, re.S)
    refused = any(re.search(r'\{"[^"]*",\s*"\[\]"', rows) for rows in refusals)
    assert refused, \
        f"no expect_errors<{entry}> row of tests/core/rpc refuses the empty array"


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
    path = ROOT / "tests/fuzz/node_replies.cpp"
    operations = found(OPERATIONS.findall(code_of(path)), "OPERATIONS", shown(path))
    called = set(FUZZ_CALL.findall(operations[0]))
    missing = [name for name in CLASS_METHODS if name not in called]
    assert missing == [], f"methods without a line in operations() of tests/fuzz/node_replies.cpp: " \
                          f"{', '.join(missing)}"


@pytest.mark.parametrize(("table", "name", "module"), [
    pytest.param(test_rpc_client_values.NODE_ANSWERS, "NODE_ANSWERS", test_rpc_client_values, id="NODE_ANSWERS"),
    pytest.param(test_rpc_client_values.SCRIPTED, "SCRIPTED", test_rpc_client_values, id="SCRIPTED"),
    pytest.param(test_localnode_rpc.SHAPES, "SHAPES", test_localnode_rpc, id="SHAPES"),
    pytest.param(test_localnode_rpc.NOT_HELD, "NOT_HELD", test_localnode_rpc, id="NOT_HELD"),
])
def test_no_row_that_the_method_checks_count_is_skipped(table, name, module):
    skipped = [values[0] for values, marks in rows_and_marks(table)
               if any(getattr(mark, "name", None) in NOT_RUN for mark in marks)]
    assert skipped == [], f"rows of {name} in {shown(pathlib.Path(module.__file__))} marked skip, skipif or " \
                          f"xfail, which counts them as missing: {', '.join(skipped)}"
