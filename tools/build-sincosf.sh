#!/usr/bin/env bash
# Single-precision sin and cos as glibc computes them, for the builds whose C
# library rounds some results otherwise (mingw's, musl's in the browser); a
# last bit of difference is enough to change the course of a round. glibc's
# come from the same Arm code as newlib's, which computes in double and rounds
# once; this builds that code from Debian's newlib source package into one
# static library, once per variant, each variant's functions renamed
# gravenfold_sinf_VARIANT, gravenfold_cosf_VARIANT and
# gravenfold_sincosf_VARIANT. A small C file of the caller's defines sinf,
# cosf and sincosf with the variant it needs.
#
#   tools/build-sincosf.sh DEPS CC AR VARIANT[:FLAGS]...
#
# e.g. "sse2" "fma:-mfma -mavx2". DEPS/src gets the unpacked sources,
# DEPS/build-sincosf the objects, DEPS/prefix/lib/libarmsincosf.a the
# library. A stamp beside it names the version, the variants and this
# script's hash; the same call again does nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source "$root/tools/cross-versions.sh"

if [ $# -lt 4 ]; then
    echo "usage: $0 DEPS CC AR VARIANT[:FLAGS]..." >&2
    exit 2
fi
deps=$(mkdir -p "$1" && cd "$1" && pwd)
cc=$2
ar=$3
shift 3
library=$deps/prefix/lib/libarmsincosf.a
stamp=$library.stamp
# The script itself is part of what was built: a changed flag builds again.
wanted="$NEWLIB_VERSION $* $(sha256sum < "$0" | cut -c1-16)"
if [ -e "$library" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$wanted" ]; then
    exit 0
fi

"$root/tools/debian-source.sh" newlib "$NEWLIB_VERSION" "$deps/src"
common=$deps/src/newlib-3.3.0/newlib/libm/common
work=$deps/build-sincosf
rm -rf "$work"
mkdir -p "$work" "$(dirname "$library")"
# Copied beside a header of ours: of newlib's configuration (fdlibm.h) they
# need only this one setting.
cp "$common"/{sinf,cosf,sincosf,sincosf_data,math_errf}.c "$common"/{sincosf,math_config}.h "$work/"
echo "#define __OBSOLETE_MATH 0" > "$work/fdlibm.h"
compile() {
    # Their header pops a diagnostic state it never pushed, which clang warns of.
    "$cc" -O2 -std=gnu11 -Wno-attributes -Wno-unknown-pragmas "$@"
}
compile -c "$work/sincosf_data.c" -o "$work/sincosf_data.o"
compile -c "$work/math_errf.c" -o "$work/math_errf.o"
for variant in "$@"; do
    name=${variant%%:*}
    flags=()
    [ "$variant" != "$name" ] && read -r -a flags <<< "${variant#*:}"
    for function in sinf cosf sincosf; do
        # Renamed as the compiler reads them, which works for every object
        # format (WebAssembly's has no tool to rename a symbol). glibc's
        # math.h would not survive the macro; its own targets never need this.
        compile "${flags[@]}" "-D$function=gravenfold_${function}_$name" \
            -c "$work/$function.c" -o "$work/$function-$name.o"
    done
done
rm -f "$library"
"$ar" rcs "$library" "$work"/*.o
echo "$wanted" > "$stamp"
