#pragma once
// The ordinary programming mode: every device the run reaches is programmed by its own node.
#include "programming/run_types.hpp"

namespace plant {
class node_physical_t;
} // namespace plant

namespace net::details {

class programming_default_t : public programming_info_t {
public:
    explicit programming_default_t(const programming_options_t& options) : programming_info_t(options) {}

    // "Programming" (translated).
    std::wstring get_name() const override;
    bool wants_plate_detection() const override { return true; }
    // The document's first gateway reaching the node (none for a GSM panel, which is its own
    // gateway and holds no password of its own to check first).
    vertex_t get_password_node(doc::document_t& document, vertex_t node) const override;
    // The node's own answers; false for a vertex that is no physical device.
    bool can_program(doc::document_t& document, vertex_t node, vertex_t vertex) const override;
    bool program(programming_helper_t& helper, vertex_t node, vertex_t vertex) const override;
};

// The physical device at the vertex of the document's plant, or null.
plant::node_physical_t* physical_node(const doc::document_t& document, vertex_t vertex);

} // namespace net::details
