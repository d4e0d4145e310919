#include "programming/factory_default_dialog.hpp"

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "programming/factory_default.hpp"

#include <exception>

namespace net {

dialog_factory_default_t::dialog_factory_default_t(doc::document_t& document, gui::widget_factory_t* parent,
                                                   plant::node_physical_t* node, vertex_t vertex)
    : dialog_layer3_simple_t(document, parent, node, vertex, translate(L"Restoring factory default..."))
{
}

std::shared_ptr<protocol_t> dialog_factory_default_t::make_protocol(std::shared_ptr<protocol_t> lower)
{
    return lower;
}

void dialog_factory_default_t::run_request(helper_t& helper)
{
    restore(helper);
}

void dialog_factory_default_t::run_request_direct(helper_t& helper)
{
    restore(helper);
}

void dialog_factory_default_t::restore(helper_t& helper)
{
    try {
        post_status(factory_default_device(*target_node(), helper));
    } catch (const std::exception& e) {
        post_status(from_utf8(e.what()));
    }
}

int restore_factory_default(doc::document_t& document, details::vertex_t vertex, gui::widget_factory_t* parent)
{
    auto* node = vertex != nullptr ? dynamic_cast<plant::node_physical_t*>(&document.plant_.data(vertex)) : nullptr;
    if (node == nullptr)
        return -1;
    dialog_factory_default_t dialog(document, parent, node, vertex);
    return dialog.show_modal();
}

} // namespace net
