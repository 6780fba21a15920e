"""The comparison every benchmark file in this folder prints: ours against a reference, in one run.

    from harness import compare, Measured
    compare("Keyring.sign(message)", "keyring.sign(MESSAGE)", "C: detached sign", Measured(c_loop),
            number=5_000, env=globals(), target=">= 0.95")

The two sides alternate round by round (which side goes first alternates too), so a busy machine slows both
alike; each side keeps its fastest round. The ratio is always ours over the reference in throughput, that is
the reference's time divided by ours: higher is better, 1.0 is as fast as the reference.

A side is a statement (a str, timed by timeit without the cost of a Python function call around it), a
callable (where the work is itself a function call, or a few statements), or a `Measured` whose function
times one round itself and returns the seconds per call (a C loop in a subprocess, say)."""

import subprocess
import sys
import timeit

DEFAULT_ROUNDS = 7


class Measured:
    """A side that times itself: `measure(number)` runs one round of `number` calls and returns seconds per call."""

    def __init__(self, measure):
        self.measure = measure


def _timer(side, env):
    if isinstance(side, Measured):
        return side.measure
    timer = timeit.Timer(side, globals=env)
    return lambda number: timer.timeit(number) / number


def best_per_call(ours, reference, *, number, rounds=DEFAULT_ROUNDS, env=None):
    """The fastest seconds per call of each side over `rounds` alternating rounds: (ours, reference)."""
    sides = [_timer(ours, env), _timer(reference, env)]
    best = [float("inf"), float("inf")]
    for round_number in range(rounds):
        order = (0, 1) if round_number % 2 == 0 else (1, 0)
        for index in order:
            best[index] = min(best[index], sides[index](number))
    return best[0], best[1]


def _duration(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:8.2f} {unit}"
    return f"{seconds / 1e-9:8.0f} ns"


def compare(name, ours, reference_name, reference, *, number, rounds=DEFAULT_ROUNDS, env=None, target=""):
    """Times both sides (see the module text) and prints one line; returns the ratio, ours over the reference."""
    ours_seconds, reference_seconds = best_per_call(ours, reference, number=number, rounds=rounds, env=env)
    ratio = reference_seconds / ours_seconds
    print(f"{name:<50} {_duration(ours_seconds)}   {reference_name:<36} {_duration(reference_seconds)}   "
          f"ratio {ratio:6.2f}  {target}", flush=True)
    return ratio


def peak_memory_bytes(code, *, setup=""):
    """How far the resident memory of a fresh interpreter rises above where it stood while it runs `code` after
    `setup` (Linux: the peak is reset after the setup, so the setup's own peak does not count)."""
    program = (
        "import re\n"
        f"{setup}\n"
        "def _kib(key):\n"
        "    with open('/proc/self/status') as status:\n"
        "        return int(re.search(key + r':\\s+(\\d+)', status.read()).group(1))\n"
        "with open('/proc/self/clear_refs', 'w') as clear:\n"
        "    clear.write('5')\n"
        "_before = _kib('VmRSS')\n"
        f"{code}\n"
        "print((_kib('VmHWM') - _before) * 1024)\n"
    )
    result = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True, check=True)
    return int(result.stdout.split()[-1])


def compare_memory(name, ours_bytes, reference_name, reference_bytes, *, target=""):
    """Prints one line of peak memory; the ratio is ours over the reference in economy (reference / ours)."""
    ratio = reference_bytes / ours_bytes if ours_bytes else float("inf")
    print(f"{name:<50} {ours_bytes / 2**20:8.1f} MB   {reference_name:<36} {reference_bytes / 2**20:8.1f} MB   "
          f"ratio {ratio:6.2f}  {target}", flush=True)
    return ratio


if __name__ == "__main__":
    sys.exit("harness.py is imported by the benchmark files; run `make bench`")
