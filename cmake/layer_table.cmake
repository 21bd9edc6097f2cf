# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of src/, bottom first: which folder a file belongs to, and which layers each may use.
# Read by the top CMakeLists.txt (a layer's sources, its links) and by check_layers.cmake (its
# includes), so that the build and the check cannot disagree.
#
# A layer is a static library. <layer>_USES are the layers it builds on (linked PUBLIC, and
# visible to whatever builds on it in turn); <layer>_PRIVATE are used by it alone (linked PRIVATE,
# not passed on). A file named in <layer>_FILE_USES ("folder/file.cpp:layer") may also use that one
# layer, which the library links privately.

set(SECTORAMA_LAYERS
    sectorama_platform          # interfaces, common/, volume/
    sectorama_platform_linux    # the real machine
    sectorama_platform_virtual  # a machine folder
    sectorama_platform_factory  # makePlatform: the one place that picks a backend
    sectorama_core              # the Qt-free subsystems
    sectorama_worker_lib        # runs off the window's thread: Qt-free, above core
    sectorama_gui               # the windows: every ui/ folder
    sectorama_cli_lib           # the command line, but its main()
    sectorama                   # the window program's main()
    sectorama-cli               # the command line's main()
    sectorama-worker)           # the root worker's main()

set(sectorama_platform_USES "")
set(sectorama_platform_linux_USES sectorama_platform)
set(sectorama_platform_virtual_USES sectorama_platform)
# A machine folder's files are the host's: which file system holds one is the real machine's answer.
set(sectorama_platform_virtual_PRIVATE sectorama_platform_linux)
set(sectorama_platform_factory_USES sectorama_platform)
set(sectorama_platform_factory_PRIVATE sectorama_platform_linux sectorama_platform_virtual)
set(sectorama_core_USES sectorama_platform)
set(sectorama_worker_lib_USES sectorama_core sectorama_platform_factory)
set(sectorama_gui_USES sectorama_worker_lib sectorama_core sectorama_platform_factory)
set(sectorama_cli_lib_USES sectorama_core sectorama_platform_factory)
set(sectorama_cli_lib_FILE_USES "cli/cmd_machine.cpp:sectorama_platform_virtual")
set(sectorama_USES sectorama_gui)
set(sectorama-cli_USES sectorama_cli_lib)
set(sectorama-worker_USES sectorama_worker_lib)

# The layer of a file given relative to src/ ("imaging/create_image.cpp").
function(sectorama_layer_of relative out)
    if(relative MATCHES "^platform/linux/")
        set(layer sectorama_platform_linux)
    elseif(relative MATCHES "^platform/virtual/")
        set(layer sectorama_platform_virtual)
    elseif(relative MATCHES "^platform/platform_factory\\.")
        set(layer sectorama_platform_factory)
    elseif(relative MATCHES "^platform/")
        set(layer sectorama_platform)
    elseif(relative MATCHES "^[^/]+/ui/")
        set(layer sectorama_gui)
    elseif(relative STREQUAL "cli/main.cpp")
        set(layer sectorama-cli)
    elseif(relative MATCHES "^cli/")
        set(layer sectorama_cli_lib)
    elseif(relative MATCHES "^app/")
        set(layer sectorama)
    elseif(relative STREQUAL "worker/main.cpp")
        set(layer sectorama-worker)
    elseif(relative MATCHES "^worker/")
        set(layer sectorama_worker_lib)
    else()
        set(layer sectorama_core)
    endif()
    set(${out} ${layer} PARENT_SCOPE)
endfunction()

# Every layer `layer` may use: itself, its own uses and private ones, and what those build on.
function(sectorama_layer_reach layer out)
    set(reach ${layer})
    set(todo ${${layer}_USES} ${${layer}_PRIVATE})
    while(todo)
        list(POP_FRONT todo next)
        if(NOT next IN_LIST reach)
            list(APPEND reach ${next})
            list(APPEND todo ${${next}_USES})
        endif()
    endwhile()
    set(${out} ${reach} PARENT_SCOPE)
endfunction()
