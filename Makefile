# Tavu: `make run` plays the game, `make test` runs every test (normal and
# sanitizer builds). Both install what is missing first (scripts/bootstrap).

JOBS ?= $(shell nproc)
# ctest gets four "cpu" slots a core: a busy test case takes four, one that
# mostly waits (on a server, a bot, the game's own clock) fewer, so the
# waiting ones run beside the busy ones (cmake/TavuTesting.cmake).
CTEST_JOBS ?= $(shell echo $$(( 4 * $(JOBS) )))
CTEST_SLOTS = $(CURDIR)/build/ctest-slots.json
SLOTS = printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpu": [{"id": "0", "slots": %d}]}]}\n' $(CTEST_JOBS) > $(CTEST_SLOTS)
CTEST = ctest --resource-spec-file $(CTEST_SLOTS) --output-on-failure -j $(CTEST_JOBS)
# Each stage's wall time goes to build/stages.log; `make ci-time` reports it.
STAGE = scripts/ci-time stage

.PHONY: all bootstrap build build-asan run test test-default test-asan bench ci-time clean

all: build

bootstrap:
	@scripts/bootstrap

build/default/build.ninja: | bootstrap
	@$(STAGE) configure-default cmake --preset default >/dev/null

build/asan/build.ninja: | bootstrap
	@$(STAGE) configure-asan cmake --preset asan >/dev/null

build: bootstrap build/default/build.ninja
	@$(STAGE) build-default cmake --build build/default -j $(JOBS)

build-asan: bootstrap build/asan/build.ninja
	@$(STAGE) build-asan cmake --build build/asan -j $(JOBS)

run: build
	@scripts/run-game $(ARGS)

test-default: build
	@echo "== tests: normal build =="
	@$(SLOTS)
	@$(STAGE) test-default $(CTEST) --test-dir build/default --timeout 300

test-asan: build-asan
	@echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build =="
	@$(SLOTS)
	@$(STAGE) test-asan $(CTEST) --test-dir build/asan --timeout 600

# Both suites run even when the first fails; the target fails if either did.
test: bootstrap
	@mkdir -p build && : > build/stages.log
	@status=0; \
	$(MAKE) --no-print-directory test-default || status=1; \
	$(MAKE) --no-print-directory test-asan || status=1; \
	exit $$status

# Every Google Benchmark target of the default build (named *_bench).
bench: build
	@find build/default -type f -name '*_bench' -perm -u+x | sort | while read -r b; do echo "== $$b"; "$$b"; done

# Where the time of the last `make test` went: each stage, each target of
# both builds, each test binary (scripts/ci-time).
ci-time:
	@scripts/ci-time

clean:
	rm -rf build
