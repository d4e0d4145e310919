#pragma once
// Errors raised while a plant record is read.
#include <stdexcept>
#include <string>

#include "base/bitset.hpp"

namespace plant {

// A stored record of a class version newer than this program's.
using archive_version_error_t = stdext::archive_version_error_t;
using stdext::check_class_version;

// A record whose content cannot be part of a plant (a vertex without data, an edge
// end outside the vertex list, a pad category out of range). The text is UTF-8.
class archive_content_error_t : public std::runtime_error {
public:
    explicit archive_content_error_t(const std::string& text) : std::runtime_error(text) {}
};

} // namespace plant
