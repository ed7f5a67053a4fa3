# The browser build (emcmake, preset "web"): the libraries come from the prefix tools/build-web.sh
# builds from Debian's sources; only the game program is built, as kora.html/.js/.wasm with the
# content and the fonts packed in.
if(NOT KORA_WEB_PREFIX)
  message(FATAL_ERROR "KORA_WEB_PREFIX is not set: build the browser version through tools/build-web.sh")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${KORA_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${KORA_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${KORA_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(KORA_TESTS OFF CACHE BOOL "" FORCE)
set(KORA_BENCH OFF CACHE BOOL "" FORCE)
# Stored settings roll back a group when its writes throw, so exceptions stay on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(SYSTEM "${KORA_WEB_PREFIX}/include/compat" "${KORA_WEB_PREFIX}/include")
# Coroutines through <experimental/coroutine> (see include/compat/coroutine): the compiler warns.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# kora_web_program(TARGET): the link options that make TARGET the page.
function(kora_web_program target)
  set(web ${CMAKE_SOURCE_DIR}/platform/web)
  set(fonts /usr/share/fonts/truetype/dejavu)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=8388608
    -sFETCH=1 -lidbfs.js -lopenal -sENVIRONMENT=web -sMINIFY_HTML=0
    "-sEXPORTED_FUNCTIONS=_main,_kora_web_report,_kora_web_locate"
    "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
    "SHELL:--shell-file ${web}/shell.html" "SHELL:--pre-js ${web}/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    # The two faces the interface names, where the font library looks for them.
    "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web}/shell.html ${web}/pre.js)
endfunction()
