// The IP panel's own settings files: "LPCconf.json" (its programming values), "ZEFRAconf.sql"
// (name and bus address), "ServerPlant.sql" (the master's call-server database and Pilka
// time-outs) and "System.sql" (tone modes).
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/plant.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/user_entries.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/ip_settings_files.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "panel_catalogue/sql_insert.hpp"
#include "panel_catalogue/ip_panels.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <vector>

namespace plant {

namespace {

// The programming values the panel reads from "LPCconf.json"; 16400 (the button-cell list)
// only on the Kelvane panel.
constexpr std::uint16_t lpcconf_ids[] = {2,  6,  7,  8,  9,  16, 24, 25, 26, 28, 35, 36, 48, 49, 52,
                                         57, 65, 69, 74, 75, 77, 78, 79, 80, 81, 89, 16409, 16420, 16462};
constexpr std::uint16_t lpcconf_button_cells_id = 16400;
constexpr std::uint16_t lpcconf_display_id = 80;

} // namespace

bool is_lpcconf_value(std::uint16_t id, bool kelvane)
{
    return std::find(std::begin(lpcconf_ids), std::end(lpcconf_ids), id) != std::end(lpcconf_ids) ||
           (kelvane && id == lpcconf_button_cells_id);
}

void write_lpcconf_values(std::ostream& out, const net::prog_pool_t& pool, bool kelvane)
{
    out << "{";
    const char* separator = "\n";
    for (std::size_t position = 0; position < pool.values_.size(); ++position) {
        const net::prog_value_t& value = pool.values_[position];
        if (!is_lpcconf_value(value.id(), kelvane))
            continue;
        out << separator << '"' << value.id() << '.' << position << "\":[";
        for (std::size_t i = 0; i < value.length(); ++i)
            out << (i ? "," : "") << static_cast<unsigned>(value.data()[i]);
        out << "]";
        separator = ",\n";
    }
    out << "}\n";
}

bool node_plate_ip_t::write_lpcconf_json(std::ostream& out, net::programming_helper_t& helper,
                                         const plate_info_t::device_info_t& info, vertex_handle_t vertex)
{
    const plant_t& plant = helper.get_plant();
    if (!info.alphanumericcodes) {
        std::vector<pad_plate_key_t*> keys;
        collect_linked_key_pads(plant, vertex, keys);
        const bool has_function =
            std::any_of(keys.begin(), keys.end(), [](const pad_plate_key_t* key) { return key && key->key_button_func_; });
        if (has_function)
            doc::throw_document_exception(translate(L"Cannot program buttons configuration: plate not up to date."));
    }

    net::prog_pool_t pool;
    write_ip_programming_values(helper, vertex, pool, 0);
    program_chain(helper, vertex, pool);
    const std::wstring type = get_type_name();
    if (doc::type_has(type, doc::capability_e::modular_ip_panel))
        pool.push_back(net::make_prog_value_u8(lpcconf_display_id, static_cast<std::uint8_t>((intensity_ << 1) | color_)));
    add_access_codes(helper, vertex, pool);
    add_mifare_settings(pool, plant, true);

    write_lpcconf_values(out, pool, type == L"plate-kelvane");
    return true;
}

bool node_plate_ip_t::write_zefraconf_sql(std::ostream& out, net::programming_helper_t&,
                                          const plate_info_t::device_info_t&, vertex_handle_t)
{
    out << "DELETE FROM DEVICE_PARAMS;\n"
        << "INSERT INTO DEVICE_PARAMS (ID, DEVICE_NAME, L3_ADDR) VALUES (1, " << net::sql_quote_wide(get_name()) << ","
        << format_unsigned(get_address()) << ");";
    return true;
}

bool node_plate_ip_t::write_server_plant_sql(std::ostream& out, net::programming_helper_t& helper,
                                             const plate_info_t::device_info_t& info, vertex_handle_t vertex)
{
    if (master_ == 0)
        return false;
    plate_info_t::features_t options;
    options.multishortnumber_ = info.multishortnumber;
    options.sn_ = info.sn;
    options.limit_ = info.bitmask;
    options.master_ = info.master;
    options.videoconf_ = info.videoconf;
    options.callmode_ = info.callmode;
    options.appremotecmds_ = info.appremotecmds;

    // Without the call server's writer the master would get a file without its database:
    // refused rather than programmed half.
    const auto& write_database = catalogue_services().write_server_database;
    if (!write_database)
        doc::throw_document_exception(translate(L"Call-server database not available"));
    write_database(helper.get_plant(), out, options, vertex, false);
    out << "update CONFIGURAZIONE_GENERALE set pilka_call_timeout=" << ring_time_
        << ", pilka_fallback_timeout=" << forw_time_ << ";\n";
    return true;
}

bool node_plate_ip_t::write_system_sql(std::ostream& out, net::programming_helper_t&,
                                       const plate_info_t::device_info_t& info, vertex_handle_t)
{
    if (!info.tones_io_rele || !doc::type_has(get_type_name(), doc::capability_e::ip_panel))
        return true;
    const std::uint32_t modes[] = {get_tone_mode_0(), get_tone_mode_1(), get_tone_mode_2()};
    for (int type = 0; type < 3; ++type)
        out << "UPDATE SETTING_VE_TONE SET " << "TONE_MODE = " << modes[type] << " WHERE TONE_TYPE = " << type
            << ";\n";
    return true;
}

} // namespace plant
