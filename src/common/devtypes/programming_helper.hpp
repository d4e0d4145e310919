#pragma once
// What a node's programming operation needs of the programming run that calls it: the
// plant and document being programmed, and the run's log. The programming engine
// implements it; tests implement their own.
#include <string>

namespace doc {
class document_t;
} // namespace doc

namespace plant {
class plant_t;
} // namespace plant

namespace net {

class programming_helper_t {
public:
    programming_helper_t() = default;
    programming_helper_t(const programming_helper_t&) = delete;
    programming_helper_t& operator=(const programming_helper_t&) = delete;
    virtual ~programming_helper_t() = default;

    // The plant being programmed (the document's plant).
    virtual const plant::plant_t& get_plant() const = 0;
    // The document being programmed.
    virtual doc::document_t& get_document() const = 0;
    // Appends one line to the programming log shown to the user.
    virtual void log_line(const std::wstring& text) = 0;
};

} // namespace net
