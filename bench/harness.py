"""The comparison every benchmark file in this folder prints: ours against a reference, in one run.

    from harness import Measured, compare
    compare("Keyring.sign(message)", "keyring.sign(MESSAGE)", "C: detached sign", Measured(c_loop),
            number=5_000, env=globals(), target=">= 0.95")

Importing this module pins the process to one CPU (BENCH_CPU, else the highest CPU it may run on), and every
process it starts (servers, C loops, fresh interpreters) inherits that CPU. So both sides of a comparison run on
the same CPU, and a client shares it with its server: a loopback round trip then costs a switch on one CPU
instead of a wake-up on another, which takes several times as long and varies with the rest of the machine.

A line runs one warm-up round, then `rounds` rounds; in each round both sides run once, ours first in even
rounds and the reference first in odd ones. Each round gives a ratio, ours over the reference: the reference's
time divided by ours (higher is better, 1.0 is as fast as the reference). The line prints the median ratio with
the worst and best round, and each side's median time. The two sides of a round run a fraction of a second apart,
so a slow spell of the machine slows both and leaves the ratio alone.

A side is a statement (a str, timed by timeit without the cost of a Python function call around it), a
callable (where the work is itself a function call, or a few statements), or a `Measured` whose function
times one round itself and returns the seconds per call (a C loop in a subprocess, or a `ProcessSide`: a
statement timed in an interpreter of its own). timeit turns the cyclic collector off while it times; a line
with `collector=True` times its statements with it on, as programs run.

Memory lines (compare_memory) compare peak resident memory the same way, each side measured in a fresh
interpreter every round; their ratio is the reference's bytes over ours (higher is better)."""

import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import textwrap
import timeit

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "bench"
# The build of the kit (scikit-build-core's folder), where the C++ drivers are built.
KIT_BUILD = ROOT / "build" / "py"
ROUNDS = 9
# Proxy variables that libcurl or httpx would read: the benchmarks talk to servers on 127.0.0.1 only.
PROXY_VARIABLES = ("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY")


def bench_cpu():
    """The CPU every benchmark runs on: BENCH_CPU, else the highest one this process may use."""
    chosen = os.environ.get("BENCH_CPU")
    return int(chosen) if chosen else max(os.sched_getaffinity(0))


def _pin():
    # Before any thread or child exists, so that all of them inherit the one CPU.
    os.sched_setaffinity(0, {bench_cpu()})
    for name in PROXY_VARIABLES:
        os.environ.pop(name, None)


_pin()


class Measured:
    """A side that times itself: `measure(number)` runs one round of `number` calls and returns seconds per call."""

    def __init__(self, measure):
        self.measure = measure


# timeit's setup that times a statement with the cyclic collector on.
COLLECTOR_ON = "import gc; gc.enable()"


def _timer(side, env, collector):
    if isinstance(side, Measured):
        return side.measure
    timer = timeit.Timer(side, setup=COLLECTOR_ON if collector else "pass", globals=env)
    return lambda number: timer.timeit(number) / number


class ProcessSide(Measured):
    """A statement timed in an interpreter of its own, started for the line and kept for its rounds:

        with ProcessSide("json.loads(body)", setup="import json; body = ...", collector=True) as side:
            compare(..., side, ...)

    Nothing that the other side does to its own process (memory given back to the system, objects left for the
    collector) then reaches this side's times. The collector is on while it times when `collector` is true."""

    PROGRAM = textwrap.dedent("""
        import sys
        import timeit
        exec(sys.argv[1])
        timer = timeit.Timer(sys.argv[2], setup=sys.argv[3], globals=globals())
        for line in sys.stdin:
            number = int(line)
            print(timer.timeit(number) / number, flush=True)
    """)

    def __init__(self, statement, *, setup="", collector=False):
        super().__init__(self._measure)
        self._command = [sys.executable, "-c", self.PROGRAM, setup, statement, COLLECTOR_ON if collector else "pass"]
        self._process = None

    def __enter__(self):
        self._process = subprocess.Popen(self._command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        return self

    def __exit__(self, *_):
        self._process.stdin.close()
        try:
            self._process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        self._process.stdout.close()

    def _measure(self, number):
        self._process.stdin.write(f"{number}\n")
        self._process.stdin.flush()
        answer = self._process.stdout.readline()
        if not answer:
            raise RuntimeError(f"the timing process ended (exit status {self._process.poll()})")
        return float(answer)


def alternate(ours, reference, rounds, *, warm_up=True):
    """Runs `ours()` and `reference()` once per round after a warm-up round (unless `warm_up` is false), the first
    side alternating; returns the list of (ours, reference) results of the counted rounds."""
    results = []
    for round_number in range(-1 if warm_up else 0, rounds):
        if round_number % 2 == 0:
            pair = (ours(), reference())
        else:
            reference_result = reference()
            pair = (ours(), reference_result)
        if round_number >= 0:
            results.append(pair)
    return results


class Line:
    """The rounds of one line: each round's ratio (higher is better) and the median of each side's values."""

    def __init__(self, pairs, ratio_of):
        self.ratios = sorted(ratio_of(ours, reference) for ours, reference in pairs)
        self.ours = statistics.median(ours for ours, _ in pairs)
        self.reference = statistics.median(reference for _, reference in pairs)

    @property
    def ratio(self):
        return statistics.median(self.ratios)

    def ratio_text(self):
        return f"ratio {self.ratio:6.2f}  (worst {self.ratios[0]:5.2f}, best {self.ratios[-1]:5.2f})"


def _duration(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:8.2f} {unit:<2}"
    return f"{seconds / 1e-9:8.0f} ns"


def compare(name, ours, reference_name, reference, *, number, rounds=ROUNDS, env=None, target="", collector=False):
    """Times both sides (see the module text), `number` calls a round (or (ours, reference) numbers, where one
    side is much slower than the other), and prints one line; returns its Line."""
    ours_number, reference_number = number if isinstance(number, tuple) else (number, number)
    ours_timer, reference_timer = _timer(ours, env, collector), _timer(reference, env, collector)
    line = Line(alternate(lambda: ours_timer(ours_number), lambda: reference_timer(reference_number), rounds),
                lambda ours_seconds, reference_seconds: reference_seconds / ours_seconds)
    print(f"{name:<54} {_duration(line.ours)}   {reference_name:<38} {_duration(line.reference)}   "
          f"{line.ratio_text()}  {target}", flush=True)
    return line


class PeakMemory:
    """A side of a memory line: how far the resident memory of a fresh interpreter rises above where it stood
    while it runs `code` after `setup` (Linux: the peak is reset after the setup, so the setup's own peak does not
    count)."""

    def __init__(self, code, *, setup=""):
        self.code = code
        self.setup = setup

    def __call__(self):
        program = (
            "import re\n"
            f"{self.setup}\n"
            "def _kib(key):\n"
            "    with open('/proc/self/status') as status:\n"
            "        return int(re.search(key + r':\\s+(\\d+)', status.read()).group(1))\n"
            "with open('/proc/self/clear_refs', 'w') as clear:\n"
            "    clear.write('5')\n"
            "_before = _kib('VmRSS')\n"
            f"{self.code}\n"
            "print((_kib('VmHWM') - _before) * 1024)\n"
        )
        result = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True, check=True)
        return int(result.stdout.split()[-1])


def compare_memory(name, ours, reference_name, reference, *, rounds=ROUNDS, target=""):
    """Prints one line of peak memory, `ours` and `reference` PeakMemory sides (or a reference of fixed bytes, a
    limit); the ratio is ours over the reference in economy (reference bytes / ours). Returns its Line."""
    measure_reference = reference if callable(reference) else lambda: reference
    # No warm-up: every measurement starts a fresh interpreter.
    line = Line(alternate(ours, measure_reference, rounds, warm_up=False),
                lambda ours_bytes, reference_bytes: reference_bytes / max(ours_bytes, 1))
    print(f"{name:<54} {line.ours / 2**20:8.1f} MB   {reference_name:<38} {line.reference / 2**20:8.1f} MB   "
          f"{line.ratio_text()}  {target}", flush=True)
    return line


# Programs and files the benchmarks make.

def build_folder():
    """build/bench, where the benchmarks keep what they make."""
    BUILD.mkdir(parents=True, exist_ok=True)
    return BUILD


def compile_c(name, libraries):
    """bench/<name>.c compiled into build/bench (again when it or a header of bench/ is newer); its path."""
    source = ROOT / "bench" / f"{name}.c"
    binary = build_folder() / name
    newest = max(path.stat().st_mtime for path in [source, *source.parent.glob("*.h")])
    if not binary.exists() or binary.stat().st_mtime < newest:
        subprocess.run(["cc", "-O2", "-Wall", str(source), *libraries, "-o", str(binary)], check=True)
    return binary


def timed_program(*command):
    """A Measured side: `command` with the number of calls appended, a program that makes that many calls, times
    them itself and prints the nanoseconds per call (its start and set-up are not counted)."""
    def measure(number):
        output = subprocess.run([*map(str, command), str(number)], capture_output=True, text=True, check=True)
        return float(output.stdout.split()[0]) * 1e-9
    return Measured(measure)


def build_kit_target(name):
    """A benchmark program of the kit's build (CMakeLists.txt), built if needed; its path."""
    subprocess.run(["cmake", "--build", str(KIT_BUILD), "--target", name], check=True, stdout=subprocess.DEVNULL)
    return KIT_BUILD / name


class Server:
    """A server process that prints its port on its first line, stopped by its process id on exit.

        with Server([binary, ...]) as server:
            server.url      # http://127.0.0.1:<port>/
    """

    def __init__(self, command):
        self._command = [str(part) for part in command]
        self._process = None
        self.url = None

    def __enter__(self):
        self._process = subprocess.Popen(self._command, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        port = self._process.stdout.readline().strip()
        if not port.isdigit():
            self.__exit__()
            raise RuntimeError(f"{self._command[0]} printed no port")
        self.url = f"http://127.0.0.1:{port}/"
        return self

    def __exit__(self, *_):
        self._process.kill()
        self._process.wait()
        self._process.stdout.close()


# The context that canned replies of the methods with one carry.
REPLY_CONTEXT = {"slot": 4242, "api_version": "2.0"}


def envelope(result):
    """A JSON-RPC reply of id 1 carrying `result`, as compact bytes."""
    return json.dumps({"jsonrpc": "2.0", "id": 1, "result": result}, separators=(",", ":")).encode()


class CannedNode(Server):
    """bench/rpc_canned_server.c answering each method of `replies` ({method: body bytes} or {method: (status,
    body bytes)}; method "*" for any other) with that fixed reply. With `record`, it also writes every request body
    it receives to that file (read_recorded reads them back)."""

    def __init__(self, replies, *, record=None):
        self._folder = tempfile.TemporaryDirectory(dir=build_folder())
        arguments = ["--record", record] if record else []
        for index, (method, reply) in enumerate(replies.items()):
            status, body = reply if isinstance(reply, tuple) else (200, reply)
            path = pathlib.Path(self._folder.name, f"{index}.json")
            path.write_bytes(body)
            arguments += [method, status, path]
        super().__init__([compile_c("rpc_canned_server", ["-lpthread"]), *arguments])

    def __exit__(self, *_):
        try:
            super().__exit__()
        finally:
            self._folder.cleanup()


def read_recorded(path):
    """The request bodies a CannedNode recorded, in the order they arrived."""
    data = pathlib.Path(path).read_bytes()
    bodies, offset = [], 0
    while offset < len(data):
        line_end = data.index(b"\n", offset)
        length = int(data[offset:line_end])
        bodies.append(data[line_end + 1:line_end + 1 + length])
        offset = line_end + 2 + length
    return bodies


def record_requests(replies, call, path):
    """Records in `path` the request bodies that `call(url)` sends to a CannedNode answering `replies`; returns
    them, in the order they arrived."""
    with CannedNode(replies, record=path) as node:
        call(node.url)
    return read_recorded(path)


if __name__ == "__main__":
    sys.exit("harness.py is imported by the benchmark files; run `make bench`")
