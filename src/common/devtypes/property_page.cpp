#include "devtypes/property_page.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/template_page.hpp"
#include "devtypes/validation.hpp"
#include "gui/aspects.hpp"

namespace doc {

// ---- property_page_t ------------------------------------------------------------------------

property_page_t::~property_page_t() = default;
void property_page_t::show(document_t&, vertex_handle_t) {}
void property_page_t::apply() {}
bool property_page_t::shows(const plant::vertex_data_t&) const { return false; }
bool property_page_t::touched() { return true; }

std::vector<std::wstring> widget_values(const gui::container_t& container)
{
    std::vector<std::wstring> values;
    for (const auto& object : container.objects()) {
        gui::object_t* widget = object.get();
        if (auto* list = dynamic_cast<gui::aspect_textlist_t*>(widget))
            values.push_back(L"#" + std::to_wstring(list->get_selected_index()));
        if (auto* check = dynamic_cast<gui::aspect_checkbox_t*>(widget))
            values.push_back(check->is_checked() ? L"1" : L"0");
        if (auto* text = dynamic_cast<gui::aspect_text_t*>(widget))
            values.push_back(text->get_text());
    }
    return values;
}

namespace {

void remove_below(document_t& document, vertex_handle_t vertex, std::set<vertex_handle_t>& seen)
{
    if (!seen.insert(vertex).second)
        return;
    for (vertex_handle_t child : plant::get_child_nodes(document.plant_, vertex, plant::tree_categories()))
        remove_below(document, child, seen);
    if (document.plant_.contains(vertex))
        document.delete_node(vertex, true);
}

} // namespace

void remove_subtree(document_t& document, vertex_handle_t vertex)
{
    if (!vertex || !document.plant_.contains(vertex))
        return;
    std::set<vertex_handle_t> seen;
    remove_below(document, vertex, seen);
}

void details::apply_node_copy(document_t& document, vertex_handle_t vertex, const plant::vertex_data_t& node,
                              const std::function<void(plant::vertex_data_t& copy)>& apply_step,
                              const std::function<bool(const plant::vertex_data_t&, const plant::vertex_data_t&)>& equal)
{
    LZ_ASSERT(document.plant_.contains(vertex));
    boost::shared_ptr<plant::vertex_data_t> copy(node.clone());
    LZ_ASSERT(copy.get() != 0);
    transaction_t transaction(document);
    apply_step(*copy);
    if (!equal(*copy, node))
        document.update_vertex(vertex, copy, nullptr);
}

void install_page_services()
{
    auto& services = plant::node_services();
    plant::register_pages<plant::node_named_t, plant::node_addressable_t, plant::node_physical_t, plant::node_plate_t>();
    services.template_dialog = [](plant::node_named_t& node, gui::widget_factory_t& parent) -> template_page_t* {
        return new plant::template_node_t<plant::node_named_t>(parent, &node);
    };
}

} // namespace doc

namespace plant {

namespace {

const wchar_t multi_user_key[] = L"pilka_multi_user";

std::wstring translated_properties(const std::wstring& head) { return head + L" " + translate(L"properties"); }

// The type key of the vertex's tree parent; empty when there is none.
std::wstring parent_type_key(const plant_t& plant, vertex_handle_t vertex)
{
    if (!vertex || !plant.contains(vertex))
        return std::wstring();
    vertex_handle_t parent = find_parent_node(plant, vertex, tree_categories());
    return parent ? doc::vertex_type_key(&plant.data(parent)) : std::wstring();
}

// Devices whose identifiers a node may take over: those of its own type (by key) and, for
// the video distributors, of the other distributor types.
bool offers_identifier_to(const node_named_t& other, const node_named_t& node)
{
    return other.get_type_name() == node.get_type_name() ||
           doc::are_interchangeable_nuvel_types(other.get_device_type_info(), node.get_device_type_info());
}

// The vertices that may offer their identifier to the node (offers_identifier_to still
// decides), in plant order: those the plant's type index holds under the node's type key and,
// for a video distributor, under the other distributor keys, so that a page costs what the
// plant holds of those types, not a walk of the whole plant. False when the node's type name
// is not its device type's key (a type this version does not know): then only the whole walk
// finds the nodes of the same name.
bool identifier_sources(const plant_t& plant, const node_named_t& node, vertex_list_t& out)
{
    static const wchar_t* const distributor_keys[] = {L"nuvel", L"nuvelmulti", L"nuvelmono", nullptr};
    const doc::device_type_info_t* type = node.get_device_type_info();
    const std::wstring name = node.get_type_name();
    if (!type || type->get_type_key() != name)
        return false;
    if (!doc::is_key_in_list(distributor_keys, name)) {
        plant.vertices_of_type(name, out);
        return true;
    }
    for (const wchar_t* const* key = distributor_keys; *key; ++key)
        plant.vertices_of_type(*key, out);
    plant.sort_in_plant_order(out);
    return true;
}

void show_identifier_message(const std::wstring& text)
{
    msg_box_t box(mb_ok_e | mb_info_e);
    box << text;
    box.show();
}


const combo_entry_t intercom_entries[] = {{L"Disabled", 0}, {L"Enabled", 1}, {nullptr, 0}};

} // namespace

bool is_gsm_plant(const doc::document_t& document)
{
    return document.get_system_title() == translate(L"GSM block Plant");
}

bool is_single_plate_tarn_plant(const doc::document_t& document)
{
    return document.get_system_title() == translate(L"Single plate Tarn plant");
}

gui::widget_factory_t* make_page_panel(gui::widget_factory_t& parent)
{
    gui::widget_factory_t* panel = parent.make_panel();
    LZ_ASSERT(panel != 0);
    return panel;
}

// ---- name part ------------------------------------------------------------------------------------

void node_named_properties_t::add_own_controls(gui::container_t&, doc::document_t&) {}

void node_named_properties_t::add_controls(gui::container_t& container, doc::document_t&)
{
    caption_.clear();
    container << gui::width(288) << title_label_ << gui::newline << gui::width(192) << translate(L"Name")
              << name_edit_ << gui::newline;
}

std::wstring node_named_properties_t::make_title(const node_named_t& node, const doc::document_t& document,
                                                 vertex_handle_t vertex) const
{
    if (!caption_.empty())
        return translated_properties(caption_);
    const std::wstring key = node.get_type_name();
    if (key == L"plate-mod-kb" && parent_type_key(document.plant_, vertex) == L"plate-kelvane")
        return translated_properties(translate(L"KB"));
    if (key == L"user-kestro" && parent_type_key(document.plant_, vertex) == L"voskel_ip_wifi_master")
        return translated_properties(L"Vosk Unit");
    doc::device_type_info_t* type = node.get_device_type_info();
    return translated_properties(type ? type->get_display_name() : node.get_name());
}

void node_named_properties_t::show(node_named_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    if (node.get_type_name() == multi_user_key) {
        auto binding = doc::make_string_field_binding(&node.name_, name_edit_.widget,
                                                      doc::make_name_validator(document.plant_, vertex));
        doc::show_string_field(binding, name_edit_.widget);
    } else if (name_edit_.widget) {
        name_edit_->set_text(node.name_);
    }
    if (title_label_.widget)
        title_label_->set_text(make_title(node, document, vertex));
}

void node_named_properties_t::apply(node_named_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    if (!name_edit_.widget)
        return;
    if (copy.get_type_name() == multi_user_key) {
        // The caption is read from the name edit itself: the "Name" label has no slot.
        auto binding = doc::make_string_field_binding(&copy.name_, name_edit_.widget,
                                                      doc::make_name_validator(document.plant_, vertex));
        doc::commit_string_field(binding, name_edit_.widget);
    } else {
        copy.name_ = name_edit_->get_text();
    }
}

// ---- address part -------------------------------------------------------------------------------

void node_addressable_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    container << translate(L"Address") << address_label_ << gui::newline;
}

void node_addressable_properties_t::show(node_addressable_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    if (address_label_.widget)
        address_label_->set_text(format_address(node.address_));
}

void node_addressable_properties_t::apply(node_addressable_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
}

// ---- identifier part --------------------------------------------------------------------------------

void node_physical_properties_t::add_own_controls(gui::container_t& container, doc::document_t&)
{
    add_identifier_row(container);
}

void node_physical_properties_t::add_identifier_row(gui::container_t& container)
{
    if (!identifier_combo_.widget)
        identifier_combo_.widget = container.factory().make_combo(false);
    identifier_label_.caption = translate(L"Identifier");
    container << identifier_label_ << identifier_combo_ << gui::newline;
}

void node_physical_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_addressable_properties_t::add_controls(container, document);
    node_physical_properties_t::add_own_controls(container, document);
}

void node_physical_properties_t::show(node_physical_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_addressable_properties_t::show(node, document, vertex);
    if (identifier_combo_.widget)
        fill_widget_from_node(identifier_combo_.widget, document, node, vertex);
}

void node_physical_properties_t::apply(node_physical_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_addressable_properties_t::apply(copy, document, vertex);
    if (identifier_combo_.widget)
        check_identifier_input(identifier_combo_.widget, document, copy, vertex);
}

void fill_widget_from_node(gui::combo_t* combo, const doc::document_t& document, const node_named_t& node,
                           vertex_handle_t vertex)
{
    if (!combo)
        return;
    std::vector<gui::textlist_item_t> items;
    const std::wstring own = node.get_identifier();
    if (!own.empty())
        items.push_back(gui::textlist_item_t{own, nullptr});
    const plant_t& plant = document.plant_;
    const auto offer = [&](vertex_handle_t other) {
        if (other == vertex)
            return;
        const vertex_data_t& data = plant.data(other);
        auto* named = dynamic_cast<const node_named_t*>(&data);
        if (!named || !offers_identifier_to(*named, node))
            return;
        const std::wstring identifier = data.get_identifier();
        if (identifier.empty() || doc::is_linked_to_root(plant, other, &data))
            return;
        items.push_back(gui::textlist_item_t{identifier, other});
    };
    vertex_list_t sources;
    if (identifier_sources(plant, node, sources))
        std::for_each(sources.begin(), sources.end(), offer);
    else
        for_each_vertex(plant, offer);
    combo->set_items(items);
    if (!own.empty())
        combo->select(0);
}

void check_identifier_input(gui::combo_t* combo, doc::document_t& document, node_named_t& copy,
                            vertex_handle_t vertex)
{
    if (!combo)
        return;
    const plant_t& plant = document.plant_;
    const std::wstring text = stdext::to_upper_ascii(combo->get_text());
    std::wstring identifier;
    vertex_handle_t orphan = nullptr;
    auto* chosen = static_cast<vertex_handle_t>(combo->get_selected_index() >= 0 ? combo->get_selected_data() : nullptr);
    if (chosen && chosen != vertex && plant.contains(chosen)) {
        identifier = plant.data(chosen).get_identifier();
        orphan = chosen;
    } else if (!text.empty()) {
        const doc::identifier_check_t check = doc::check_typed_identifier(plant, vertex, text);
        if (!check.error.empty()) {
            show_identifier_message(check.error);
            return;
        }
        identifier = check.identifier;
        orphan = check.orphan;
    }
    if (identifier == copy.get_identifier())
        return;
    doc::device_type_info_t* type = copy.get_device_type_info();
    const bool valid = identifier.empty() || (type && type->is_valid_identifier(identifier, &document));
    if (!valid) {
        std::wstring message = translate(L"The inserted identifier is not valid for the device\n");
        if (type)
            message += type->get_identifier_hint(identifier, &document);
        show_identifier_message(message);
        return;
    }
    copy.set_identifier(identifier);
    if (orphan)
        doc::remove_subtree(document, orphan);
}

// ---- panel part ----------------------------------------------------------------------------------

void node_plate_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_physical_properties_t::add_controls(container, document);
    door_open_time_label_.caption = translate(L"Door open time (s)");
    container << gui::newline << door_open_time_label_ << door_open_time_edit_ << gui::newline;
    if (is_single_plate_tarn_plant(document))
        container << translate(L"Intercom mode:") << intercom_combo_ << gui::newline;
}

template <class Direction>
void node_plate_properties_t::transfer_plate(Direction direction, node_plate_t& node, doc::document_t&)
{
    direction.exchange(doc::make_int_field_binding(&node.door_open_time_, door_open_time_label_.widget, {1, 25}),
                       door_open_time_edit_.widget);
    // The intercom row exists in a single-plate Tarn plant only.
    if (!intercom_combo_.widget)
        return;
    if constexpr (Direction::applying) {
        node.intercom_enabled_ = gui::combo_handler_t(intercom_entries).get_value(intercom_combo_.widget) != 0;
    } else {
        intercom_combo_->clear();
        gui::combo_handler_t(intercom_entries).fill(intercom_combo_.widget, node.intercom_enabled_ ? 1 : 0);
    }
}

void node_plate_properties_t::show(node_plate_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_physical_properties_t::show(node, document, vertex);
    transfer_plate(doc::show_direction_t{}, node, document);
}

void node_plate_properties_t::apply(node_plate_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_physical_properties_t::apply(copy, document, vertex);
    transfer_plate(doc::apply_direction_t{}, copy, document);
}

} // namespace plant
