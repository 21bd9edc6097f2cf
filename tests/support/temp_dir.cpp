// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_dir.h"

#include <cstdlib>
#include <stdexcept>

namespace sectorama::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "sectorama-test-XXXXXX").string();
    // mkdtemp rewrites the X's in place and creates the directory, so path_ gets the final name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Errors go to ec, so the destructor never throws.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace sectorama::test
