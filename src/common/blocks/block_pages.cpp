#include "blocks/block_pages.hpp"

#include <algorithm>
#include <vector>

#include "base/text.hpp"
#include "core/document.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"
#include "gui/aspects.hpp"
#include "shell/options.hpp"

namespace plant {

namespace {

const combo_entry_t aux_modes[] = {{L"On video enabled", 0}, {L"Always (24h)", 1}, {nullptr, 0}};
const combo_entry_t aux_modes_with_panic[] = {
    {L"On video enabled", 0}, {L"Always (24h)", 1}, {L"Panic call", 3}, {nullptr, 0}};
const combo_entry_t ossel_functions[] = {{L"Audio/video/access control", 0},
                                         {L"Only access control", 1},
                                         {L"Only audio/video", 2},
                                         {nullptr, 0}};
const combo_entry_t intercom_modes[] = {{L"Disabled", 0}, {L"Enabled", 1}, {nullptr, 0}};

constexpr int conversation_time_min = 15;
constexpr int conversation_time_max = 250;
constexpr int conversation_time_no_limit = 65535;
const doc::range_validator_t ring_time_range{5, 250};
const doc::short_range_t aux_time_range{1, 7};

const wchar_t plim_block_key[] = L"block_plim";
const wchar_t tarn_block_key[] = L"block_tarn";
const wchar_t switchboard_key[] = L"drassa-sb";

// Only a Plim block's AUX1 offers the panic call.
const combo_entry_t* aux1_modes(const node_block_t& node)
{
    return node.get_type_name() == plim_block_key ? aux_modes_with_panic : aux_modes;
}

// In an Ossel plant the blocks have neither times nor a default door.
bool block_times_on_page(const doc::document_t& document) { return !doc::document_offers_block_ossel(document); }

// A member through a choice list (exchange_choice): shown by filling the list afresh, applied
// by storing the chosen entry's value (a document error when none is chosen).
template <class T>
void exchange_member(bool apply, gui::combo_slot_t& combo, const combo_entry_t* table, T& member)
{
    std::int32_t value = static_cast<std::int32_t>(member);
    exchange_choice(apply, combo, gui::combo_handler_t(table), value);
    member = static_cast<T>(value);
}

} // namespace

// ---- the block part ---------------------------------------------------------------------------

void node_block_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_physical_properties_t::add_controls(container, document);
    if (block_times_on_page(document)) {
        conversation_time_label_.caption = translate(L"Conversation time (s)");
        ring_time_label_.caption = translate(L"Ring time (s)");
        container << translate(L"Default door") << default_door_combo_ << gui::newline << conversation_time_label_
                  << conversation_time_edit_ << gui::newline << ring_time_label_ << ring_time_edit_ << gui::newline;
    }
    aux1_time_label_.caption = translate(L"AUX1 time (s)");
    aux2_time_label_.caption = translate(L"AUX2 time (s)");
    container << translate(L"AUX1 mode") << aux1_mode_combo_ << gui::newline << aux1_time_label_ << aux1_time_edit_
              << gui::newline << translate(L"AUX2 mode") << aux2_mode_combo_ << gui::newline << aux2_time_label_
              << aux2_time_edit_ << gui::newline;
}

template <class Direction>
void node_block_t::properties_t::transfer(Direction direction, node_block_t& node, doc::document_t& document,
                                          vertex_handle_t vertex)
{
    constexpr bool applying = Direction::applying;
    if (block_times_on_page(document)) {
        // The door changes the plant at once, through its own commands.
        if (default_door_combo_.widget) {
            const details::block_door_combo_t door(document, vertex, node.get_type_name());
            if constexpr (applying)
                door.apply_door_combo(*default_door_combo_.widget);
            else
                door.fill_door_combo(*default_door_combo_.widget);
        }
        const int conversation_max = opt::no_limit_conv.value ? conversation_time_no_limit : conversation_time_max;
        direction.exchange(doc::make_int_field_binding(&node.conversation_time_, conversation_time_label_.widget,
                                                       {conversation_time_min, conversation_max}),
                           conversation_time_edit_.widget);
        direction.exchange(doc::make_int_field_binding(&node.ring_time_, ring_time_label_.widget, ring_time_range),
                           ring_time_edit_.widget);
    }
    direction.exchange(doc::make_short_field_binding(&node.aux1_.time, aux1_time_label_.widget, aux_time_range),
                       aux1_time_edit_.widget);
    direction.exchange(doc::make_short_field_binding(&node.aux2_.time, aux2_time_label_.widget, aux_time_range),
                       aux2_time_edit_.widget);
    exchange_member(applying, aux1_mode_combo_, aux1_modes(node), node.aux1_.mode);
    exchange_member(applying, aux2_mode_combo_, aux_modes, node.aux2_.mode);
}

void node_block_t::properties_t::show(node_block_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_physical_properties_t::show(node, document, vertex);
    transfer(doc::show_direction_t{}, node, document, vertex);
}

void node_block_t::properties_t::apply(node_block_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    const auto conversation_before = copy.conversation_time_;
    const auto ring_before = copy.ring_time_;
    node_physical_properties_t::apply(copy, document, vertex);
    transfer(doc::apply_direction_t{}, copy, document, vertex);
    if (copy.conversation_time_ != conversation_before || copy.ring_time_ != ring_before)
        mark_time_dependants_edited(document, vertex, true);
}

// ---- the Plim and Tarn parts ----------------------------------------------------------------------

void node_blockplim_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_block_t::properties_t::add_controls(container, document);
    if (doc::document_offers_block_ossel(document))
        container << translate(L"Ossel functionalities") << ossel_combo_ << gui::newline;
}

void node_blockplim_t::properties_t::show(node_blockplim_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_block_t::properties_t::show(node, document, vertex);
    if (doc::document_offers_block_ossel(document))
        exchange_member(false, ossel_combo_, ossel_functions, node.ossel_type_);
}

void node_blockplim_t::properties_t::apply(node_blockplim_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_block_t::properties_t::apply(copy, document, vertex);
    if (doc::document_offers_block_ossel(document))
        exchange_member(true, ossel_combo_, ossel_functions, copy.ossel_type_);
}

void node_blocktarn_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_block_t::properties_t::add_controls(container, document);
    container << translate(L"Intercom mode:") << intercom_combo_ << gui::newline;
}

void node_blocktarn_t::properties_t::show(node_blocktarn_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_block_t::properties_t::show(node, document, vertex);
    exchange_member(false, intercom_combo_, intercom_modes, node.intercom_enabled_);
}

void node_blocktarn_t::properties_t::apply(node_blocktarn_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_block_t::properties_t::apply(copy, document, vertex);
    exchange_member(true, intercom_combo_, intercom_modes, copy.intercom_enabled_);
}

bool page_equal(const node_blockplim_t& a, const node_blockplim_t& b)
{
    return a.equals(b) && a.ossel_type_ == b.ossel_type_;
}

bool page_equal(const node_blocktarn_t& a, const node_blocktarn_t& b)
{
    return a.equals(b) && a.intercom_enabled_ == b.intercom_enabled_;
}

doc::property_page_t* node_blockplim_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_blockplim_t>(parent, this);
}

doc::property_page_t* node_blocktarn_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_blocktarn_t>(parent, this);
}

// ---- default door ------------------------------------------------------------------------------------

namespace details {

block_default_door_pred_t::block_default_door_pred_t(const plant_t& plant, vertex_handle_t block,
                                                     const std::wstring& type_key)
    : tarn_block_(type_key == tarn_block_key)
{
    if (tarn_block_ && block)
        collect_child_nodes(plant, block, tree_categories(), children_);
}

bool block_default_door_pred_t::operator()(const plant_t&, vertex_handle_t vertex, const vertex_data_t& data) const
{
    const auto* panel = dynamic_cast<const node_plate_t*>(&data);
    if (!panel)
        return false;
    if (tarn_block_)
        return std::find(children_.begin(), children_.end(), vertex) != children_.end();
    return !panel->is_tarn_plate();
}

block_door_combo_t::block_door_combo_t(doc::document_t& document, vertex_handle_t block, const std::wstring& type_key)
    : document_(document), links_(document.plant_, block, door_unlock_e), pred_(document.plant_, block, type_key)
{
}

void block_door_combo_t::fill_door_combo(gui::combo_t& combo) const
{
    const plant_t& plant = document_.plant_;
    std::vector<named_vertex_t> candidates;
    const auto offer = [&](vertex_handle_t vertex) {
        const vertex_data_t& data = plant.data(vertex);
        if (pred_(plant, vertex, data) && doc::is_linked_to_root(plant, vertex, &data))
            candidates.push_back(named_vertex_t{data.get_name(), vertex});
    };
    if (pred_.tarn_block_) {
        // Only the block's own children can be a Tarn block's door: those, in plant order,
        // rather than a walk of the whole plant.
        vertex_list_t children = pred_.children_;
        plant.sort_in_plant_order(children);
        children.erase(std::unique(children.begin(), children.end()), children.end());
        for (vertex_handle_t child : children)
            offer(child);
    } else {
        for_each_vertex(plant, offer);
    }
    fill_node_choices(combo, plant, candidates, links_.current());
}

void block_door_combo_t::apply_door_combo(gui::combo_t& combo) const
{
    const vertex_handle_t chosen =
        combo.get_selected_index() < 0 ? nullptr : item_value_vertex(document_.plant_, combo.get_selected_value());
    replace_pad_attachment(document_, links_, chosen);
}

} // namespace details

// ---- flags after a time change ------------------------------------------------------------------------

void mark_time_dependants_edited(doc::document_t& document, vertex_handle_t block, bool with_switchboards)
{
    const plant_t& plant = document.plant_;
    for (vertex_handle_t child : get_child_nodes(plant, block, tree_categories())) {
        const vertex_data_t& data = plant.data(child);
        if (!data.get_device_type_info())
            continue;
        if (dynamic_cast<const node_plate_t*>(&data) || doc::vertex_type_key(&data) == switchboard_key) {
            document.flag_vertex(child, true, false);
        } else if (dynamic_cast<const node_block_t*>(&data)) {
            document.flag_vertex(child, true, false);
            mark_time_dependants_edited(document, child, true);
        }
    }
    if (!with_switchboards)
        return;
    doc::vertex_list_t switchboards;
    doc::find_vertices_of_type(document, switchboard_key, switchboards);
    for (vertex_handle_t board : switchboards) {
        // A plant tree has no cycles; the bound only guards against a damaged one.
        vertex_handle_t up = board;
        for (std::size_t steps = 0; up && steps <= plant.num_vertices(); ++steps) {
            if (up == block) {
                document.flag_vertex(board, true, false);
                break;
            }
            up = find_parent_node(plant, up, tree_categories());
        }
    }
}

} // namespace plant
