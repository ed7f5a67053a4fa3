#!/usr/bin/env bash
# Builds the browser build's libraries from Debian's own sources into PREFIX: SDL2 (static, its own
# CMake), Bullet's three libraries, SQLite's single-file source (no threads: the page has none), Dear
# ImGui with its SDL and OpenGL 3 back ends, and the stb implementations ImGui and the fonts rely on.
# Header-only pieces (JSON, stb, the GL core profile header) are copied from the Debian packages.
# Called by tools/build-web.sh; the prefix is only trusted once the "complete" stamp is written.
#   tools/web/build-deps.sh PREFIX WORKDIR JOBS
set -euo pipefail
prefix=$1 work=$2 jobs=$3
rm -rf "$prefix" "$work"
mkdir -p "$prefix"/{include,lib/pkgconfig,share/cmake} "$work"
cd "$work"
# The sources land here as Debian unpacks them (with its patches applied).
apt-get source -qq libsdl2 bullet sqlite3 imgui >fetch.log 2>&1 || { cat fetch.log; exit 1; }

echo "-- SDL2"
emcmake cmake -S libsdl2-[0-9]*/ -B sdl2-build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_THREADS=OFF >sdl2-configure.log 2>&1 || { tail -40 sdl2-configure.log; exit 1; }
cmake --build sdl2-build -j "$jobs" >/dev/null
cmake --install sdl2-build >/dev/null

echo "-- Bullet"
emcmake cmake -S bullet-[0-9]*/ -B bullet-build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
  -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DBULLET2_MULTITHREADING=OFF >bullet-configure.log 2>&1 \
  || { tail -40 bullet-configure.log; exit 1; }
cmake --build bullet-build -j "$jobs" --target BulletSoftBody BulletDynamics BulletCollision LinearMath >/dev/null
cmake --install bullet-build >/dev/null 2>&1 || true  # installs what was built; the check below decides
for lib in BulletSoftBody BulletDynamics BulletCollision LinearMath; do
  [ -f "$prefix/lib/lib$lib.a" ] || cp "$(find bullet-build -name "lib$lib.a" | head -1)" "$prefix/lib/"
done
mkdir -p "$prefix/include/bullet"  # every header, in its folder, as the Debian package has them
(cd bullet-[0-9]*/src && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
cat >"$prefix/lib/pkgconfig/bullet.pc" <<PC
prefix=$prefix
Name: bullet
Description: Bullet physics (browser build)
Version: 3.24
Libs: -L\${prefix}/lib -lBulletSoftBody -lBulletDynamics -lBulletCollision -lLinearMath
Cflags: -I\${prefix}/include/bullet
PC

echo "-- SQLite"
(mkdir -p sqlite-gen && cd sqlite-gen && ../sqlite3-[0-9]*/configure --disable-tcl >configure.log 2>&1 \
  && make sqlite3.c >make.log 2>&1) || { tail -30 sqlite-gen/*.log; exit 1; }
emcc -O2 -c sqlite-gen/sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
  -DSQLITE_DEFAULT_LOCKING_MODE=1  # one page, one connection: the WAL index lives in memory, no shared map
emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
cp sqlite-gen/sqlite3.h sqlite-gen/sqlite3ext.h "$prefix/include/"

echo "-- stb and Dear ImGui"
mkdir -p "$prefix/include/stb"
cp /usr/include/stb/*.h "$prefix/include/stb/"
cat >stb.c <<'C'
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
C
emcc -O2 -w -I"$prefix/include" -c stb.c -o stb.o
emar rcs "$prefix/lib/libstb.a" stb.o
cat >"$prefix/lib/pkgconfig/stb.pc" <<PC
prefix=$prefix
Name: stb
Description: stb single-file libraries (browser build)
Version: 0.0
Libs: -L\${prefix}/lib -lstb
Cflags: -I\${prefix}/include/stb -I\${prefix}/include
PC
imgui=$(echo "$work"/imgui-[0-9]*/)
mkdir -p "$prefix/include/imgui/backends" imgui-obj
imflags=(-O2 -w -I"$imgui" -I"$prefix/include" -I"$prefix/include/SDL2"
  -DIMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION "-DIMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>"
  -DIMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION "-DIMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>")
for src in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp misc/cpp/imgui_stdlib.cpp \
           backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp; do
  em++ "${imflags[@]}" -c "$imgui/$src" -o "imgui-obj/$(basename "$src" .cpp).o" &
done
wait
emar rcs "$prefix/lib/libimgui.a" imgui-obj/*.o
cp "$imgui"/*.h "$imgui"/misc/cpp/*.h "$prefix/include/imgui/"
cp "$imgui"/backends/imgui_impl_sdl.h "$imgui"/backends/imgui_impl_opengl3*.h "$prefix/include/imgui/backends/"
cat >"$prefix/lib/pkgconfig/imgui.pc" <<PC
prefix=$prefix
Name: imgui
Description: Dear ImGui (browser build)
Version: 1.86
Libs: -L\${prefix}/lib -limgui
Cflags: -I\${prefix}/include/imgui -DIMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION -DIMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION
PC

echo "-- headers: JSON, the GL core profile, <coroutine>"
# The compiler's C++ library (libc++ 13) has coroutines only as <experimental/coroutine>; the
# standard names are given to the same types, which the compiler accepts.
mkdir -p "$prefix/include/compat"
cat >"$prefix/include/compat/coroutine" <<'CXX'
#pragma once
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::noop_coroutine_promise;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
CXX
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
mkdir -p "$prefix/include/GL" "$prefix/include/KHR"
cp /usr/include/GL/glcorearb.h "$prefix/include/GL/"
cp /usr/include/KHR/khrplatform.h "$prefix/include/KHR/"
rm -rf "$work"
touch "$prefix/complete"
