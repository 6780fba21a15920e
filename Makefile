# make test: install what is missing, build the kit, its C++ tests and the Python package in one build,
#            install the package, then run the C++ tests and the Python tests.
# make demo: the same install, then the quickstart against a local node (tools/localnode), which is stopped
#            afterwards also when the quickstart fails.
# make bench: the same install, then the benchmarks (not a test).
PYTHON ?= python3
# scikit-build-core's build folder (pyproject.toml); the C++ tests are built there too.
BUILD := build/py
JOBS ?= $(shell nproc)

.PHONY: deps install test demo bench clean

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

bench: install
	$(PYTHON) -c "import httpx" 2>/dev/null || $(PYTHON) -m pip install -q httpx
	$(PYTHON) bench/run.py
	$(PYTHON) bench/rpc_transport.py
	$(PYTHON) bench/localnode.py
	$(PYTHON) bench/deploy.py

clean:
	rm -rf build
