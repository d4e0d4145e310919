#include "modular/modular_tarn_programming.hpp"

#include <algorithm>
#include <stdexcept>

#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "devtypes/panel_steps.hpp"
#include "devtypes/programming_helper.hpp"
#include "modular/access_codes.hpp"
#include "modular/program_values.hpp"
#include "modular/short_codes.hpp"
#include "programming/tarn_bus.hpp"
#include "programming/tarn_transfer.hpp"
#include "shell/options.hpp"

namespace plant {

namespace {

constexpr std::uint32_t selection_timeout_ms = 5000;
constexpr int job_chunk_argument = 16;
constexpr int job_repeats = 4;
constexpr std::uint16_t intercom_on = 8;

std::uint16_t low16(std::int64_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

void send_stop(net::programming_helper_t& helper) { send_tarn_command(helper, {0, 0, net::tarn::stop_code}); }

} // namespace

std::uint16_t tarn_alarm_value(std::int32_t osd_enabled, std::int32_t alarm_type, std::int32_t alarm_time)
{
    std::uint32_t value = static_cast<std::uint32_t>(alarm_time);
    if (osd_enabled != 0)
        value |= 0x8000;
    if (alarm_type != 0)
        value |= 0x4000;
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

std::uint16_t tarn_tones_value(std::uint32_t tunes) { return static_cast<std::uint16_t>(~tunes & 0x3F); }

void open_modular_tarn_device(net::programming_helper_t& helper, const node_physical_t& panel)
{
    const std::wstring identifier = panel.get_identifier();
    const doc::device_type_info_t* type = panel.get_device_type_info();
    const doc::document_t* document = &helper.get_document();
    if (!type || !type->is_valid_identifier(identifier, document)) {
        std::wstring message = translate_string(L"The inserted identifier is not valid for the device");
        message += L'\n';
        if (type)
            message += type->get_identifier_hint(identifier, document);
        throw std::runtime_error(to_utf8(message));
    }
    const std::uint32_t number = parse_unsigned(identifier, 16);
    const net::tarn_device_info_t info = net::tarn_open_device(helper, number, selection_timeout_ms);
    // The device answers with the low half of its identifier (nothing to compare when the
    // bus is debugged without replies).
    if (!opt::debug_tarn.get() && info.value != (number & 0xFFFF))
        throw std::runtime_error(to_utf8(translate_string(L"Another device answered the selection")));
}

bool program_modular_tarn_panel(node_modular_tarn_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex)
{
    const plant_t& plant = helper.get_plant();
    const std::wstring key = panel.get_type_name();
    open_modular_tarn_device(helper, panel);

    send_tarn_command(helper, {tarn_address_code, low16(panel.get_address())});
    send_tarn_command(helper, {tarn_door_open_code, low16(panel.door_open_time_)});
    send_tarn_command(helper, {tarn_alarm_code, tarn_alarm_value(panel.osd_enabled_, panel.alarm_type_, panel.alarm_time_)});
    send_tarn_command(helper, {tarn_tones_code, tarn_tones_value(panel.tunes_)});

    net::tarn_programming_data_t job;
    program_aspects(panel, helper, vertex); // 78, 79, 9, the call-key runs

    if (doc::type_has(key, doc::capability_e::pavro_panel))
        net::add_tarn_io_parameters_no_code_inputs(plant, vertex, job);
    else
        net::add_tarn_io_parameters(plant, vertex, job);

    const vertex_list_t children = get_child_nodes(plant, vertex, tree_categories());
    for (vertex_handle_t child : children) {
        const std::wstring child_key = doc::vertex_type_key(&plant.data(child));
        if (child_key == L"plate-mod-dy" || child_key == L"plate-mod-bf")
            job.add_parameter(tarn_language_code, low16(panel.language_));
    }
    program_modular_items(helper, vertex, job);

    std::wstring clash;
    const auto code_module = std::find_if(children.begin(), children.end(), [&](vertex_handle_t child) {
        const std::wstring child_key = doc::vertex_type_key(&plant.data(child));
        return child_key == L"plate-mod-dy" || child_key == L"plate-mod-kb" || child_key == L"plate-mod-rfid";
    });
    if (code_module != children.end()) {
        std::vector<short_code_t> entries;
        clash = collect_short_codes(helper, panel, vertex, entries);
        for (const short_code_t& entry : entries)
            job.add_numeric_short_code(low16(entry.address), entry.code);
    }

    job.add_parameter(tarn_intercom_code, panel.intercom_enabled_ ? intercom_on : 0);
    job.send(helper, job_chunk_argument, job_repeats);
    send_stop(helper);

    std::wstring warning = clash;
    if (!doc::is_device_type_allowed(helper.get_document(), L"block_tarn")) {
        if (!warning.empty())
            warning += L'\n';
        warning += translate_string(L"Unplug the USB cable, or wait one minute for plate recovery.");
    }
    if (!warning.empty())
        throw net::programming_warning_t(warning);
    return true;
}

bool program_modular_lite_panel(node_modular_audio_lite_tarn_t& panel, net::programming_helper_t& helper,
                                vertex_handle_t vertex)
{
    open_modular_tarn_device(helper, panel);
    send_tarn_command(helper, {tarn_address_code, low16(panel.get_address())});
    send_tarn_command(helper, {tarn_door_open_code, low16(panel.door_open_time_)});
    send_tarn_command(helper, {tarn_tones_code, tarn_tones_value(panel.tunes_)});

    net::tarn_programming_data_t job;
    program_aspects(panel, helper, vertex); // 79, 9, the call-key runs
    net::add_tarn_io_parameters(helper.get_plant(), vertex, job);
    if (!job.empty())
        job.send(helper, job_chunk_argument, job_repeats);
    send_stop(helper);
    return true;
}

} // namespace plant
