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

// A plant whose records read well but do not fit together (a link that joins a vertex to
// itself, a pad with two owners): the text is shown to the
// user as the reason the file is refused, so it names the fault in words. UTF-8.
class archive_damage_error_t : public archive_content_error_t {
public:
    explicit archive_damage_error_t(const std::string& text) : archive_content_error_t(text) {}
};
[[noreturn]] void throw_archive_damage(const std::wstring& cause);

// A text that an XML plant file cannot carry (a control character that XML 1.0 forbids).
// The text is UTF-8 and names the text, its control characters written as "\xNN".
class forbidden_text_error_t : public std::runtime_error {
public:
    explicit forbidden_text_error_t(const std::string& text) : std::runtime_error(text) {}
};
[[noreturn]] void throw_forbidden_text(const std::wstring& text);

} // namespace plant
