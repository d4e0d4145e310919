#pragma once
// The property dialog of a class of this layer whose page is built elsewhere in the layer:
// the class's create_property_dialog asks page_maker<Node>() for it. The page code installs
// the maker at start-up (and tests in their fixtures); while none is installed the class
// shows the page of its node base.
#include <functional>

#include "devtypes/property_page.hpp"

namespace plant {

template <class Node>
using page_maker_t = std::function<doc::property_page_t*(gui::widget_factory_t& parent, Node& node)>;

template <class Node>
page_maker_t<Node>& page_maker()
{
    static page_maker_t<Node> maker;
    return maker;
}

// Installs Dialog (by default the class's page dialog) as the class's page maker.
template <class Node, class Dialog = property_node_t<Node>>
void install_page_maker()
{
    page_maker<Node>() = [](gui::widget_factory_t& parent, Node& node) -> doc::property_page_t* {
        return new Dialog(parent, &node);
    };
}

// The class's page from its installed maker, else the page of the named node base.
template <class Node>
doc::property_page_t* make_installed_page(Node& node, gui::widget_factory_t& parent)
{
    if (auto& make = page_maker<Node>())
        return make(parent, node);
    return node.node_named_t::create_property_dialog(parent);
}

} // namespace plant
