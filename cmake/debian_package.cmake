# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package (cpack -G DEB in a build folder configured with CMAKE_INSTALL_PREFIX=/usr;
# scripts/package does both). It holds what cmake --install lays out; its library dependencies
# come from the programs themselves (dpkg-shlibdeps), the outside programs the helpers start are
# named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sectorama)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quillfen)
set(CPACK_PACKAGE_CONTACT "Quillfen Sectorama maintainers <sectorama@quillfen.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hard-disk rescue work below the file system")
# Lines of at most 80 characters, as the package's description is shown by apt.
set(CPACK_PACKAGE_DESCRIPTION
    "Sectorama works on whole partitions and disks, one sector at a time: sector
images of FAT and NTFS partitions, complete or truncated after the last used
cluster, and their restore; disk-to-disk copies; S.M.A.R.T. identity and
attributes with their history; surface tests; MBR and boot-sector backups;
mounting image files.
.
The package holds the window (started as its user from the desktop menu, with
a disk worker it starts as root through pkexec), the command line sectorama-cli
for the same tasks, and their helpers.")
# Installs with DESTDIR, so that files made at install time name /usr, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# pkexec starts the window's disk worker as root; losetup (mount) attaches image files and loop disks.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pkexec, mount")
# Checking and mounting FAT and NTFS volumes, enlarging NTFS, opening help pages and folders.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dosfstools, ntfs-3g, fusefat, xdg-utils")
# The check of a drive is shown in a terminal window when there is one.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "x-terminal-emulator")
include(CPack)
