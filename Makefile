# Builds the engine for testing frameworks and scripts that expect a
# makefile at the top of the tree:
#
#   make [EXE=NAME] [CXX=COMPILER]
#
# builds a Release engine through CMake in build-make/ (without the tests,
# so that only a compiler, CMake and make are needed) and copies it to NAME
# (default vexa) here, in the repository's root.  A different CXX starts
# build-make/ afresh.  The usual CMake build (see README.md) is unaffected.

EXE ?= vexa
CXX ?= g++
CMAKE ?= cmake
BUILD_DIR ?= build-make

.PHONY: all clean FORCE

all: $(EXE)

# CMake keeps the compiler it was first configured with; another one needs a
# fresh build folder.
$(EXE): FORCE
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ] && [ "$$(cat $(BUILD_DIR)/compiler 2>/dev/null)" != "$(CXX)" ]; then \
		rm -rf $(BUILD_DIR); \
	fi
	$(CMAKE) -S . -B $(BUILD_DIR) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF \
		-DCMAKE_CXX_COMPILER="$(CXX)"
	@echo "$(CXX)" > $(BUILD_DIR)/compiler
	$(MAKE) -C $(BUILD_DIR) vexa
	cp $(BUILD_DIR)/vexa $(EXE)

clean:
	rm -rf $(BUILD_DIR)

FORCE:
