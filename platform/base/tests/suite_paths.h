// Where a test program finds the repository and its build folder.
//
// The folders are found when the program runs, never compiled in, so the
// test objects of two checkouts in different places are the same and the
// compiler cache serves both. CTest hands them to each test in the
// environment (SUITE_SOURCE_DIR, SUITE_BINARY_DIR); a program started by
// hand finds its build folder above its own file (bin/<program>) and the
// repository in that folder's CMakeCache.txt.
#pragma once

#include <string>

namespace suitepaths {

// The repository root, without a trailing slash.
const std::string& SourceDir();
// The build folder (the one holding bin/ and CMakeCache.txt).
const std::string& BinaryDir();

}  // namespace suitepaths
