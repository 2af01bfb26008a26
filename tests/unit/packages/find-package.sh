#!/usr/bin/env bash
# Installs a built tree into a temporary prefix, builds the consumer in ./consumer against the
# installed packages with find_package, and runs it, checking that it loads the installed
# libraries and not the ones in the build tree.
#
# Usage: find-package.sh CMAKE BUILD_DIR CONSUMER_SOURCE LIBDIR
# From the environment: CONSUMER_GENERATOR, CONSUMER_CXX_COMPILER, CONSUMER_CXX_FLAGS,
# CONSUMER_LINK_FLAGS, CONSUMER_QT6_DIR, CONSUMER_WITH_TINTWELL (ON or OFF).
set -euo pipefail

cmake=$1
build=$2
source=$3
libdir=$4

fail() {
    echo "find-package: $*" >&2
    exit 1
}

# Quiet on success, the whole log on failure.
run_logged() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "failed: $*"; }
}

[[ $libdir != /* ]] || fail "an absolute library folder ($libdir) would install outside the temporary prefix"

work=$(mktemp -d "${TMPDIR:-/tmp}/folionix-packages.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
libs=$prefix/$libdir

run_logged "$work/install.log" "$cmake" --install "$build" --prefix "$prefix"

packages=(Linkette Bordine)
if [[ ${CONSUMER_WITH_TINTWELL:-OFF} == ON ]]; then
    packages+=(Tintwell)
fi

for package in "${packages[@]}"; do
    name=lib$package.so
    [[ -f $libs/cmake/$package/${package}Config.cmake ]] || fail "no ${package}Config.cmake in $libs/cmake/$package"
    [[ -f $libs/cmake/$package/${package}ConfigVersion.cmake ]] || fail "no ${package}ConfigVersion.cmake"
    # The development link names the soname link, which names the versioned file.
    [[ -L $libs/$name ]] || fail "$name is not a link"
    [[ $(readlink "$libs/$name") == "$name.0" ]] || fail "$name points to $(readlink "$libs/$name"), not $name.0"
    [[ -L $libs/$name.0 ]] || fail "$name.0 is not a link"
    target=$(readlink "$libs/$name.0")
    [[ $target == "$name".0.* && -f $libs/$target && ! -L $libs/$target ]] ||
        fail "$name.0 points to $target, not a versioned file"
done

configure=(-S "$source" -B "$work/build" -G "$CONSUMER_GENERATOR"
    "-DCMAKE_CXX_COMPILER=$CONSUMER_CXX_COMPILER"
    "-DCMAKE_PREFIX_PATH=$prefix"
    "-DWITH_TINTWELL=${CONSUMER_WITH_TINTWELL:-OFF}")
if [[ -n ${CONSUMER_QT6_DIR:-} ]]; then
    configure+=("-DQt6_DIR=$CONSUMER_QT6_DIR")
fi
if [[ -n ${CONSUMER_CXX_FLAGS:-} ]]; then
    configure+=("-DCMAKE_CXX_FLAGS=$CONSUMER_CXX_FLAGS")
fi
if [[ -n ${CONSUMER_LINK_FLAGS:-} ]]; then
    configure+=("-DCMAKE_EXE_LINKER_FLAGS=$CONSUMER_LINK_FLAGS")
fi
run_logged "$work/configure.log" "$cmake" "${configure[@]}"
run_logged "$work/build.log" "$cmake" --build "$work/build"

# The loader's own account of the run says which copy of each library was initialised.
unset LD_LIBRARY_PATH
export ASAN_OPTIONS=detect_leaks=0
LD_DEBUG=libs "$work/build/consumer" 2>"$work/run.log" || { cat "$work/run.log" >&2; fail "the consumer failed"; }
installed=$(realpath "$libs")
for package in "${packages[@]}"; do
    loaded=$(sed -n "s|.*calling init: \(.*/lib$package\.so\.0\)\$|\1|p" "$work/run.log" | head -n 1)
    [[ -n $loaded ]] || fail "lib$package.so.0 was not loaded"
    [[ $(realpath "$loaded") == "$installed"/* ]] || fail "lib$package.so.0 came from $loaded, not from $libs"
    echo "lib$package.so.0 loaded from the prefix"
done
