#include "programming/programming_modes.hpp"

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "devtypes/programming_helper.hpp"

namespace net::details {

plant::node_physical_t* physical_node(const doc::document_t& document, vertex_t vertex) {
    if (vertex == nullptr || !document.plant_.contains(vertex))
        return nullptr;
    return dynamic_cast<plant::node_physical_t*>(document.plant_.get_vertex_data(vertex).get());
}

std::wstring programming_default_t::get_name() const {
    return translate(L"Programming");
}

vertex_t programming_default_t::get_password_node(doc::document_t& document, vertex_t node) const {
    return document.first_top_device(node);
}

bool programming_default_t::can_program(doc::document_t& document, vertex_t node, vertex_t vertex) const {
    (void)node;
    auto* device = physical_node(document, vertex);
    return device != nullptr && device->can_program(&document, vertex);
}

bool programming_default_t::program(programming_helper_t& helper, vertex_t node, vertex_t vertex) const {
    (void)node;
    auto* device = physical_node(helper.get_document(), vertex);
    return device != nullptr && device->program(helper, vertex);
}

} // namespace net::details
