# Tavu: `make run` plays the game, `make test` runs every test (normal and
# sanitizer builds). Both install what is missing first (scripts/bootstrap).

JOBS ?= $(shell nproc)
CTEST_JOBS ?= $(JOBS)

.PHONY: all bootstrap build build-asan run test test-default test-asan bench clean

all: build

bootstrap:
	@scripts/bootstrap

build/default/build.ninja: | bootstrap
	@cmake --preset default >/dev/null

build/asan/build.ninja: | bootstrap
	@cmake --preset asan >/dev/null

build: bootstrap build/default/build.ninja
	@cmake --build build/default -j $(JOBS)

build-asan: bootstrap build/asan/build.ninja
	@cmake --build build/asan -j $(JOBS)

run: build
	@scripts/run-game $(ARGS)

test-default: build
	@echo "== tests: normal build =="
	@ctest --test-dir build/default --output-on-failure -j $(CTEST_JOBS) --timeout 300

test-asan: build-asan
	@echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build =="
	@ctest --test-dir build/asan --output-on-failure -j $(CTEST_JOBS) --timeout 600

# Both suites run even when the first fails; the target fails if either did.
test: bootstrap
	@status=0; \
	$(MAKE) --no-print-directory test-default || status=1; \
	$(MAKE) --no-print-directory test-asan || status=1; \
	exit $$status

# Every Google Benchmark target of the default build (named *_bench).
bench: build
	@find build/default -type f -name '*_bench' -perm -u+x | sort | while read -r b; do echo "== $$b"; "$$b"; done

clean:
	rm -rf build
