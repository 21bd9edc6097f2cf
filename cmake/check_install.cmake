# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build folder BUILD into a fresh PREFIX and checks the layout the program and the
# package rely on: the two programs in the bin folder, and the disk worker and the helper tools in
# libexec/sectorama, where the programs look for them relative to their own folder; the help pages
# where the program looks for them from that folder; the desktop entry naming the installed
# program and the polkit action naming the installed worker; the icons,
# the compressed manual pages, the bash completion and the AppStream metadata; and nothing else.
#   cmake -DBUILD=DIR -DPREFIX=DIR -DBINDIR=bin -DLIBEXECDIR=libexec -DSOURCE=DIR -P check_install.cmake
if(NOT BUILD OR NOT PREFIX OR NOT BINDIR OR NOT LIBEXECDIR OR NOT SOURCE)
    message(FATAL_ERROR "usage: cmake -DBUILD=DIR -DPREFIX=DIR -DBINDIR=bin -DLIBEXECDIR=libexec "
                        "-DSOURCE=DIR -P check_install.cmake")
endif()
set(worker "${LIBEXECDIR}/sectorama/sectorama-worker")

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

function(fail text)
    message(FATAL_ERROR "${text}\n(cmake --install said:)\n${output}")
endfunction()

# The program looks for its help pages in this folder relative to its own (open_help.h).
file(STRINGS "${SOURCE}/src/shell/open_help.h" help_line REGEX "kInstalledHelpFolder = \"")
string(REGEX REPLACE ".*= \"([^\"]*)\".*" "\\1" help_from_bin "${help_line}")
if(help_from_bin STREQUAL "" OR help_from_bin STREQUAL help_line)
    fail("the installed help folder is not found in open_help.h")
endif()
file(RELATIVE_PATH help_folder "${PREFIX}" "${PREFIX}/${BINDIR}/${help_from_bin}")

set(expected "${BINDIR}/sectorama" "${BINDIR}/sectorama-cli")
foreach(helper sectorama-worker filedisk explorer runchk)
    list(APPEND expected "${LIBEXECDIR}/sectorama/${helper}")
endforeach()
foreach(page frameset hlp_diag hlp_img hlp_clone hlp_mount)
    list(APPEND expected "${help_folder}/${page}.htm")
endforeach()
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND expected "share/icons/hicolor/${size}x${size}/apps/sectorama.png")
endforeach()
list(APPEND expected
    share/icons/hicolor/scalable/apps/sectorama.svg
    share/applications/sectorama.desktop
    share/polkit-1/actions/org.quillfen.sectorama.policy
    share/man/man1/sectorama.1.gz
    share/man/man1/sectorama-cli.1.gz
    share/man/man1/filedisk.1.gz
    share/man/man1/explorer.1.gz
    share/man/man1/runchk.1.gz
    share/bash-completion/completions/sectorama-cli
    share/metainfo/org.quillfen.sectorama.metainfo.xml)

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
set(extra ${installed})
list(REMOVE_ITEM extra ${expected})
if(missing OR extra)
    fail("install layout differs:\n  missing: ${missing}\n  not expected: ${extra}")
endif()

foreach(program ${expected})
    if(NOT program MATCHES "^(${BINDIR}|${LIBEXECDIR})/")
        continue()
    endif()
    set(path "${PREFIX}/${program}")
    file(READ "${path}" head LIMIT 4 HEX)
    execute_process(COMMAND test -x "${path}" RESULT_VARIABLE not_executable)
    if(not_executable)
        fail("${program} is installed without the right to run it")
    endif()
    if(NOT head STREQUAL "7f454c46")  # a script, runchk
        continue()
    endif()
    file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${path}" UNRESOLVED_DEPENDENCIES_VAR unresolved
        RESOLVED_DEPENDENCIES_VAR resolved)
    if(unresolved)
        fail("${program} needs libraries that are not found: ${unresolved}")
    endif()
endforeach()

# The installed command line runs from its new place (no build-tree paths left in it).
execute_process(COMMAND "${PREFIX}/${BINDIR}/sectorama-cli" --help
    RESULT_VARIABLE status OUTPUT_VARIABLE help ERROR_VARIABLE help)
if(NOT status EQUAL 0 OR NOT help MATCHES "usage: sectorama-cli")
    fail("installed sectorama-cli --help failed (${status}):\n${help}")
endif()
execute_process(COMMAND "${PREFIX}/${LIBEXECDIR}/sectorama/runchk" --help
    RESULT_VARIABLE status OUTPUT_VARIABLE help ERROR_VARIABLE help)
if(NOT status EQUAL 0 OR NOT help MATCHES "usage: runchk")
    fail("installed runchk --help failed (${status}):\n${help}")
endif()

# The desktop entry starts the program of this install as its user; the polkit action lets it
# start the worker of this install as root, asking every time, and nothing else.
set(program "${PREFIX}/${BINDIR}/sectorama")
file(STRINGS "${PREFIX}/share/applications/sectorama.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=${program}")
    fail("the desktop entry starts '${exec}', not ${program}")
endif()
file(READ "${PREFIX}/share/polkit-1/actions/org.quillfen.sectorama.policy" policy)
string(FIND "${policy}" "exec.path\">${PREFIX}/${worker}</annotate>" at)
if(at EQUAL -1)
    fail("the polkit action does not name ${PREFIX}/${worker}")
endif()
string(REGEX MATCHALL "<action id=\"[^\"]*\"" actions "${policy}")
string(REGEX MATCHALL "<allow_[a-z]+>[^<]*<" defaults "${policy}")
if(NOT actions STREQUAL "<action id=\"org.quillfen.sectorama.worker\"" OR
   NOT defaults STREQUAL "<allow_any>auth_admin<;<allow_inactive>auth_admin<;<allow_active>auth_admin<")
    fail("the polkit policy holds other actions or defaults than the worker's: ${actions} ${defaults}")
endif()
# The worker takes nothing but a socket from the window.
execute_process(COMMAND "${PREFIX}/${worker}" RESULT_VARIABLE status ERROR_VARIABLE said)
if(NOT status EQUAL 2 OR NOT said MATCHES "started by sectorama")
    fail("the installed worker started by hand did not refuse (${status}): ${said}")
endif()

# The manual pages are compressed and read as the pages of their programs.
foreach(page sectorama sectorama-cli filedisk explorer runchk)
    execute_process(COMMAND gzip -dc "${PREFIX}/share/man/man1/${page}.1.gz"
        RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
    string(TOUPPER "${page}" title)
    if(NOT status EQUAL 0 OR NOT text MATCHES "\\.TH ${title} 1")
        fail("share/man/man1/${page}.1.gz is not the manual page of ${page}:\n${text}")
    endif()
endforeach()
file(READ "${PREFIX}/share/bash-completion/completions/sectorama-cli" completion)
if(NOT completion MATCHES "complete [^\n]* sectorama-cli\n")
    fail("the bash completion does not complete sectorama-cli")
endif()

file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "install layout ok")
