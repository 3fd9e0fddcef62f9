# Installs the build into a scratch prefix and checks that share/tavolin/web holds the browser
# version's folder exactly as the build made it.
#   cmake -DBUILD_DIR=... -DWEB_DIR=... -DPREFIX=... -P install_check.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
file(GLOB_RECURSE built RELATIVE ${WEB_DIR} ${WEB_DIR}/*)
file(GLOB_RECURSE installed RELATIVE ${PREFIX}/share/tavolin/web ${PREFIX}/share/tavolin/web/*)
list(SORT built)
list(SORT installed)
if(NOT built STREQUAL installed OR NOT "index.html" IN_LIST installed OR NOT "tavolin-embedded.js" IN_LIST installed)
    message(FATAL_ERROR "installed web files: ${installed}\nbuilt: ${built}")
endif()
foreach(f IN LISTS built)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WEB_DIR}/${f} ${PREFIX}/share/tavolin/web/${f}
                    RESULT_VARIABLE differ)
    if(differ)
        message(FATAL_ERROR "installed ${f} differs from the built one")
    endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
