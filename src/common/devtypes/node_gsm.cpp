#include "devtypes/node_gsm.hpp"

#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "core/document.hpp"
#include "core/offered_types.hpp"
#include "core/export_implement.hpp"
#include "core/plant.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/programming_helper.hpp"
#include "core/serialize_instances.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_gsm_t)

namespace plant {

namespace {

const combo_entry_t aux_times[] = {
    {L"1 sec", 1},    {L"2 sec", 2},    {L"5 sec", 5},      {L"10 sec", 10},    {L"20 sec", 20},
    {L"30 sec", 30},  {L"1 min", 60},   {L"2 min", 120},    {L"5 min", 300},    {L"10 min", 600},
    {L"20 min", 1200}, {L"30 min", 1800}, {L"1 h", 3600},   {nullptr, 0}};
constexpr int aux_time_min = 1;
constexpr int aux_time_max = 3600;

const combo_entry_t languages[] = {
    {L"Croatian", 26}, {L"Danish", 6},     {L"Dutch", 19},      {L"English", 9},    {L"Estonian", 37},
    {L"Finnish", 11},  {L"French", 12},    {L"German", 7},      {L"Hungarian", 14}, {L"Italian", 16},
    {L"Latvian", 38},  {L"Norwegian", 20}, {L"Polish", 21},     {L"Portuguese", 22}, {L"Russian", 25},
    {L"Spanish", 10},  {L"Swedish", 29},   {L"Ukrainian", 34},  {L"Vadiv", 170},    {nullptr, 0}};

const doc::range_validator_t volume_range{0, 100};
const doc::range_validator_t volume_mic_range{0, 15};
// The SMS forwarding number: 7 to 19 digits, or empty.
const doc::char_validator_t forward_number_check{{7, 19}, doc::char_digits_e};
constexpr std::size_t forward_number_min_length = 7;

// Whether a module that shows the panel's language (display or button module) hangs below
// the panel.
bool has_language_module(const plant_t& plant, vertex_handle_t vertex)
{
    if (!vertex || !plant.contains(vertex))
        return false;
    for (vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories())) {
        const std::wstring key = doc::vertex_type_key(&plant.data(child));
        if (key == L"plate-mod-dy" || key == L"plate-mod-bf")
            return true;
    }
    return false;
}

} // namespace

// ---- node ------------------------------------------------------------------------------------

node_gsm_t::node_gsm_t() : node_gsm_t(doc::node_init_t(), nullptr, std::wstring()) {}

node_gsm_t::node_gsm_t(const doc::node_init_t& init, doc::device_type_info_t* type, const std::wstring& identifier)
    : base_t(init.name, type, identifier)
{
    address_ = 0;
}

node_gsm_t::node_gsm_t(const node_gsm_t& other) = default;
node_gsm_t::~node_gsm_t() = default;

doc::property_page_t* node_gsm_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_gsm_t>(parent, this);
}

lz::hook_t<void(doc::document_t&, vertex_handle_t)>& node_firmware_update()
{
    static lz::hook_t<void(doc::document_t&, vertex_handle_t)> hook;
    return hook;
}

void node_gsm_t::fill_context_menu(doc::document_t& document, std::vector<node_menu_item_t>& items,
                                   vertex_handle_t vertex)
{
    node_plate_t::fill_context_menu(document, items, vertex);
    // The firmware layer's update; no action (the entry shows disabled) while it is not
    // installed.
    std::function<void()> update;
    if (node_firmware_update()) {
        doc::document_t* target = &document;
        update = [target, vertex] {
            if (auto& hook = node_firmware_update())
                hook(*target, vertex);
        };
    }
    items.push_back(node_menu_item_t{translate(L"Firmware update"), std::move(update), L"firmware.png"});
}

bool operator==(const node_gsm_t& a, const node_gsm_t& b)
{
    return static_cast<const node_plate_t&>(a) == static_cast<const node_plate_t&>(b) && a.chain_equal(b) &&
           a.aux_time_ == b.aux_time_ && a.volume_mic_ == b.volume_mic_ && a.volume_ == b.volume_ &&
           a.forward_sms_num_ == b.forward_sms_num_ && a.language_ == b.language_;
}

template <class Archive>
void node_gsm_t::serialize(Archive& ar, const unsigned int version)
{
    using boost::serialization::make_nvp;
    check_class_version("node_gsm_t", version, node_gsm_version);
    ar & make_nvp("node_plate_t", boost::serialization::base_object<node_plate_t>(*this));
    serialize_chain(ar, version);
    ar & make_nvp("aux_time_", aux_time_);
    ar & make_nvp("volume_", volume_);
    ar & make_nvp("volume_mic_", volume_mic_);
    if (version >= 1)
        ar & make_nvp("language_", language_);
    if (version >= 2)
        ar & make_nvp("forward_sms_num_", forward_sms_num_);
}

// ---- page --------------------------------------------------------------------------------------

void node_gsm_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    // Rows whose widgets are hidden (the identifier, tones not offered) take no room.
    container << gui::skip_empty_rows;
    node_gsm_chain_t::properties_t::add_controls(container, document);
    // The panel's identifier is not edited on its page.
    if (identifier_label_.widget) {
        identifier_label_->show(false);
    }
    if (identifier_combo_.widget) {
        identifier_combo_->show(false);
        identifier_combo_->enable(false);
    }
    forward_label_.caption = translate(L"Forward sms num");
    container << forward_label_ << gui::push_context << gui::width(8) << L"+" << gui::pop_context << forward_edit_
              << gui::newline;
    // The aux time may be typed as well as chosen.
    container << gui::push_context << gui::height(39) << translate(L"Aux activation time");
    if (!aux_time_combo_.widget)
        aux_time_combo_.widget = container.factory().make_combo(false);
    container << static_cast<gui::object_t*>(aux_time_combo_.widget) << gui::newline << gui::pop_context;
    volume_label_.caption = translate(L"Volume:");
    volume_mic_label_.caption = translate(L"Volume mic:");
    language_label_.caption = translate(L"Language");
    container << volume_label_ << volume_edit_ << gui::newline << volume_mic_label_ << volume_mic_edit_
              << gui::newline << language_label_ << language_combo_ << gui::newline;
}

void node_gsm_t::properties_t::update_language_row(doc::document_t& document, vertex_handle_t vertex)
{
    const bool shown = has_language_module(document.plant_, vertex);
    if (language_label_.widget)
        language_label_->show(shown);
    if (language_combo_.widget)
        language_combo_->show(shown);
}

template <class Direction>
void node_gsm_t::properties_t::transfer_own(Direction direction, node_gsm_t& node, doc::document_t& document,
                                            vertex_handle_t vertex)
{
    direction.exchange(doc::make_int_field_binding(&node.volume_, translate(L"Volume:"), volume_range),
                       volume_edit_.widget);
    direction.exchange(doc::make_int_field_binding(&node.volume_mic_, translate(L"Volume mic:"), volume_mic_range),
                       volume_mic_edit_.widget);
    direction.exchange(
        doc::make_chars_field_binding(&node.forward_sms_num_, translate(L"Forward sms phone"), forward_number_check),
        forward_edit_.widget);
    // The language is exchanged whether its row is shown or not.
    update_language_row(document, vertex);
    const gui::combo_handler_int_t aux_time_list(aux_times, aux_time_max, aux_time_min);
    if constexpr (Direction::applying) {
        if (language_combo_.widget)
            node.language_ = gui::combo_handler_t(languages).get_value(language_combo_.widget);
        if (aux_time_combo_.widget)
            node.aux_time_ = static_cast<std::uint32_t>(aux_time_list.get_value(aux_time_combo_.widget));
    } else {
        if (language_combo_.widget) {
            language_combo_->clear();
            gui::combo_handler_t(languages).fill(language_combo_.widget, node.language_);
        }
        if (aux_time_combo_.widget) {
            aux_time_combo_->clear();
            aux_time_list.fill(aux_time_combo_.widget, static_cast<int>(node.aux_time_));
        }
    }
}

void node_gsm_t::properties_t::show(node_gsm_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_gsm_chain_t::properties_t::show(node, document, vertex);
    transfer_own(doc::show_direction_t{}, node, document, vertex);
}

void node_gsm_t::properties_t::apply(node_gsm_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_gsm_chain_t::properties_t::apply(copy, document, vertex);
    transfer_own(doc::apply_direction_t{}, copy, document, vertex);
}

// ---- programming ------------------------------------------------------------------------------

namespace {

// The low bytes of the text's UTF-16 units, one byte per unit.
void append_low_bytes(std::vector<std::uint8_t>& bytes, const std::wstring& text)
{
    for (std::uint16_t unit : to_utf16(text))
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
}

net::prog_value_t make_value(std::uint16_t id, const std::vector<std::uint8_t>& bytes)
{
    return net::prog_value_t(id, bytes.data(), bytes.size());
}

constexpr std::uint16_t list_marker(std::uint16_t id) { return static_cast<std::uint16_t>(0x4000 + id); }

} // namespace

void node_gsm_t::build_program(net::programming_helper_t& helper, vertex_handle_t vertex, net::prog_pool_t& pool)
{
    const plant_t& plant = helper.get_plant();
    panel_services_t& services = panel_services();

    // 1. The display modules program themselves.
    if (services.program_display_module)
        for (vertex_handle_t module : get_child_nodes(plant, vertex, make_mask({module_dy_e})))
            services.program_display_module(helper, module, vertex, pool);
    // 2. Door open time.
    pool.push_back(net::make_prog_value_u16(6, static_cast<std::uint16_t>(door_open_time_)));
    // 3. The aspects, outermost first.
    program_chain(helper, vertex, pool);
    // 4. Aux activation time.
    pool.push_back(net::make_prog_value_u32(26, aux_time_));
    // 5. SMS forwarding number.
    if (forward_sms_num_.size() >= forward_number_min_length) {
        std::vector<std::uint8_t> bytes{0};
        append_low_bytes(bytes, forward_sms_num_);
        bytes.push_back(0);
        pool.push_back(make_value(88, bytes));
    }
    // 6. The language, once per module that shows it.
    for (vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories())) {
        const std::wstring key = doc::vertex_type_key(&plant.data(child));
        if (key == L"plate-mod-dy" || key == L"plate-mod-bf")
            pool.push_back(net::make_prog_value_u8(74, static_cast<std::uint8_t>(language_)));
    }
    // 7. The list markers of the short codes and the users.
    pool.push_back(net::prog_value_t(list_marker(36)));
    pool.push_back(net::prog_value_t(list_marker(86)));
    // 8, 9. Short codes and users.
    program_users(helper, vertex, pool);
    // 10. The key entries.
    std::vector<std::uint32_t> entries;
    services.collect_linked_io_nodes(plant, vertex, entries);
    pool.push_back(net::prog_value_t(list_marker(16)));
    for (std::size_t index = 0; index < entries.size(); ++index)
        pool.push_back(net::make_prog_value_u32_u16(16, {entries[index], static_cast<std::uint16_t>(index)}));
    // 11. Volumes.
    const std::uint8_t volumes[] = {static_cast<std::uint8_t>(volume_), static_cast<std::uint8_t>(volume_mic_)};
    pool.push_back(net::prog_value_t(87, volumes, sizeof volumes));
}

bool node_gsm_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    net::prog_pool_t pool;
    build_program(helper, vertex, pool);
    pool.send(helper, gsm_packet_bytes);
    return true;
}

void node_gsm_t::check_short_codes(net::programming_helper_t& helper, vertex_handle_t vertex,
                                   std::vector<short_code_t>& entries)
{
    plant::check_short_codes(helper, vertex, entries);
}

void node_gsm_t::program_users(net::programming_helper_t& helper, vertex_handle_t vertex, net::prog_pool_t& pool)
{
    std::vector<short_code_t> entries;
    check_short_codes(helper, vertex, entries);
    for (const short_code_t& entry : entries)
        pool.push_back(net::make_prog_value_short_codes(36, entry));
    append_gsm_user_values(helper.get_plant(), pool);
}

} // namespace plant

// ---- device type -------------------------------------------------------------------------------

namespace doc {

namespace {

const doc::device_type_registrar_t register_plate_gsm(typeinfo::plate_gsm, &device_type_plate_gsm_t::create_instance);

// The GSM plant offers its panel at level 2.
constexpr type_branch_row_t plate_gsm_rows[] = {{L"plate-gsm", 0, false}};
const offered_rows_t offer_plate_gsm(plate_gsm_rows, {{place_gsm_e, 10, 2}});

// The pads a new panel owns besides its camera pads, in order: {category, degree}.
struct own_pad_t {
    plant::category_t category;
    std::uint32_t degree;
};
const own_pad_t built_in_pads[] = {
    {plant::gsm_badge_group_e, 5}, {plant::user_group_e, 64}, {plant::selfact_e, 12}, {plant::badge_reader_e, 64},
    {plant::module_dy_e, 1},       {plant::module_kb_e, 1},   {plant::module_rf_e, 1}, {plant::module_bf_e, 1},
    {plant::module_ch_e, 1},       {plant::module_buttons_e, 1}};

vertex_handle_t add_pad(document_t& document, vertex_handle_t panel, boost::shared_ptr<plant::vertex_data_t> pad)
{
    vertex_handle_t vertex = document.add_vertex(pad);
    document.add_edge(panel, vertex, 0, plant::own_pad_color_e);
    return vertex;
}

} // namespace

device_type_plate_gsm_t::device_type_plate_gsm_t() : type_helper_plim_t(descriptor()) {}

const device_descriptor_t& device_type_plate_gsm_t::descriptor()
{
    static const device_descriptor_t record{L"platea.ico", L"GSM", L"Gsm", L"", 24};
    return record;
}

dragndrop_handler_t* device_type_plate_gsm_t::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_add_t(&document, this, plant::make_mask({plant::plimplate_e}));
}

vertex_handle_t device_type_plate_gsm_t::create_node(document_t& document, const node_init_t& init)
{
    auto panel = boost::make_shared<plant::node_gsm_t>(init, this, init.identifier);
    LZ_ASSERT(panel.get() != 0);
    for (plant::category_t category : {plant::plimplate_e, plant::address_alloc_e, plant::osselchild_e,
                                       plant::inclusion_e})
        panel->add_attach_category(category);
    vertex_handle_t vertex = document.add_vertex(panel);
    add_pad(document, vertex, boost::make_shared<plant::pad_t>(plant::plimplate_camera_e, 1));
    add_pad(document, vertex, boost::make_shared<plant::pad_t>(plant::plimcamera_in_e, 1));
    vertex_handle_t keys_pad = nullptr;
    for (const own_pad_t& pad : built_in_pads) {
        vertex_handle_t added = add_pad(document, vertex, boost::make_shared<plant::pad_t>(pad.category, pad.degree));
        if (pad.category == plant::module_buttons_e)
            keys_pad = added;
    }
    // The built-in keys module (its device type builds the module and its keys).
    device_type_factory_t keys_factory = nullptr;
    if (find_device_type(L"plate-mod-ch0", keys_factory) && keys_factory) {
        node_init_t keys;
        keys.name = translate(L"Built-in keys");
        keys.value = 9;
        if (vertex_handle_t module = keys_factory()->create_node(document, keys))
            document.add_edge(keys_pad, module, 0, plant::attach_color_e);
    }
    add_pad(document, vertex, boost::make_shared<plant::pad_numbered_t>(plant::numbered_e, 1, 1));
    return vertex;
}

void register_devtypes_device_types()
{
    // The registrars of this layer's types are static objects of the files that define the
    // types; calling this links them into the program.
    (void)&register_plate_gsm;
}

} // namespace doc

LZ_INSTANTIATE_SERIALIZE(plant::node_gsm_t)
