// Self-registering command-line options, the description table and the parser.
#include "shell/options.hpp"

#include <cstdint>
#include <limits>
#include <map>

#include "base/assert.hpp"
#include "base/text.hpp"

namespace details {

namespace {
// Constant-initialised, so it is null before any option's constructor runs.
cmd_line_text_t* option_list_head = nullptr;
} // namespace

cmd_line_text_t::cmd_line_text_t(const std::wstring& name, const std::wstring& description, bool takes_no_value)
    : name_(to_utf8(name)), description_(to_utf8(description)), wide_name_(name), wide_description_(description),
      takes_no_value_(takes_no_value), next_(option_list_head)
{
    option_list_head = this;
}

cmd_line_text_t::~cmd_line_text_t()
{
    for (cmd_line_text_t** link = &option_list_head; *link; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
}

cmd_line_text_t* cmd_line_text_t::head() { return option_list_head; }

} // namespace details

cmd_line_error_t::cmd_line_error_t(const std::wstring& message) : std::runtime_error(to_utf8(message)), message_(message) {}

namespace {

// A whole decimal number with an optional sign, within [low, high]; false otherwise.
bool parse_decimal(const std::wstring& text, std::int64_t low, std::int64_t high, std::int64_t& result)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    if (i == text.size())
        return false;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + (c - L'0');
        if (value > (std::int64_t(1) << 40)) // far beyond any 32-bit range: stop before overflowing
            return false;
    }
    if (negative)
        value = -value;
    if (value < low || value > high)
        return false;
    result = value;
    return true;
}

[[noreturn]] void throw_bad_number(const details::cmd_line_text_t& option, const std::wstring& text,
                                   std::int64_t low, std::int64_t high)
{
    throw cmd_line_error_t(format_t(translate(L"Invalid value \"%1\" for the option --%2: a whole number from %3 to %4 is expected."))
                           % text % option.wide_name() % static_cast<long long>(low) % static_cast<long long>(high));
}

template <class T>
T parse_option_number(const details::cmd_line_text_t& option, const std::wstring& text)
{
    constexpr std::int64_t low = std::numeric_limits<T>::min();
    constexpr std::int64_t high = std::numeric_limits<T>::max();
    std::int64_t value = 0;
    if (!parse_decimal(text, low, high, value))
        throw_bad_number(option, text, low, high);
    return static_cast<T>(value);
}

} // namespace

template <> void cmd_line_param_t<int>::set_from_text(const std::wstring& text)
{
    value = parse_option_number<int>(*this, text);
}

template <> void cmd_line_param_t<unsigned int>::set_from_text(const std::wstring& text)
{
    value = parse_option_number<unsigned int>(*this, text);
}

template <> void cmd_line_param_t<bool>::set_from_text(const std::wstring&) { value = true; }

template <> void cmd_line_param_t<std::wstring>::set_from_text(const std::wstring& text) { value = text; }

// ---- the registered options ----------------------------------------------------------------
// Defined in this one file so that their registration order is fixed; the order is the
// order of the help text, reversed.
namespace opt {
cmd_line_param_t<int> save_glyphs(L"save-glyphs", 65536,
                                 L"Also save the glyph of every character above this code as a .bmp file when a font is rendered");
cmd_line_param_t<std::wstring> debug_file(L"debug-file", L"", L"Append the trace lines to this file");
cmd_line_param_t<std::wstring> serdata(L"serdata", L"", L"Replay the serial data recorded in this file instead of opening a port");
cmd_line_param_t<bool> com_strict(L"com-strict", false, L"Follow strictly the config and ignore Quor COMs");
cmd_line_param_t<bool> pi_bug_fix(L"pi-bug-fix", false, L"Fixes some problems with plant made with version 3.1.4");
cmd_line_param_t<int> delay(L"delay", 3000, L"Delay in the programming of Plim and Tarn blocks");
cmd_line_param_t<int> dnl_test(L"dnl-test", 0, L"Test mode of the device discovery");
cmd_line_param_t<std::wstring> device_type(L"device-type", L"", L"Device type to update");
cmd_line_param_t<std::wstring> device_file(L"device-file", L"", L"Device capsa file");
cmd_line_param_t<std::wstring> device_id(L"device-id", L"", L"ID of the device");
cmd_line_param_t<bool> text_docs(L"text-docs", false, L"Offer text plant files (.txt) and .xml in the file dialogs");
cmd_line_param_t<bool> sftp_send(L"sftp-send", false, L"Send the sql statements to the server");
cmd_line_param_t<bool> std_prog(L"std-prog", false, L"Programs the modules on the server");
cmd_line_param_t<bool> ac_merge(L"ac-merge", false, L"Does the merging of access control data");
cmd_line_param_t<bool> fast_prog(L"fast-prog", false, L"Fast programming of Ossel plants");
cmd_line_param_t<bool> tolerant(L"tolerant", false, L"Do not require server up to date");
cmd_line_param_t<int> collect_logs(L"collect-logs", 0, L"Start the log collection procedures from Ossels");
cmd_line_param_t<std::wstring> device_plant(
    L"device-plant", L"",
    L"Create a plant of the first type whose name contains this text and update one device (with device-type, device-file, device-id)");
cmd_line_param_t<int> log_level(L"log-level", 0, L"Displays some extra logging info");
cmd_line_param_t<std::wstring> test_prog(L"test-prog", L"",
                                         L"Program the node of this name in the plant file unattended, then exit with the result");
cmd_line_param_t<bool> no_limit_conv(L"no-limit-conv", false, L"Remove max limit for conversation time");
cmd_line_param_t<bool> enable_panelsmith(L"enable-panelsmith", false, L"Enable feature Panelsmith");
cmd_line_param_t<int> wait_after_ms(L"wait-after-ms", 10, L"Wait in milliseconds after each Tarn-bus programming transfer");
cmd_line_param_t<bool> debug_tarn(L"debug-tarn", false, L"Debug output of the Tarn-bus opening and programming transfers");
cmd_line_param_t<int> send_delay(L"send-delay", 50,
                                 L"Small delay inserted before data delivery to avoid CAN bus overload");
cmd_line_param_t<int> reply_timeout(L"reply-timeout", 120,
                                    L"Time in seconds the application waits for replies after the first");
cmd_line_param_t<std::wstring> emulate(L"emulate", L"", L"Replay this text file instead of opening a serial or TCP connection");
cmd_line_param_t<unsigned int> tarn_delay(L"tarn-delay", 5u, L"Timeout for Tarn programming");
cmd_line_param_t<std::wstring> test_dev(L"test-dev", L"", L"Test device programming");
cmd_line_param_t<int> fw_delay(L"fw-delay", 0, L"Delay in the firmware-update dialog");
cmd_line_param_t<int> fw_block_size(L"fw-block-size", 64, L"Block size of firmware-update transfers");
cmd_line_param_t<bool> make_capsa(L"make-capsa", false, L"Accept plain script files when sending resources and write debug files");
cmd_line_param_t<int> debug_level(L"debug-level", 0, L"Show the debug menu entries and console fields when above 0");
cmd_line_param_t<int> gresk3_delay(L"gresk3-delay", 2500, L"Delay in the programming of the Gresk3 Plim module");
} // namespace opt

int get_log_level() { return opt::log_level.value; }

bool is_unattended_run()
{
    return !opt::test_prog.value.empty() || opt::collect_logs.value != 0 || !opt::device_plant.value.empty();
}

// ---- the description table -------------------------------------------------------------------

cmd_line_table_t build_cmd_line_table()
{
    cmd_line_table_t table{};
    table[0] = {cmd_line_parameter_e, "", "", "input file", cmd_line_val_text_e, cmd_line_flag_optional_e};
    table[1] = {cmd_line_switch_e, "t", "trace", "trace mode", cmd_line_val_none_e, cmd_line_flag_none_e};
    std::size_t cmd_line_index = 2;
    for (const details::cmd_line_text_t* option = details::cmd_line_text_t::head(); option; option = option->next()) {
        LZ_ASSERT(cmd_line_index + 1 < cmd_line_table_size);
        table[cmd_line_index] = {cmd_line_option_e, "", option->name(), option->description(), cmd_line_val_text_e,
                                 cmd_line_flag_optional_e};
        ++cmd_line_index;
    }
    table[cmd_line_index] = cmd_line_entry_t{};
    return table;
}

std::wstring make_usage_text(const std::wstring& program_name)
{
    const cmd_line_table_t table = build_cmd_line_table();
    std::wstring synopsis = translate(L"Usage: ") + program_name + L" [-h] [--verbose]";
    std::wstring lines = L"  -h, --help\t" + std::wstring(translate(L"show this help message")) + L"\n" +
                         L"  --verbose\t" + translate(L"generate verbose log messages") + L"\n";
    std::wstring parameter;
    for (const cmd_line_entry_t& entry : table) {
        if (entry.kind == cmd_line_end_e)
            break;
        const std::wstring name = from_utf8(entry.long_name);
        const std::wstring description = entry.description.empty() ? std::wstring()
                                                                     : translate_string(from_utf8(entry.description));
        switch (entry.kind) {
        case cmd_line_parameter_e:
            parameter = L" [" + translate_string(from_utf8(entry.description)) + L"]";
            break;
        case cmd_line_switch_e:
            synopsis += L" [-" + from_utf8(entry.short_name) + L"]";
            lines += L"  -" + from_utf8(entry.short_name) + L", --" + name + L"\t" + description + L"\n";
            break;
        case cmd_line_option_e:
            synopsis += L" [--" + name + L" <str>]";
            lines += L"  --" + name + L"=<str>\t" + description + L"\n";
            break;
        case cmd_line_end_e:
            break;
        }
    }
    return synopsis + parameter + L"\n" + lines;
}

// ---- parsing -------------------------------------------------------------------------------------

namespace {

details::cmd_line_text_t* find_option(const std::wstring& name)
{
    for (details::cmd_line_text_t* option = details::cmd_line_text_t::head(); option; option = option->next())
        if (option->wide_name() == name)
            return option;
    return nullptr;
}

cmd_line_result_t refuse(cmd_line_result_t result, const std::wstring& error)
{
    result.ok = false;
    result.error = error;
    return result;
}

} // namespace

cmd_line_result_t parse_command_line(const std::vector<std::wstring>& arguments)
{
    cmd_line_result_t result;
    result.usage = make_usage_text();

    // Syntax first: nothing is stored unless the whole line is well formed.
    std::map<const details::cmd_line_text_t*, std::wstring> given;
    std::vector<std::wstring> parameters;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (options_ended || argument.size() < 2 || argument[0] != L'-') {
            parameters.push_back(argument);
            continue;
        }
        if (argument == L"--") {
            options_ended = true;
            continue;
        }
        std::wstring name;
        std::wstring value;
        bool has_value = false;
        if (argument[1] == L'-') {
            name = argument.substr(2);
            if (const std::size_t eq = name.find(L'='); eq != std::wstring::npos) {
                value = name.substr(eq + 1);
                name.erase(eq);
                has_value = true;
            }
        } else {
            name = argument.substr(1);
            if (name != L"t" && name != L"h" && name != L"?")
                return refuse(result, format_t(translate(L"Unknown option '%1'.")) % argument);
        }
        if (name == L"h" || name == L"?" || name == L"help") {
            result.help_requested = true;
            return result;
        }
        if (name == L"t" || name == L"trace" || name == L"verbose") {
            if (has_value)
                return refuse(result, format_t(translate(L"Option '%1' does not take a value.")) % name);
            (name == L"verbose" ? result.verbose : result.trace) = true;
            continue;
        }
        details::cmd_line_text_t* option = find_option(name);
        if (!option)
            return refuse(result, format_t(translate(L"Unknown long option '%1'.")) % name);
        if (!has_value) {
            if (i + 1 == arguments.size())
                return refuse(result, format_t(translate(L"Option '%1' requires a value.")) % name);
            value = arguments[++i];
        }
        given[option] = value;
    }
    if (parameters.size() > 1)
        return refuse(result, format_t(translate(L"Unexpected parameter '%1'.")) % parameters[1]);
    if (!parameters.empty())
        result.input_file = parameters.front();

    // Store the values, newest option first; a value an option cannot take stops here.
    for (details::cmd_line_text_t* option = details::cmd_line_text_t::head(); option; option = option->next()) {
        const auto found = given.find(option);
        if (found == given.end())
            continue;
        try {
            option->set_from_text(option->takes_no_value() ? std::wstring() : found->second);
        } catch (const cmd_line_error_t& e) {
            return refuse(result, e.wide_message());
        }
    }

    set_trace_enabled(result.trace);
    set_debug_file(to_utf8(opt::debug_file.get()));
    result.ok = true;
    return result;
}

cmd_line_result_t parse_command_line(int argc, const char* const* argv)
{
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(from_utf8(argv[i]));
    return parse_command_line(arguments);
}
