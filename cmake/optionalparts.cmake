# The optional parts of the build (the tests, the benchmarks, the browser version, the Python
# module, the fuzz targets). Each is switched by a cache variable TAVOLIN_BUILD_<PART>:
#   AUTO  built when what it needs is found, else left out with a one-line note;
#   ON    asked for by name: configuring fails, saying what is missing, when it cannot be built;
#   OFF   left out.
# So a plain `cmake -S . -B build` configures on a machine that has only what the window needs,
# and a build that must have every part (scripts/setup test) asks for each by name.

# Declares TAVOLIN_BUILD_<part>. A cache written by the earlier on/off options (their help texts
# are `old_help`) meant "when found" by ON; it is read as AUTO, so that an old build tree keeps
# configuring where a tool is missing.
function(tavolin_optional_part part default doc old_help)
    set(var TAVOLIN_BUILD_${part})
    get_property(help CACHE ${var} PROPERTY HELPSTRING)
    get_property(type CACHE ${var} PROPERTY TYPE)
    if(type STREQUAL "BOOL" AND help STREQUAL old_help AND ${var})
        set(${var} AUTO CACHE STRING "" FORCE)
    endif()
    set(${var} ${default} CACHE STRING "${doc}: AUTO (when what it needs is found), ON (required) or OFF")
    set_property(CACHE ${var} PROPERTY HELPSTRING "${doc}: AUTO (when what it needs is found), ON (required) or OFF")
    set_property(CACHE ${var} PROPERTY TYPE STRING)
    set_property(CACHE ${var} PROPERTY STRINGS AUTO ON OFF)
    string(TOUPPER "${${var}}" value)
    if(NOT value STREQUAL "AUTO" AND NOT value MATCHES "^(ON|OFF|YES|NO|TRUE|FALSE|Y|N|1|0)$")
        message(FATAL_ERROR "${var} is \"${${var}}\": give AUTO, ON or OFF")
    endif()
endfunction()

# True in `result` when the part is to be looked for at all (AUTO or ON).
function(tavolin_part_wanted part result)
    string(TOUPPER "${TAVOLIN_BUILD_${part}}" value)
    if(value STREQUAL "AUTO" OR TAVOLIN_BUILD_${part})
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Decides a wanted part once its requirements have been looked for: `missing` is the list of
# what was not found (empty: the part is built). Sets `result` to TRUE or FALSE; fails when the
# part was asked for by name and something is missing.
function(tavolin_decide_part part caption missing result)
    string(TOUPPER "${TAVOLIN_BUILD_${part}}" value)
    if(NOT missing)
        set(${result} TRUE PARENT_SCOPE)
        return()
    endif()
    list(JOIN missing "; " what)
    if(value STREQUAL "AUTO")
        message(STATUS "${caption}: left out, needs ${what} (-DTAVOLIN_BUILD_${part}=OFF to say so)")
        set(${result} FALSE PARENT_SCOPE)
    else()
        message(FATAL_ERROR "${caption} (-DTAVOLIN_BUILD_${part}=${TAVOLIN_BUILD_${part}}) cannot be built "
                            "without ${what}")
    endif()
endfunction()

# The note for a part switched off.
function(tavolin_part_off part caption how)
    message(STATUS "${caption}: off (${how})")
endfunction()

# What the browser version needs: clang 14 and wasm-ld for wasm32-wasi, Debian's WASI sysroot
# under /usr (as cmake/wasm32-wasi.cmake uses it) with libc++ and the compiler-rt builtins,
# binaryen's wasm2js, which makes the page's JavaScript fallback, and Node.js 18 or later, which
# assembles the page. Fills `missing`.
function(tavolin_find_web_tools missing)
    set(lacking)
    find_program(TAVOLIN_NODE NAMES node nodejs)
    if(NOT TAVOLIN_NODE OR NOT EXISTS "${TAVOLIN_NODE}")
        list(APPEND lacking "Node.js 18 or later (Debian: nodejs, or -DTAVOLIN_NODE=its path)")
    else()
        execute_process(COMMAND ${TAVOLIN_NODE} --version OUTPUT_VARIABLE node_version
                        OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE node_failed ERROR_QUIET)
        string(REGEX REPLACE "^v" "" node_version "${node_version}")
        if(node_failed OR node_version VERSION_LESS 18)
            list(APPEND lacking "Node.js 18 or later (${TAVOLIN_NODE} is \"${node_version}\")")
        endif()
    endif()
    find_program(TAVOLIN_WASM_CXX NAMES clang++-14)
    if(NOT TAVOLIN_WASM_CXX OR NOT EXISTS "${TAVOLIN_WASM_CXX}")
        list(APPEND lacking "clang++-14 (clang-14)")
    endif()
    find_program(TAVOLIN_WASM_LD NAMES wasm-ld-14 wasm-ld)
    if(NOT TAVOLIN_WASM_LD OR NOT EXISTS "${TAVOLIN_WASM_LD}")
        list(APPEND lacking "wasm-ld (lld-14)")
    endif()
    find_program(TAVOLIN_WASM2JS NAMES wasm2js)
    if(NOT TAVOLIN_WASM2JS OR NOT EXISTS "${TAVOLIN_WASM2JS}")
        list(APPEND lacking "wasm2js (binaryen)")
    endif()
    set(sysroot_lib /usr/lib/wasm32-wasi)
    foreach(pair "libc.a|wasi-libc" "crt1-reactor.o|wasi-libc" "libc++.a|libc++-14-dev-wasm32"
                 "libc++abi.a|libc++abi-14-dev-wasm32")
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 file)
        list(GET pair 1 package)
        if(NOT EXISTS ${sysroot_lib}/${file})
            list(APPEND lacking "${sysroot_lib}/${file} (${package})")
        endif()
    endforeach()
    file(GLOB builtins /usr/lib/llvm-14/lib/clang/*/lib/wasi/libclang_rt.builtins-wasm32.a)
    if(NOT builtins)
        list(APPEND lacking "the wasm32 compiler-rt builtins (libclang-rt-14-dev-wasm32)")
    endif()
    list(REMOVE_DUPLICATES lacking)
    set(${missing} "${lacking}" PARENT_SCOPE)
endfunction()

# What the fuzz targets need: clang as this build's compiler, with libFuzzer and the address and
# undefined-behaviour sanitizers' run-times. Fills `missing`.
function(tavolin_find_fuzz_tools missing)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(${missing} "clang as the compiler (CC=clang CXX=clang++, or cmake --preset fuzz), not ${CMAKE_CXX_COMPILER_ID}"
            PARENT_SCOPE)
        return()
    endif()
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer,address,undefined)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer,address,undefined)
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles([[
        #include <cstddef>
        #include <cstdint>
        extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
    ]] TAVOLIN_HAVE_LIBFUZZER)
    if(NOT TAVOLIN_HAVE_LIBFUZZER)
        set(${missing} "clang's libFuzzer and sanitizer run-times (for clang 14: libclang-rt-14-dev)" PARENT_SCOPE)
    else()
        set(${missing} "" PARENT_SCOPE)
    endif()
endfunction()
