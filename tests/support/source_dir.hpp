#pragma once
// Where the test programs find the checkout's data files (tests/data, resources) and the
// programs the build made. The paths are compiled into one small file of the build
// (source_dir.cpp), not into every test file: the test files then compile the same in every
// checkout, and a new clone takes them from the compiler cache.

namespace lz_test {
// The checkout's root folder.
const char* source_dir();
// The built program (defined only in the test programs that start it).
const char* program_path();
} // namespace lz_test

#define LZ_SOURCE_DIR (::lz_test::source_dir())
