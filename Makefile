# make test: install what is missing, build, run the C++ tests and the Python tests.
# make demo: install what is missing, build and install the package, run the quickstart.
PYTHON ?= python3
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build install test demo clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DVELMO_BUILD_EXTENSION=OFF
	cmake --build $(BUILD) -j $(JOBS)

install: deps
	$(PYTHON) -m pip install --no-build-isolation -q .

test: build install
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(PYTHON) -m pytest tests/python -q

demo: install
	$(PYTHON) examples/quickstart.py

clean:
	rm -rf $(BUILD)
