#include "support/source_dir.hpp"

namespace lz_test {
const char* source_dir() { return LZ_SOURCE_DIR_PATH; }
} // namespace lz_test
