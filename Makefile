# The two commands of the README: `make run` starts the studio, `make test` runs every test.
# Both install what is missing first (scripts/setup).
SETUP_STAMP := build/.setup-done

.PHONY: run test bench asan setup clean

$(SETUP_STAMP): scripts/setup package.json package-lock.json
	scripts/setup
	@mkdir -p build && touch $@

setup: $(SETUP_STAMP)

run: $(SETUP_STAMP)
	cmake --preset release
	cmake --build --preset release -j2 --target corvane
	scripts/run-studio build/release/host/corvane

test: $(SETUP_STAMP)
	scripts/run-tests

# Benchmarks build optimised and are never part of `make test`. `make bench PEERS=1` also runs the
# nesting comparison's slow peers.
bench: $(SETUP_STAMP)
	cmake --preset release
	cmake --build --preset release -j2 --target corvane_benchmarks
	scripts/run-benchmarks build/release $(if $(PEERS),--peers)

# The C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer (clang).
asan: $(SETUP_STAMP)
	cmake --preset asan
	cmake --build --preset asan -j2
	ctest --preset asan --label-exclude 'desktop|browser|page'

clean:
	rm -rf build
