#include "core/nodes.hpp"

#include <stdexcept>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "core/device_type.hpp"
#include "core/plant.hpp"
#include "core/plant_archive.hpp"
#include "core/root_node.hpp"

namespace plant {

node_services_t& node_services()
{
    static node_services_t services;
    return services;
}

lz::class_registry_t<page_factory_t>& node_pages()
{
    static lz::class_registry_t<page_factory_t> registry;
    return registry;
}

lz::class_registry_t<menu_entries_t>& node_menus()
{
    static lz::class_registry_t<menu_entries_t> registry;
    return registry;
}

namespace {

// The registered menu entries of the node's classes at one class level.
void add_menu_entries(node_named_t& node, menu_level_e level, doc::document_t& document,
                      std::vector<node_menu_item_t>& items, vertex_handle_t vertex)
{
    for (const menu_entries_t* entries : node_menus().all_of(typeid(node)))
        (*entries)(node, level, document, items, vertex);
}

} // namespace

// ---- label associations in plant archives ---------------------------------------------------

namespace details {

namespace {

thread_local label_archive_scope_t* current_label_scope = nullptr;

} // namespace

label_archive_scope_t::label_archive_scope_t(const plant_t& plant) : plant_(plant), previous_(current_label_scope)
{
    current_label_scope = this;
}

label_archive_scope_t::~label_archive_scope_t() { current_label_scope = previous_; }

std::map<std::string, node_addressable_t*> label_archive_scope_t::stored_form(const node_named_t& node)
{
    std::map<std::string, node_addressable_t*> stored;
    if (!current_label_scope)
        return stored;
    const plant_t& plant = current_label_scope->plant_;
    for (const auto& [label, id] : node.label_node_association_) {
        const vertex_handle_t vertex = id != 0 ? plant.find_vertex(id) : nullptr;
        auto* target = vertex ? dynamic_cast<node_addressable_t*>(&plant.data(vertex)) : nullptr;
        if (target)
            stored.emplace(label, target);
    }
    return stored;
}

void label_archive_scope_t::note_loaded(node_named_t& node, std::map<std::string, node_addressable_t*> stored)
{
    node.label_node_association_.clear();
    // Without a plant the objects read cannot be told apart from vertices of the same
    // archive (a clipboard graph): they are left alone.
    if (current_label_scope && !stored.empty())
        current_label_scope->pending_.push_back(pending_t{&node, std::move(stored)});
}

void label_archive_scope_t::resolve_loaded()
{
    if (pending_.empty())
        return;
    std::map<const vertex_data_t*, std::uint32_t> ids;
    for_each_vertex(plant_, [&](vertex_handle_t vertex) { ids.emplace(&plant_.data(vertex), plant_.get_vertex_id(vertex)); });
    std::set<node_addressable_t*> strays;
    for (pending_t& pending : pending_) {
        for (const auto& [label, target] : pending.stored) {
            if (!target)
                continue;
            auto found = ids.find(static_cast<const vertex_data_t*>(target));
            if (found != ids.end())
                pending.node->label_node_association_.emplace(label, found->second);
            else
                strays.insert(target); // read through this pointer only: nothing else owns it
        }
    }
    pending_.clear();
    for (node_addressable_t* stray : strays) {
        forget_loaded_vertex_data(stray);
        delete stray;
    }
}

} // namespace details

namespace {

struct pad_display_t {
    category_t category;
    const wchar_t* caption;
    const wchar_t* icon;
};

const pad_display_t pad_display[] = {
    {selfact_e, L"Self activation", L"camera.ico"},
    {user_group_e, L"Calls", L"bell.ico"},
    {user_visible_e, L"Show on display", L"index.ico"},
    {badge_reader_e, L"Access control", L"lock.ico"},
    {address_alloc_e, L"Address alloc.", L"lock.ico"},
};

const pad_display_t* find_pad_display(category_t category)
{
    for (const auto& entry : pad_display)
        if (entry.category == category)
            return &entry;
    return nullptr;
}

} // namespace

// ---- vertex_data_t -------------------------------------------------------------------------

vertex_data_t::~vertex_data_t() = default;

int vertex_data_t::type() const { return node_e; }
category_t vertex_data_t::category() const { return none_e; }
category_mask_t vertex_data_t::attach_categories() const { return category_mask_t(); }
std::uint32_t vertex_data_t::degree() const { return 0; }
std::wstring vertex_data_t::get_name() const { return std::wstring(); }
std::wstring vertex_data_t::get_icon(const plant_t*, vertex_handle_t) const { return std::wstring(); }
std::wstring vertex_data_t::get_identifier() const { return std::wstring(); }
doc::device_type_info_t* vertex_data_t::get_device_type_info() const { return nullptr; }
vertex_data_t* vertex_data_t::clone() const { return nullptr; }
void vertex_data_t::get_attribute(std::any& value, int, const doc::document_t*) const { value.reset(); }
vertex_data_t* vertex_data_t::add_attach_category(category_t) { return this; }

// ---- node_t --------------------------------------------------------------------------------

category_mask_t node_t::attach_categories() const { return mask_; }
std::wstring node_t::get_name() const { return translate(L"Unnamed"); }

vertex_data_t* node_t::add_attach_category(category_t category)
{
    mask_.set(static_cast<unsigned>(category));
    return this;
}

doc::property_page_t* node_t::create_property_dialog(gui::widget_factory_t&) { return nullptr; }
doc::template_page_t* node_t::create_template_dialog(gui::widget_factory_t&) { return nullptr; }
void node_t::fill_context_menu(doc::document_t&, std::vector<node_menu_item_t>&, vertex_handle_t) {}

// ---- node_named_t --------------------------------------------------------------------------

node_named_t::node_named_t() = default;

node_named_t::node_named_t(std::wstring name, doc::device_type_info_t* type)
    : name_(std::move(name)), type_info_(type)
{
    if (type)
        type_name_ = type->get_type_key();
}

node_named_t::node_named_t(const node_named_t& other)
    : node_t(other), template_(other.template_), label_node_association_(other.label_node_association_),
      file_template_(other.file_template_), template_name(other.template_name), name_(other.name_),
      type_name_(other.type_name_), label_file_as_json_(other.label_file_as_json_), type_info_(other.type_info_)
{
}

void node_named_t::accept(stdext::visitor_base_t& visitor) { accept_as<node_named_t>(*this, visitor); }
std::wstring node_named_t::get_name() const { return name_; }

std::wstring node_named_t::get_icon(const plant_t*, vertex_handle_t) const
{
    auto* type = get_device_type_info();
    return type ? type->get_icon() : std::wstring();
}

doc::device_type_info_t* node_named_t::get_device_type_info() const
{
    if (!type_info_) {
        doc::device_type_factory_t factory = nullptr;
        if (doc::find_device_type(type_name_, factory) || doc::find_device_type(L"unknown", factory))
            type_info_ = factory ? factory() : nullptr;
    }
    return type_info_;
}

vertex_data_t* node_named_t::clone() const { return new node_named_t(*this); }

doc::property_page_t* node_named_t::create_property_dialog(gui::widget_factory_t& parent)
{
    const page_factory_t* make = node_pages().most_derived(typeid(*this));
    return make ? (*make)(*this, parent) : nullptr;
}

doc::template_page_t* node_named_t::create_template_dialog(gui::widget_factory_t& parent)
{
    return node_services().template_dialog(*this, parent);
}

void node_named_t::fill_context_menu(doc::document_t& document, std::vector<node_menu_item_t>& items,
                                     vertex_handle_t vertex)
{
    add_menu_entries(*this, menu_level_e::named_e, document, items, vertex);
}

std::wstring node_named_t::set_name(std::wstring name)
{
    name_.swap(name);
    return name;
}

std::wstring node_named_t::get_type_name() const { return type_name_; }
void node_named_t::clear_identifier() { set_identifier(std::wstring()); }
std::wstring node_named_t::set_identifier(std::wstring identifier) { return identifier; }
void node_named_t::on_inserted(doc::document_t&, vertex_handle_t) {}

bool operator==(const node_named_t& a, const node_named_t& b)
{
    return a.name_ == b.name_ && a.template_ == b.template_ && a.label_file_as_json_ == b.label_file_as_json_ &&
           a.label_node_association_ == b.label_node_association_ && a.file_template_ == b.file_template_ &&
           a.template_name == b.template_name;
}

// ---- node_addressable_t --------------------------------------------------------------------

node_addressable_t::node_addressable_t(std::wstring name, doc::device_type_info_t* type)
    : node_named_t(std::move(name), type)
{
}

void node_addressable_t::accept(stdext::visitor_base_t& visitor)
{
    accept_as<node_addressable_t>(*this, visitor);
}

vertex_data_t* node_addressable_t::clone() const { return new node_addressable_t(*this); }
void node_addressable_t::set_address(std::uint32_t address) { address_ = address; }
std::uint32_t node_addressable_t::get_address() const { return address_; }
int node_addressable_t::address_count() const { return 1; }
std::wstring node_addressable_t::get_address_text() const { return std::wstring(); }

std::wstring node_addressable_t::format_address() const
{
    return node_services().sip_username(*this);
}

bool node_addressable_t::has_address_info(const plant_t&, vertex_handle_t) const { return false; }

node_value_text_t node_addressable_t::get_address_info(const plant_t&, vertex_handle_t) const
{
    return node_value_text_t();
}

std::uint32_t node_addressable_t::get_bus_address(const plant_t&, vertex_handle_t) const { return get_address(); }

// ---- node_physical_t -----------------------------------------------------------------------

node_physical_t::node_physical_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_addressable_t(std::move(name), type), identifier_(std::move(identifier))
{
}

void node_physical_t::accept(stdext::visitor_base_t& visitor) { accept_as<node_physical_t>(*this, visitor); }

std::wstring node_physical_t::get_icon(const plant_t* plant, vertex_handle_t vertex) const
{
    std::wstring icon = node_named_t::get_icon(plant, vertex);
    if (identifier_.empty() && get_type_name() != L"plate-gsm")
        return make_marked_icon_name(icon, L"U");
    if (edited_)
        return make_marked_icon_name(icon, L"E");
    return icon;
}

std::wstring node_physical_t::get_identifier() const { return identifier_; }
vertex_data_t* node_physical_t::clone() const { return new node_physical_t(*this); }

void node_physical_t::fill_context_menu(doc::document_t& document, std::vector<node_menu_item_t>& items,
                                        vertex_handle_t vertex)
{
    add_menu_entries(*this, menu_level_e::physical_e, document, items, vertex);
}

std::wstring node_physical_t::set_identifier(std::wstring identifier)
{
    identifier_.swap(identifier);
    return identifier;
}

std::shared_ptr<net::protocol_t> node_physical_t::get_programming_protocol(const plant_t&, vertex_handle_t) const
{
    return nullptr;
}

bool node_physical_t::can_program(const doc::document_t*, vertex_handle_t) const { return true; }
bool node_physical_t::program(net::programming_helper_t&, vertex_handle_t) { return true; }
bool node_physical_t::after_programming(net::programming_helper_t&, vertex_handle_t) { return true; }

bool node_physical_t::run_session_sequence(net::programming_helper_t& helper)
{
    auto& hook = node_services().session_sequence;
    if (!hook)
        throw std::logic_error("no programming service is installed for the session sequence");
    return hook(*this, helper);
}

int node_physical_t::camera_input_count(const plant_t&, vertex_handle_t) const { return 0; }

bool operator==(const node_physical_t& a, const node_physical_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) &&
           a.address_ == b.address_ && a.identifier_ == b.identifier_;
}

// ---- node_plate_t --------------------------------------------------------------------------

node_plate_t::node_plate_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_physical_t(std::move(name), type, std::move(identifier))
{
}

vertex_data_t* node_plate_t::clone() const { return new node_plate_t(*this); }

void node_plate_t::fill_context_menu(doc::document_t& document, std::vector<node_menu_item_t>& items,
                                     vertex_handle_t vertex)
{
    node_physical_t::fill_context_menu(document, items, vertex);
    add_menu_entries(*this, menu_level_e::plate_e, document, items, vertex);
}

bool node_plate_t::has_address_info(const plant_t&, vertex_handle_t) const { return true; }

node_value_text_t node_plate_t::get_address_info(const plant_t& plant, vertex_handle_t vertex) const
{
    node_value_text_t info;
    info.address = get_address();
    info.name = get_name();
    info.value = get_panel_value();

    const std::wstring key = get_type_name();
    std::uint8_t flags = (key == L"plate_vrel_a" || key == L"plate_vrel_av") ? 11 : 0;
    auto has_children = [&](category_t category) {
        return has_nodes_of_categories(plant, vertex, category_mask_t(category));
    };
    auto linked = [&](const wchar_t* type_key) {
        return has_jw16e_links(plant, vertex, category_mask_t(plimaccessories_e), {type_key});
    };
    if (linked(L"module-tsn08"))
        flags |= 3;
    if (has_children(module_combo_e))
        flags |= 3;
    if (has_children(module_gorra_e) || has_children(module_kb_e))
        flags |= 2;
    if (linked(L"plate-na-can"))
        flags |= 2;
    if (has_children(module_rfid_e) || has_children(module_rf_e))
        flags |= 1;
    if (linked(L"plate-can-rfid"))
        flags |= 1;
    if (get_programming_protocol(plant, vertex) || has_children(plimplate_camera_e))
        flags |= 16;
    info.flags = flags;
    return info;
}

std::uint8_t node_plate_t::get_panel_value() const { return 0; }
bool node_plate_t::lacks_sip_call() const { return false; }
std::wstring node_plate_t::get_panel_text() const { return std::wstring(); }

bool operator==(const node_plate_t& a, const node_plate_t& b)
{
    return static_cast<const node_physical_t&>(a) == static_cast<const node_physical_t&>(b) &&
           a.intercom_enabled_ == b.intercom_enabled_ && a.door_open_time_ == b.door_open_time_;
}

// ---- pads ------------------------------------------------------------------------------------

int pad_t::type() const { return pad_e; }
category_t pad_t::category() const { return category_; }
std::uint32_t pad_t::degree() const { return degree_; }

std::wstring pad_t::get_name() const
{
    const pad_display_t* entry = find_pad_display(category_);
    return entry ? std::wstring(translate(entry->caption)) : std::wstring();
}

std::wstring pad_t::get_icon(const plant_t*, vertex_handle_t) const
{
    const pad_display_t* entry = find_pad_display(category_);
    return entry ? std::wstring(entry->icon) : std::wstring();
}

vertex_data_t* pad_t::clone() const { return new pad_t(category_, degree_); }

vertex_data_t* pad_numbered_t::clone() const { return new pad_numbered_t(category_, degree_, number_); }

pad_plate_key_t::pad_plate_key_t(std::uint32_t number, type_e type, std::uint32_t degree)
    : pad_t(user_key_e, degree), number_(number), type_(type)
{
    if (is_virtual_key()) {
        layout_config_ = L"1-3";
        layout_type_ = -1;
        address_ = 0;
        search_group_level_ = -1;
    }
}

vertex_data_t* pad_plate_key_t::clone() const
{
    auto* copy = new pad_plate_key_t(number_, type_, degree_);
    copy->category_ = category_;
    copy->layout_config_ = layout_config_;
    copy->layout_type_ = layout_type_;
    copy->address_ = address_;
    copy->search_group_level_ = search_group_level_;
    copy->homepage_message_ = homepage_message_;
    copy->key_button_label_ = key_button_label_;
    copy->key_button_func_ = key_button_func_;
    return copy;
}

pad_plate_key_t::type_e pad_plate_key_t::set_type(type_e type)
{
    std::swap(type_, type);
    return type;
}

pad_address_t::pad_address_t(std::uint32_t bits_per_block, std::uint32_t bits_per_level, unsigned address_category)
    : pad_t(address_alloc_e, bits_per_level < 32 ? std::uint32_t(1) << bits_per_level : 0),
      start_(addresses::get_category_start(address_category)), bits_per_level_(bits_per_level),
      bits_per_block_(bits_per_block)
{
}

pad_address_t::pad_address_t(const pad_address_t& other)
    : pad_t(other.category_, other.degree_), start_(other.start_), bits_per_level_(other.bits_per_level_),
      bits_per_block_(other.bits_per_block_), level_(other.level_)
{
}

void pad_address_t::accept(stdext::visitor_base_t& visitor) { accept_as<pad_address_t>(*this, visitor); }

vertex_data_t* pad_address_t::clone() const
{
    auto* copy = new pad_address_t(*this);
    copy->start_ = addresses::get_range_start(start_);
    copy->level_ = 0;
    return copy;
}

unsigned pad_address_t::address_category() const { return addresses::get_address_category(start_); }

bool pad_address_t::contains(std::uint32_t address, std::uint32_t count) const
{
    return address >= start_ && std::uint64_t(start_) + block_size() >= std::uint64_t(address) + count;
}

bool pad_address_t::fills_category() const
{
    const unsigned category = address_category();
    return category < addr_range_last_e && start_ == addresses::get_category_start(category) &&
           std::uint64_t(start_) + block_size() == addresses::get_category_end(category);
}

std::uint32_t pad_address_t::set_start(std::uint32_t value)
{
    if (start_ != 0 && fills_category())
        return start_;
    std::swap(start_, value);
    return value;
}

boost::shared_ptr<pad_address_t> pad_address_t::promote() const
{
    auto grown = boost::make_shared<pad_address_t>(*this);
    grown->bits_per_level_ = bits_per_level_ + 1;
    grown->degree_ = std::uint32_t(1) << (grown->bits_per_level_ & 31);
    grown->start_ = addresses::get_range_start(start_);
    return grown;
}

// ---- helpers of the device framework ------------------------------------------------------

std::wstring make_marked_icon_name(const std::wstring& base, const wchar_t* marker)
{
    return std::wstring(marker) + L"-" + base;
}

bool assign_call_keys_of_linked_plates(doc::document_t& document, vertex_handle_t user)
{
    return node_services().call_keys_of_linked_plates.call_or(true, document, user);
}

std::wstring format_address(std::uint32_t address)
{
    if (address == 0)
        return translate(L"Unassigned");
    return std::to_wstring((address >> 16) & 0xFF) + L"." + std::to_wstring((address >> 8) & 0xFF) + L"." +
           std::to_wstring(address & 0xFF);
}

std::uint32_t gather_masked_bits(std::uint32_t value, std::uint32_t mask)
{
    std::uint32_t result = 0;
    for (int bit = 7; bit >= 0; --bit)
        if (mask & (1u << bit))
            result = (result << 1) | ((value >> bit) & 1u);
    return result;
}

std::uint32_t get_root_address(const plant_t& plant)
{
    vertex_handle_t root = find_root_node(plant);
    if (!root)
        return 0;
    auto* node = dynamic_cast<const node_root_t*>(&plant.data(root));
    return node ? static_cast<std::uint32_t>(node->size_) : 0;
}

child_iterator_base_t::child_iterator_base_t(const plant_t& plant, vertex_handle_t vertex, std::int32_t color,
                                             match_t match)
    : plant_(&plant), color_(color), match_(match)
{
    if (!vertex)
        return;
    if (color_ == side_link_color_e)
        color_ = plant.data(vertex).type() == pad_e ? attach_color_e : own_pad_color_e;
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        const auto& info = plant.graph()[*it];
        edges_.push_back(edge_t{plant.far_end(*it), info.color, info.extra});
    }
}

bool child_iterator_base_t::skip()
{
    for (; current_ < edges_.size(); ++current_) {
        const edge_t& e = edges_[current_];
        if (e.color == color_ && plant_->contains(e.target) && match_(plant_->data(e.target)))
            return false;
    }
    return true;
}

void child_iterator_base_t::increment()
{
    if (at_end())
        return;
    ++current_;
    skip();
}

void child_iterator_base_t::guarded_increment()
{
    if (active_)
        increment();
}

vertex_handle_t child_iterator_base_t::target() const { return at_end() ? nullptr : edges_[current_].target; }

vertex_data_t* child_iterator_base_t::target_data() const
{
    return at_end() ? nullptr : &plant_->data(edges_[current_].target);
}

pad_number_map_t::pad_number_map_t(const plant_t& plant, vertex_handle_t node, category_t category)
{
    if (!node)
        return;
    for (vertex_handle_t pad : plant.find_pads(node, category)) {
        for (auto [it, end] = plant.incident_edges(pad); it != end; ++it) {
            const std::int32_t color = plant.edge_color(*it);
            if (color == attach_color_e)
                included_.insert(plant.far_end(*it));
            else if (color == side_link_color_e)
                excluded_.insert(plant.far_end(*it));
        }
    }
}

pad_number_map_t::~pad_number_map_t()
{
    included_.clear();
    excluded_.clear();
}

bool pad_number_map_t::push_state(vertex_handle_t vertex)
{
    bool state = !states_.empty() && states_.back();
    if (state && excluded_.count(vertex))
        state = false;
    // An included vertex is on whatever the walk carries, even when it is excluded too.
    if (!state && included_.count(vertex))
        state = true;
    states_.push_back(state);
    return state;
}

void pad_number_map_t::pop_state()
{
    if (!states_.empty())
        states_.pop_back();
}

} // namespace plant
