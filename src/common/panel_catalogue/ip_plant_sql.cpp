// "Plant.sql" of an IP panel: the contacts the panel can call with their extensions and
// contact members, its call buttons, its short numbers, the Kelvane home page, and the
// panel's call-mode and time-out settings. The rows are gathered in a plant_data_t and then
// written table by table; nothing in the plant is changed.
#include <array>
#include <ostream>
#include <string>

#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/plant.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "panel_catalogue/ip_home_page.hpp"
#include "panel_catalogue/panel_sql.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "panel_catalogue/ip_panels.hpp"

namespace net::panel_sql {

namespace {

// The contact type and the type of the attached extensions of a contact, by the address
// category of the contact's bus address (index 14: outside every category).
struct contact_types_t {
    std::int32_t contact;
    std::int32_t attached;
};

constexpr std::array<contact_types_t, plant::addresses::address_category_count + 1> contact_types = {{
    {0, 1},   // 0 Tarn
    {3, -1},  // 1 Porters
    {4, 2},   // 2 Porters group
    {5, 1},   // 3 Ip Unit
    {0, 1},   // 4 Ip receivers
    {0, 1},   // 5 Ip devices
    {0, 1},   // 6 Generic SIP
    {7, -1},  // 7 Sip Ata
    {6, -1},  // 8 Sip GW
    {6, -1},  // 9 Sip GW Ext
    {0, -1},  // 10 Server
    {0, 1},   // 11 App
    {0, 1},   // 12 GW Master Ice
    {1, -1},  // 13 Plate IP
    {0, -1},  // outside every category
}};

contact_types_t types_of(std::uint32_t address)
{
    const unsigned category = plant::addresses::get_address_category(address);
    return contact_types[category < contact_types.size() ? category : contact_types.size() - 1];
}

// The pads whose nodes give a contact further extensions or contact members.
const plant::category_mask_t& attached_extension_categories()
{
    static const plant::category_mask_t mask = plant::category_mask_t()
                                                   .set(plant::tarnreceiver_e)
                                                   .set(plant::badge_group_e)
                                                   .set(plant::receiver_ip_e);
    return mask;
}

// Adds every Marlo user the call-key walk meets as a contact with a keypad button.
class call_key_collector_t : public plant::user_entry_collector_t {
public:
    explicit call_key_collector_t(plant_data_t& data) : data_(data) {}
    void add_short_code(const plant::short_code_t&, vertex_handle_t user) override
    {
        const auto& node = static_cast<const plant::node_user_marlo_t&>(data_.plant.data(user));
        data_.add_contact(plant::short_code_t(node, true), user, true);
    }

private:
    plant_data_t& data_;
};

} // namespace

plant_data_t::plant_data_t(const plant::plant_t& plant, const plant::node_plate_ip_t& panel) : plant(plant), panel(panel)
{
}

void plant_data_t::add_contact(const plant::short_code_t& entry, vertex_handle_t vertex, bool with_button)
{
    const auto contact_id = static_cast<std::int32_t>(plant.get_vertex_id(vertex));
    const contact_types_t types = types_of(entry.address);
    contacts.push_back(contact_row_t{contact_id, to_utf8(entry.name), types.contact});

    std::int32_t button_extension = 0;
    if (const auto* node = dynamic_cast<const plant::node_addressable_t*>(&plant.data(vertex))) {
        extensions.emplace_back(*node, 0, contact_id, extension_counter);
        button_extension = extensions.back().id;

        for (vertex_handle_t child : plant::get_child_nodes(plant, vertex, attached_extension_categories())) {
            const plant::vertex_data_t& data = plant.data(child);
            if (const auto* addressable = dynamic_cast<const plant::node_addressable_t*>(&data))
                extensions.emplace_back(*addressable, types.attached, contact_id, extension_counter);
            else if (const auto* member = dynamic_cast<const plant::node_pilka_multi_user_t*>(&data))
                contact_members.emplace_back(*member, contact_id, extension_counter);
        }
    }

    if (with_button) {
        ++button_counter;
        keypad_buttons.push_back(
            keypad_button_row_t{button_counter, static_cast<std::int32_t>(entry.address), button_extension});
    }
}

void plant_data_t::collect_call_key_users(vertex_handle_t panel_vertex)
{
    std::vector<std::uint32_t> cells;
    plant::collect_button_cell_addresses(plant, panel_vertex, cells);
    for (std::size_t position = 0; position < cells.size(); ++position)
        if (cells[position] != 0)
            modules[static_cast<std::int32_t>(position)] = cells[position];

    call_key_collector_t collector(*this);
    plant::collect_plate_user_entries(plant, panel_vertex, 1, collector);
}

} // namespace net::panel_sql

namespace plant {

namespace {

namespace sql = net::panel_sql;

// Two short-number rows per extension whose call code has at least `size` characters: the
// whole code, and its last `size` characters without leading zeros ("0" when only zeros).
void add_short_numbers(sql::plant_data_t& data, std::size_t size)
{
    for (const sql::extension_row_t& extension : data.extensions) {
        const std::string& number = extension.shortNumber;
        if (number.size() < size)
            continue;
        data.short_numbers.push_back(sql::shortnumber_row_t{number, extension.id});
        std::string tail = sql::strip_leading_zeros(number.substr(number.size() - size));
        data.short_numbers.push_back(sql::shortnumber_row_t{tail.empty() ? std::string("0") : tail, extension.id});
    }
}

template <class Row>
void write_table(std::ostream& out, const sql::options_t& options, const std::vector<Row>& rows)
{
    out << sql::table_t<Row>(options, rows);
}

} // namespace

bool node_plate_ip_t::write_plant_sql(std::ostream& out, net::programming_helper_t& helper,
                                      const plate_info_t::device_info_t& info, vertex_handle_t vertex)
{
    const plant_t& plant = helper.get_plant();

    // Every table of the file uses the SQLite form; the panel's own feature flags decide
    // the short numbers and the call-mode statement.
    plate_info_t::features_t options;
    options.multishortnumber_ = info.multishortnumber;
    options.sn_ = info.sn;
    options.callmode_ = info.callmode;
    options.appremotecmds_ = info.appremotecmds;
    options.sqlite3_ = true;

    sql::plant_data_t data(plant, *this);
    data.collect_call_key_users(vertex);

    if (shortcode_size_ > 0) {
        if (!options.multishortnumber_)
            doc::throw_document_exception(translate_string(L"Cannot program short code: plate not up to date."));
        add_short_numbers(data, shortcode_size_);
    }

    data.add_contact(short_code_t(3, get_address(), get_name(), std::wstring()), vertex, false);

    const bool kelvane = get_type_name() == L"plate-kelvane";
    if (kelvane)
        collect_kelvane_home_page(data, vertex);

    const bool sqlite = options.sqlite3_;
    out << sql::delete_statement<sql::contact_row_t>(sqlite) << sql::delete_statement<sql::extension_row_t>(sqlite)
        << sql::delete_statement<sql::keypad_button_row_t>(sqlite);
    if (kelvane)
        out << sql::delete_statement<sql::contact_member_row_t>(sqlite)
            << sql::delete_statement<sql::homepage_layout_row_t>(sqlite)
            << sql::delete_statement<sql::homepage_functions_row_t>(sqlite)
            << sql::delete_statement<sql::homepage_search_button_layout_row_t>(sqlite)
            << sql::delete_statement<sql::homepage_search_group_row_t>(sqlite)
            << sql::delete_statement<sql::homepage_search_group_contact_row_t>(sqlite)
            << sql::delete_statement<sql::language_row_t>(sqlite);
    if (options.multishortnumber_)
        out << sql::delete_statement<sql::shortnumber_row_t>(sqlite);

    write_table(out, options, data.contacts);
    write_table(out, options, data.extensions);
    write_table(out, options, data.keypad_buttons);
    if (kelvane) {
        write_table(out, options, data.contact_members);
        write_table(out, options, data.homepage_layouts);
        write_table(out, options, data.homepage_functions);
        write_table(out, options, data.search_buttons);
        write_table(out, options, data.search_groups);
        write_table(out, options, data.search_group_contacts);
        write_table(out, options, data.languages);
    }
    if (options.multishortnumber_)
        write_table(out, options, data.short_numbers);

    // The last line: the call mode (when the panel knows it) and the time-outs, no line feed.
    if (options.callmode_) {
        const bool call_mode =
            is_transfert_call_mode_enabled(plant) && plant_offers_call_mode(helper, *this, vertex);
        out << "update setting_call_mode set callmode = " << (call_mode ? 1 : 0) << " where id = 1;";
    }
    out << "update setting_pilka_timeout set ringing_timeout=" << ring_time_
        << ", conversation_timeout=" << call_time_ << ";";
    return true;
}

} // namespace plant
