#include "shell/registrations.hpp"

#include "core/device_type.hpp"
#include "core/plant_types.hpp"
#include "gui/command_list.hpp"
#include "shell/options.hpp"

namespace gui {

const std::vector<console_command_t>& remote_console_commands()
{
    static const std::vector<console_command_t> commands{
        {L"rm -f reboot; touch reboot", L"Restart the machine"},
        {L"uptime", L"Uptime"},
        {L"ossel-ser-info | grep -v Keycode; ossel-brakka-info | grep -v Keycode; morrin-zefra-info | grep -v Keycode",
         L"Info"},
    };
    return commands;
}

registration_summary_t summarize_registrations()
{
    registration_summary_t summary;
    for (const doc::document_type_t& type : doc::document_types())
        summary.plant_type_titles.push_back(type.title ? type.title : L"");
    summary.plant_types = doc::document_types().size();
    summary.device_types = doc::device_type_registry().size();
    for (auto* option = ::details::cmd_line_text_t::head(); option; option = option->next())
        ++summary.options;
    return summary;
}

} // namespace gui

namespace net {

namespace {

using L = diagnostic_layout_e;

// Captions shown as a highlighted block: 0x0E before, 0x0F after.
#define LZ_SHIFTED(text) L"\x0E" text L"\x0F"

const diagnostic_command_t first_table[] = {
    {0x01, LZ_SHIFTED(L" Door open"), L::a_c_e},
    {0x02, LZ_SHIFTED(L" Porter call"), L::a_c_e},
    {0x03, LZ_SHIFTED(L" Receiver Aux 1"), L::a_c_e},
    {0x04, LZ_SHIFTED(L" Self activation"), L::a_c_e},
    {0x05, LZ_SHIFTED(L" Programing request"), L::a_c_e},
    {0x06, LZ_SHIFTED(L" Handset on hook"), L::a_c_e},
    {0x07, LZ_SHIFTED(L" Handset off hook"), L::a_c_e},
    {0x08, LZ_SHIFTED(L" Line engaged"), L::a_c_e},
    {0x09, LZ_SHIFTED(L" Intercom REC. - intercom push button"), L::a_c_e},
    {0x0A, LZ_SHIFTED(L" Intercom REC. Handet on hook"), L::default_e},
    {0x0B, LZ_SHIFTED(L" Intercom REC. Handset off hook"), L::default_e},
    {0x0C, LZ_SHIFTED(L" NUVEL line engaged"), L::default_e},
    {0x0D, LZ_SHIFTED(L" Sending YR/310 receiver parameter"), L::p_f_programming_e},
    {0x0E, LZ_SHIFTED(L" Receiver call progress"), L::a_c_e},
    {0x0F, LZ_SHIFTED(L" E.P door open"), L::default_e},
    {0x10, LZ_SHIFTED(L" Remote E.P. auxiliary service"), L::default_e},
    {0x11, LZ_SHIFTED(L" E.P. - Morv-Fenn E.P. comunication end"), L::default_e},
    {0x12, LZ_SHIFTED(L" Sending YR/301 parameter"), L::p_f_programming_e},
    {0x13, LZ_SHIFTED(L" Receiver panic call"), L::a_c_e},
    {0x14, LZ_SHIFTED(L" Receiver alarm call"), L::a_c_e},
    {0x15, LZ_SHIFTED(L" Privacy busy signal"), L::default_e},
    {0x16, LZ_SHIFTED(L" Sending YR/300 parameter"), L::a_c_e},
    {0x7F, LZ_SHIFTED(L" System 01"), L::system_01_e},
    {0x17, LZ_SHIFTED(L" System 03 - porter"), L::default_e},
    {0x00, nullptr, L::default_e},
};

const diagnostic_command_t second_table[] = {
    {0x01, LZ_SHIFTED(L" E.P Call"), L::a_c_e},
    {0x02, LZ_SHIFTED(L" Porter call"), L::default_e},
    {0x03, LZ_SHIFTED(L" E.P. - receiver self activation:"), L::a_c_e},
    {0x04, LZ_SHIFTED(L" E.P. - REC. programming activation"), L::a_c_e},
    {0x05, LZ_SHIFTED(L" Reset"), L::default_e},
    {0x06, LZ_SHIFTED(L" Call address programming"), L::a_c_e},
    {0x07, LZ_SHIFTED(L" In call receiver reset"), L::a_c_e},
    {0x08, LZ_SHIFTED(L" Programming start from master"), L::a_c_e},
    {0x09, LZ_SHIFTED(L" E.P. - address progr"), L::a_c_e},
    {0x0A, LZ_SHIFTED(L" NUVEL - Intercom rec. call"), L::default_e},
    {0x0B, LZ_SHIFTED(L" NUVEL - reset of REC. on the same intercom call"), L::default_e},
    {0x0C, LZ_SHIFTED(L" NUVEL - call advising start"), L::a_c_e},
    {0x0D, LZ_SHIFTED(L" NUVEL - call advising end"), L::a_c_e},
    {0x0E, LZ_SHIFTED(L" NUVEL - reset of intercom REC"), L::default_e},
    {0x0F, LZ_SHIFTED(L" NUVEL programming start"), L::a_c_e},
    {0x10, LZ_SHIFTED(L" YR/310 parameters request"), L::a_c_e},
    {0x11, L"YR/310 programming parameters", L::p_f_programming_e},
    {0x12, LZ_SHIFTED(L" NUVEL - call transfer"), L::a_c_e},
    {0x13, LZ_SHIFTED(L" NUVEL - call transfering activation"), L::a_c_e},
    {0x14, LZ_SHIFTED(L" KOV/301 parameters request"), L::a_c_e},
    {0x15, LZ_SHIFTED(L" KOV/301 programming"), L::default_e},
    {0x16, LZ_SHIFTED(L" KOV/301 programming end"), L::default_e},
    {0x17, LZ_SHIFTED(L" NUVEL/300 parameters request"), L::default_e},
    {0x18, LZ_SHIFTED(L" NUVEL/300 programming "), L::p_c_sub_tables_e},
    {0x19, LZ_SHIFTED(L" YR/301 parameter request"), L::default_e},
    {0x1A, L"YR/301 parameters", L::p_f_programming_e},
    {0x1B, LZ_SHIFTED(L" YR/300 parameter request"), L::default_e},
    {0x80, LZ_SHIFTED(L" E.P. activation - audio ON"), L::a_c_e},
    {0x81, LZ_SHIFTED(L" E.P. activation - audio OFF"), L::a_c_e},
    {0x82, LZ_SHIFTED(L" E.P. Master - AUX2 activation on all E.P."), L::a_c_e},
    {0x83, LZ_SHIFTED(L" NUVEL - general door bell button call"), L::a_c_e},
    {0x84, LZ_SHIFTED(L" Door open on E.P."), L::default_e},
    {0x85, LZ_SHIFTED(L" AUX1 on the Fenn E.P."), L::default_e},
    {0x86, LZ_SHIFTED(L" Fenn E.P. calls divertion ON"), L::a_c_e},
    {0x87, LZ_SHIFTED(L" Fenn E.P. calls divertion OFF"), L::a_c_e},
    {0x88, LZ_SHIFTED(L" Fenn E.P. comunication activation with porter"), L::default_e},
    {0x89, LZ_SHIFTED(L" Panic call received"), L::a_c_e},
    {0x8A, LZ_SHIFTED(L" Alarm call received"), L::a_c_e},
    {0x8B, LZ_SHIFTED(L" Porter message activation"), L::a_c_e},
    {0x8C, LZ_SHIFTED(L" Door open indication"), L::a_c_e},
    {0x8D, LZ_SHIFTED(L" Door close indication"), L::a_c_e},
    {0x8E, LZ_SHIFTED(L" General call from the porter"), L::a_c_e},
    {0x8F, LZ_SHIFTED(L" Silent call"), L::a_c_e},
    {0x90, LZ_SHIFTED(L" Engage signal"), L::a_c_e},
    {0x91, LZ_SHIFTED(L" Self test"), L::a_c_e},
    {0x7F, LZ_SHIFTED(L" System 01"), L::system_01_e},
    {0x7E, LZ_SHIFTED(L" System 01 calls"), L::system_01_calls_e},
    {0x7D, LZ_SHIFTED(L" RFID extension/Drassa SB data"), L::default_e},
    {0x00, nullptr, L::default_e},
};

#undef LZ_SHIFTED

} // namespace

const diagnostic_command_t* diagnostic_commands_first() { return first_table; }
const diagnostic_command_t* diagnostic_commands_second() { return second_table; }

const diagnostic_command_t& find_diagnostic_command(const diagnostic_command_t* table, std::uint8_t code)
{
    const diagnostic_command_t* entry = table;
    while (entry->caption && entry->code != code)
        ++entry;
    return *entry;
}

std::size_t diagnostic_command_count(const diagnostic_command_t* table)
{
    std::size_t count = 0;
    while (table[count].caption)
        ++count;
    return count;
}

} // namespace net

namespace thrd {

command_list_t& startup_command_list()
{
    static command_list_t list;
    return list;
}

namespace {
// Created with the other static objects, before the program's entry, so that its worker
// waits for the protocol service from the start.
[[maybe_unused]] command_list_t& startup_list_instance = startup_command_list();
} // namespace

} // namespace thrd
