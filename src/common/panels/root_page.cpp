#include "panels/root_page.hpp"

#include "core/node_services.hpp"

namespace plant {

namespace {

// The hook in front of the one installed before: the root gets its page, every other
// node what the previous hook gives.
struct root_page_hook_t {
    std::function<doc::property_page_t*(node_named_t& node, gui::widget_factory_t& parent)> previous;

    doc::property_page_t* operator()(node_named_t& node, gui::widget_factory_t& parent) const
    {
        if (auto* root = dynamic_cast<node_root_t*>(&node))
            return new property_node_t<node_root_t>(parent, root);
        return previous ? previous(node, parent) : nullptr;
    }
};

} // namespace

void install_root_page()
{
    auto& hook = node_services().property_dialog;
    if (hook.target<root_page_hook_t>())
        return;
    hook = root_page_hook_t{hook};
}

} // namespace plant
