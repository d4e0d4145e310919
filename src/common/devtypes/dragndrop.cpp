#include "devtypes/dragndrop.hpp"

#include <cstddef>
#include <memory>
#include <utility>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "core/wizard_proposals.hpp"

namespace doc {

namespace {

// The wizards' proposals as a creation leaves them, kept in the creation's undo step: undo
// puts back those from before the creation, redo those after it.
class command_proposals_t : public command_t {
public:
    command_proposals_t(saved_proposals_t before, saved_proposals_t after)
        : before_(std::move(before)), after_(std::move(after))
    {
    }

    // The proposals already are those after the creation.
    vertex_handle_t execute(document_t&) override { return nullptr; }
    void undo(document_t&) override { restore_wizard_proposals(before_); }
    void redo(document_t&) override { restore_wizard_proposals(after_); }

private:
    saved_proposals_t before_;
    saved_proposals_t after_;
};

} // namespace

bool is_type_offered(const document_t& document, const device_type_info_t* type)
{
    return type && is_device_type_allowed(document, type->get_type_key());
}

device_type_info_t& registered_device_type(const std::wstring& key)
{
    device_type_factory_t factory = nullptr;
    device_type_info_t* type = find_device_type(key, factory) && factory ? factory() : nullptr;
    if (!type)
        throw_document_exception(translate_string(L"Device type not registered:") + L" " + key);
    return *type;
}

// ---- dragndrop_handler_t ---------------------------------------------------------------

dragndrop_handler_t::~dragndrop_handler_t() = default;
int dragndrop_handler_t::accepts(vertex_handle_t) { return 0; }
vertex_handle_t dragndrop_handler_t::drop(vertex_handle_t) { return nullptr; }
unsigned int dragndrop_handler_t::get_capacity(vertex_handle_t) { return 0x10000; }

void dragndrop_handler_t::build_plain(build_wizard_t& wizard, document_t& document, vertex_handle_t parent)
{
    const int category = accepts(parent);
    if (category == 0)
        return;
    device_type_info_t* type = get_device_type();
    if (!type || !is_type_offered(document, type))
        return;
    node_init_t init;
    init.name = type->get_display_name();
    transaction_t transaction(document, transaction_t::part_e);
    vertex_handle_t vertex = type->create_node(document, init);
    if (!vertex)
        return;
    wizard.before_link(document, parent, vertex);
    // A parent without a pad of the category cannot take the node: refused like a full pad,
    // so the created node does not stay behind unattached.
    if (!document.attach_to_pad(parent, vertex, static_cast<plant::category_t>(category)))
        throw exception_connect_t(document.plant_, parent, vertex);
    wizard.after_link(document, parent, vertex);
}

// ---- dragndrop_handler_add_t -------------------------------------------------------------

dragndrop_handler_add_t::dragndrop_handler_add_t(document_t* document, device_type_info_t* type,
                                                 const plant::category_mask_t& categories)
    : document_(document), device_type_(type), categories_(categories)
{
}

int dragndrop_handler_add_t::accepts(vertex_handle_t target)
{
    if (!document_ || !target || !document_->plant_.contains(target))
        return 0;
    if (!is_type_offered(*document_, device_type_))
        return 0;
    plant::category_mask_t free = plant::get_free_categories(document_->plant_, target);
    free &= categories_;
    return static_cast<int>(free.lowest_or_zero());
}

vertex_handle_t dragndrop_handler_add_t::drop(vertex_handle_t target)
{
    if (accepts(target) == 0)
        return nullptr;
    std::unique_ptr<build_wizard_t> wizard(device_type_->make_build_wizard());
    if (!wizard)
        return nullptr;
    const plant::plant_t& plant = document_->plant_;
    if (vertex_handle_t parent = plant::find_parent_node(plant, target, plant::tree_categories())) {
        wizard->set_name(plant::get_type_key(plant, target));
        wizard->set_text2(plant::get_type_key(plant, parent));
    }
    transaction_t transaction(*document_, transaction_t::part_e);
    saved_proposals_t before = save_wizard_proposals();
    if (!wizard->run(*document_)) {
        // Cancelled: the next run proposes what this one did.
        restore_wizard_proposals(before);
        return nullptr;
    }
    const std::size_t commands = transaction_t::open_commands(*document_);
    wizard->build(*document_, target, *this);
    // The proposals the build moved on go back with the creation when it is undone.
    if (transaction_t::open_commands(*document_) != commands)
        document_->run_command(std::make_shared<command_proposals_t>(std::move(before), save_wizard_proposals()));
    return nullptr;
}

} // namespace doc
