# SPDX-License-Identifier: GPL-3.0-or-later
# sectorama_gzip_man_page(PAGE OUT_VAR): a build rule that writes PAGE compressed as manual pages
# are installed (gzip -9n: no name or time stamp, so the package builds the same each time) to
# <build>/man-gz/<name>.gz, whose path it puts in OUT_VAR.
find_program(GZIP_PROGRAM gzip REQUIRED)

function(sectorama_gzip_man_page page out_var)
    get_filename_component(name ${page} NAME)
    set(folder ${CMAKE_BINARY_DIR}/man-gz)
    set(compressed ${folder}/${name}.gz)
    add_custom_command(
        OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E copy ${page} ${folder}/${name}
        COMMAND ${GZIP_PROGRAM} -9nf ${folder}/${name}
        DEPENDS ${page}
        COMMENT "Compressing the manual page ${name}"
        VERBATIM)
    set(${out_var} ${compressed} PARENT_SCOPE)
endfunction()
