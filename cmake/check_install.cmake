# Installs the build folder BUILD into a fresh PREFIX and checks the layout the program and the
# package rely on: both programs and the helper tools in one bin folder, since the program starts
# its helpers from its own folder first.
#   cmake -DBUILD=DIR -DPREFIX=DIR -DBINDIR=bin -P check_install.cmake
if(NOT BUILD OR NOT PREFIX OR NOT BINDIR)
    message(FATAL_ERROR "usage: cmake -DBUILD=DIR -DPREFIX=DIR -DBINDIR=bin -P check_install.cmake")
endif()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

foreach(program sectorama sectorama-cli filedisk explorer)
    set(path "${PREFIX}/${BINDIR}/${program}")
    if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
        message(FATAL_ERROR "${program} is not installed at ${path}:\n${output}")
    endif()
    file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${path}" UNRESOLVED_DEPENDENCIES_VAR unresolved
        RESOLVED_DEPENDENCIES_VAR resolved)
    if(unresolved)
        message(FATAL_ERROR "${program} needs libraries that are not found: ${unresolved}")
    endif()
endforeach()

# The installed command line runs from its new place (no build-tree paths left in it).
execute_process(COMMAND "${PREFIX}/${BINDIR}/sectorama-cli" --help
    RESULT_VARIABLE status OUTPUT_VARIABLE help ERROR_VARIABLE help)
if(NOT status EQUAL 0 OR NOT help MATCHES "usage: sectorama-cli")
    message(FATAL_ERROR "installed sectorama-cli --help failed (${status}):\n${help}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "install layout ok")
