# make test: install what is missing, build and install the Python package, build the C++ tests in the same build,
#            then run the C++ tests and the Python tests: the Python tests also when the C++ tests fail, so
#            that one run shows every failure, and the target fails at the end if either did, with one line per
#            suite that failed naming its failed tests.
# make demo: the same install, then the quickstart against a local node (tools/localnode), which is stopped
#            afterwards also when the quickstart fails.
# make bench: the same install, then the benchmarks (not a test).
# make sanitize: the kit, the module and the C++ tests built with AddressSanitizer and UndefinedBehaviorSanitizer in
#            build/sanitize (the module installed into a venv of its own there), then ctest (leaks checked) and
#            pytest against that build.
# make fuzz: the fuzz targets of tests/fuzz built with clang and libFuzzer in build/fuzz, each run FUZZ_SECONDS.
#
# The package goes into the interpreter that PYTHON names; else into the active virtual environment; else into
# .venv here, made from the python3 on PATH (a distribution's own Python takes no packages from pip).
ifeq ($(origin PYTHON),undefined)
  ifdef VIRTUAL_ENV
    PYTHON := $(VIRTUAL_ENV)/bin/python
  else
    VENV := .venv
  endif
endif
# The interpreter that virtual environments are made from: .venv's, and build/sanitize's.
BASE_PYTHON := $(or $(PYTHON),$(shell command -v python3),python3)
ifdef VENV
  PYTHON := $(CURDIR)/$(VENV)/bin/python
  # Tools that pip puts there (cmake where the system's is too old) are found by the commands below.
  export PATH := $(CURDIR)/$(VENV)/bin:$(PATH)
endif
# The build folder of make install, test, demo and bench, configured with the C++ tests, which make test builds
# after the module: the demo compiles only what the module needs, and neither changes the other's configuration. A
# pip install into an environment of one's own builds in pyproject.toml's folder (tests off): scikit-build-core
# starts afresh in a folder last configured from another environment, so a folder that both shared would be
# compiled whole at every turn.
BUILD := build/py
MODULE_TARGET := _velmo_py_cdk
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

INSTALL_DEPS := PYTHON=$(BASE_PYTHON) scripts/install-deps $(if $(VENV),--venv $(VENV))

deps:
	$(INSTALL_DEPS)

# pip -v shows the build as it goes, one line per object built; CMake's configuration speaks only of problems.
# (--config-settings, as the pip of Debian 12 has no -C.) The module links with its symbols left to the loader, as
# every Python extension does, so one that cannot load (a function declared and never defined) installs all the
# same: it is imported once here, and a failure ends the target with Python's own text, which names the symbol. -P
# keeps this folder's src/ out of the way of the installed package.
install: deps
	CMAKE_ARGS="--log-level=NOTICE $$CMAKE_ARGS" CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) \
		$(PYTHON) -m pip install --no-build-isolation -v \
		--config-settings=build-dir=$(BUILD) --config-settings=cmake.define.VELMO_BUILD_TESTS=ON \
		--config-settings=build.targets=$(MODULE_TARGET) .
	@$(PYTHON) -P -c "import velmo_py_cdk" || { echo "make install: the module just installed does not import"; exit 1; }

# pytest's 5 (no tests collected) fails the target too. C++ tests that do not build are not run from old binaries.
# ctest names its failed tests in CTEST_FAILED and pytest in PYTEST_RESULTS, both removed first so that an earlier
# run's never stand for this one's.
CTEST_FAILED := $(BUILD)/Testing/Temporary/LastTestsFailed.log
PYTEST_RESULTS := $(BUILD)/pytest-results.xml
test: install
	status=0; cxx=passed; rm -f $(CTEST_FAILED) $(PYTEST_RESULTS); \
	if cmake --build $(BUILD) -j $(JOBS); then \
		ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) || cxx=failed; \
	else \
		cxx=unbuilt; \
	fi; \
	[ $$cxx = passed ] || status=1; \
	$(PYTHON) -m pytest tests/python -q --junitxml=$(PYTEST_RESULTS) || status=1; \
	[ $$status = 0 ] || $(PYTHON) scripts/failed-tests $$cxx $(CTEST_FAILED) $(PYTEST_RESULTS); \
	exit $$status

# Where the package went, for the user's own scripts.
ifdef VENV
  INSTALLED_HINT := velmo_py_cdk is installed in $(VENV): run your scripts with $(VENV)/bin/python, or \
    'source $(VENV)/bin/activate' first (then python3 tools/localnode/node.py starts a local node).
else
  INSTALLED_HINT := velmo_py_cdk is installed for $(PYTHON): run your scripts with it.
endif

demo: install
	$(PYTHON) tools/localnode/launcher.py $(PYTHON) examples/quickstart.py
	@echo
	@echo "$(INSTALLED_HINT)"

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
	PYTHON=$(BASE_PYTHON) scripts/install-deps --venv $(SANITIZE_BUILD)/venv
	CC=$(SANITIZE_CC) CXX=$(SANITIZE_CXX) CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) \
		$(SANITIZE_PYTHON) -m pip install --no-build-isolation -q --config-settings=build-dir=$(SANITIZE_BUILD) \
		--config-settings=cmake.build-type=RelWithDebInfo --config-settings=cmake.define.VELMO_BUILD_TESTS=ON \
		--config-settings=cmake.define.VELMO_SANITIZE=ON .
	$(SANITIZER_ENV) ASAN_OPTIONS=$(ASAN_CHECKS):detect_leaks=1 \
		ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)
	$(SANITIZER_ENV) ASAN_OPTIONS=$(ASAN_CHECKS):detect_leaks=0 LD_PRELOAD="$(SANITIZER_PRELOAD)" \
		$(SANITIZE_PYTHON) -m pytest tests/python -q

fuzz:
	$(INSTALL_DEPS) --clang
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVELMO_FUZZ=ON -DVELMO_BUILD_TESTS=OFF -DVELMO_BUILD_EXTENSION=OFF
	cmake --build $(FUZZ_BUILD) --target velmo_fuzzers -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS)
	cat $(FUZZ_BUILD)/tests/fuzz/runs/*/summary

clean:
	rm -rf build
