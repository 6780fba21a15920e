# make test: install what is missing, build the kit, its C++ tests and the Python package in one build,
#            install the package, then run the C++ tests and the Python tests.
# make demo: the same install, then the quickstart against a local node (tools/localnode), which is stopped
#            afterwards also when the quickstart fails.
# make bench: the same install, then the benchmarks (not a test).
# make sanitize: the kit, the module and the C++ tests built with AddressSanitizer and UndefinedBehaviorSanitizer in
#            build/sanitize (the module installed into a venv of its own there), then ctest (leaks checked) and
#            pytest against that build.
# make fuzz: the fuzz targets of tests/fuzz built with clang and libFuzzer in build/fuzz, each run FUZZ_SECONDS.
PYTHON ?= python3
# scikit-build-core's build folder (pyproject.toml); the C++ tests are built there too.
BUILD := build/py
JOBS ?= $(shell nproc)

SANITIZE_BUILD := build/sanitize
SANITIZE_PYTHON := $(SANITIZE_BUILD)/venv/bin/python
# The sanitizers of the compiler that builds the release. PYTHONMALLOC=malloc hands every Python object to the
# AddressSanitizer allocator, so that a freed or overrun object is caught, and the leak check of the C++ tests
# (one embeds the interpreter) sees the interpreter's objects as reachable instead of hidden in its arenas. The
# interpreter itself is not built with the sanitizers: their runtime is preloaded into it, with the C++ runtime
# whose exceptions it intercepts, and leak checks stay off there, where the interpreter's own allocations at exit
# would drown any of ours.
SANITIZE_CC ?= gcc
SANITIZE_CXX ?= g++
SANITIZER_ENV := UBSAN_OPTIONS=print_stacktrace=1 PYTHONMALLOC=malloc
ASAN_CHECKS := detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1
SANITIZER_PRELOAD = $(foreach lib,libasan.so libstdc++.so,$(shell $(SANITIZE_CXX) -print-file-name=$(lib)))

FUZZ_BUILD := build/fuzz
FUZZ_SECONDS ?= 60

.PHONY: deps install test demo bench sanitize fuzz clean

deps:
	scripts/install-deps

install: deps
	CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) $(PYTHON) -m pip install --no-build-isolation -q \
		-C cmake.define.VELMO_BUILD_TESTS=ON .

test: install
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(PYTHON) -m pytest tests/python -q

demo: install
	$(PYTHON) tools/localnode/launcher.py $(PYTHON) examples/quickstart.py

# Every script in bench/ but the harness they share, each pinned to one CPU with every process it starts:
# BENCH_CPU (make bench BENCH_CPU=7), else the highest CPU make may run on (see bench/harness.py).
bench: install
	$(PYTHON) -c "import httpx" 2>/dev/null || $(PYTHON) -m pip install -q httpx
	@echo "Each line: ours and the reference (median time per call, or peak memory), then the median of the"
	@echo "per-round ratios ours/reference (higher is better) with the worst and best round; 9 alternating rounds"
	@echo "unless the line says otherwise."
	@for script in bench/*.py; do \
		[ $$script = bench/harness.py ] || { echo "== $$script"; $(PYTHON) $$script; } || exit 1; \
	done

sanitize:
	test -x $(SANITIZE_PYTHON) || $(PYTHON) -m venv --system-site-packages $(SANITIZE_BUILD)/venv
	PYTHON=$(SANITIZE_PYTHON) scripts/install-deps
	CC=$(SANITIZE_CC) CXX=$(SANITIZE_CXX) CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) \
		$(SANITIZE_PYTHON) -m pip install --no-build-isolation -q -C build-dir=$(SANITIZE_BUILD) \
		-C cmake.build-type=RelWithDebInfo -C cmake.define.VELMO_BUILD_TESTS=ON -C cmake.define.VELMO_SANITIZE=ON .
	$(SANITIZER_ENV) ASAN_OPTIONS=$(ASAN_CHECKS):detect_leaks=1 \
		ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)
	$(SANITIZER_ENV) ASAN_OPTIONS=$(ASAN_CHECKS):detect_leaks=0 LD_PRELOAD="$(SANITIZER_PRELOAD)" \
		$(SANITIZE_PYTHON) -m pytest tests/python -q

fuzz:
	scripts/install-deps --clang
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVELMO_FUZZ=ON -DVELMO_BUILD_TESTS=OFF -DVELMO_BUILD_EXTENSION=OFF
	cmake --build $(FUZZ_BUILD) --target velmo_fuzzers -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS)
	cat $(FUZZ_BUILD)/tests/fuzz/runs/*/summary

clean:
	rm -rf build
