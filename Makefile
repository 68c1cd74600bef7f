# make            build build/delim2svm (Release) and its manual page
# make run        build it and start it
# make test       build it and every test (needs GoogleTest), run the tests
# make install    install what make built under PREFIX (default /usr/local);
#                 DESTDIR as usual; it builds nothing (sudo make install)
# make uninstall  remove what make install put there (same PREFIX and DESTDIR)
# make package    build a Debian package in build/package/
# make windows       cross-compile build-windows/delim2svm.exe with mingw-w64
# make test-windows  run the end-to-end tests against that .exe under Wine
BUILD := build
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Release
WINDOWS_BUILD := build-windows
WINDOWS_CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Release
JOBS := $(shell nproc 2>/dev/null || echo 2)
PREFIX := /usr/local

.PHONY: all run test install uninstall package windows test-windows clean

# The program alone: neither GoogleTest nor the tests are needed to build,
# run or install it.
all:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DDELIM2SVM_NEED_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target delim2svm manual -- --no-print-directory

run: all
	@./$(BUILD)/delim2svm

test:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DDELIM2SVM_NEED_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Installs what make built, and builds nothing: `sudo make install` must not
# leave files of root's in the build folder. CMake's list of what it
# installed (install_manifest.txt) is given back to the build folder's owner.
install:
	@test -x $(BUILD)/delim2svm -a -f $(BUILD)/delim2svm.1.gz -a -f $(BUILD)/cmake_install.cmake || \
	  { echo "make install: nothing is built to install; run make first (not as root)," \
	         "then make install" >&2; exit 1; }
	@DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'
	@if [ "$$(id -u)" = 0 ]; then chown --reference=$(BUILD) $(BUILD)/install_manifest.txt; fi

# The files that install puts in place (CMake lists them, for the last
# install, in $(BUILD)/install_manifest.txt too).
uninstall:
	rm -f '$(DESTDIR)$(PREFIX)/bin/delim2svm' \
	      '$(DESTDIR)$(PREFIX)/share/man/man1/delim2svm.1.gz' \
	      '$(DESTDIR)$(PREFIX)/share/doc/delim2svm/README.md' \
	      '$(DESTDIR)$(PREFIX)/share/bash-completion/completions/delim2svm'
	rmdir --ignore-fail-on-non-empty '$(DESTDIR)$(PREFIX)/share/doc/delim2svm' 2>/dev/null || true
	rm -f '$(DESTDIR)$(PREFIX)/share/delim2svm/delim2svm_dask.py'
	rmdir --ignore-fail-on-non-empty '$(DESTDIR)$(PREFIX)/share/delim2svm' 2>/dev/null || true

# A package is what people install to type their answers: it must carry the
# line editor, so a build that found no libedit is refused. Without
# dpkg-shlibdeps (dpkg-dev) and file the package would have no Depends, so
# that is refused too. Its compressed
# changelog is made here (all builds only the program and its manual page).
package: all
	@command -v dpkg-shlibdeps >/dev/null && command -v file >/dev/null || \
	  { echo "make package: dpkg-shlibdeps and file work out the package's dependencies;" \
	         "install dpkg-dev and file, then run make package again" >&2; exit 1; }
	@grep -qx 'DELIM2SVM_HAS_LINE_EDITOR:INTERNAL=1' $(BUILD)/CMakeCache.txt || \
	  { echo "make package: this build has no line editor (libedit was not found);" \
	         "install libedit-dev and pkg-config, then run make package again" >&2; exit 1; }
	@cmake --build $(BUILD) -j $(JOBS) --target changelog -- --no-print-directory
	@cd $(BUILD) && cpack -G DEB

windows:
	@cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  $(WINDOWS_CMAKE_FLAGS) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) -- --no-print-directory

# The .exe under Wine, driven by the end-to-end tests of the build here.
test-windows: windows
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DDELIM2SVM_NEED_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory
	@tests/run_windows_tests $(BUILD) $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD)
