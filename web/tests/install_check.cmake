# Installs the build into a scratch prefix and checks that share/tavolin/web holds the browser
# version's folder exactly as the build made it, with the single-file page beside it as
# share/tavolin/tavolin.html; then that both installed pages work (singlefile_test.js).
#   cmake -DBUILD_DIR=... -DWEB_DIR=... -DSINGLE_FILE=... -DPREFIX=... -DNODE=... -DCALC=...
#         -DPAGE_CHECK=singlefile_test.js -P install_check.cmake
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
set(installed_single ${PREFIX}/share/tavolin/tavolin.html)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SINGLE_FILE} ${installed_single} RESULT_VARIABLE differ)
if(differ)
    message(FATAL_ERROR "the single-file page is not installed as ${installed_single}, or differs from ${SINGLE_FILE}")
endif()
execute_process(COMMAND ${NODE} ${PAGE_CHECK} ${installed_single} ${PREFIX}/share/tavolin/web ${CALC}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed pages do not work (${status})")
endif()
file(REMOVE_RECURSE ${PREFIX})
