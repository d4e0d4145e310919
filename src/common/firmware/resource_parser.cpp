#include "firmware/resource_parser.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "devtypes/prog_value.hpp"
#include "firmware/font_hinter.hpp"
#include "firmware/glyph_font.hpp"
#include "firmware/register_compiler.hpp"
#include "firmware/resource_formats.hpp"
#include "firmware/scheme_machine.hpp"
#include "shell/dialog_general.hpp"
#include "shell/options.hpp"

namespace resources {
namespace {

// The offset of the first byte that is not part of a UTF-8 character; npos when there is none.
std::size_t utf8_fault(const std::string& text)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    for (const unsigned char* p = begin; p != end;) {
        const unsigned char* at = p;
        if (utf8_decode_unit(p, end) < 0)
            return static_cast<std::size_t>(at - begin);
    }
    return std::string::npos;
}

// The line of a byte offset of the text: 1 + the line feeds before it.
int line_at(const std::string& text, std::size_t offset)
{
    const auto end = text.begin() + std::ptrdiff_t(std::min(offset, text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

// Reads a command's arguments from the front. A value of the wrong kind stays at the head; a
// number where an integer field is read must fit the field, else the run ends naming it.
class arguments_t {
public:
    arguments_t(const scheme_args_t& args, const char* command) : args_(args), command_(command) {}

    // An integer field from `low` to `high`; nullopt when there is no argument left or the
    // head is a string (arguments in the wrong order skip their command). Any other value (a
    // boolean, a character, a symbol, a list) ends the run like a number that is no integer.
    std::optional<std::int64_t> number(std::int64_t low, std::int64_t high)
    {
        if (next_ >= args_.size())
            return std::nullopt;
        const scheme_value_t& value = args_[next_];
        if (value.kind == scheme_value_t::kind_e::number_e)
            refuse_number(value.bytes, low, high);
        if (value.kind == scheme_value_t::kind_e::other_e)
            refuse_value(value.bytes);
        if (value.kind != scheme_value_t::kind_e::integer_e)
            return std::nullopt;
        if (value.integer < low || value.integer > high)
            refuse_number(std::to_string(value.integer), low, high);
        ++next_;
        return value.integer;
    }
    // A signed 32-bit field (sizes, flags, block lengths, seconds).
    std::optional<std::int32_t> integer() {
        const auto value = number(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        return value ? std::optional<std::int32_t>(static_cast<std::int32_t>(*value)) : std::nullopt;
    }
    // A device address (an unsigned 32-bit field), in the int the commands take (same bits).
    std::optional<std::int32_t> address() { return word(0); }
    // A 32-bit offset, which may be written signed or unsigned.
    std::optional<std::int32_t> offset() { return word(std::numeric_limits<std::int32_t>::min()); }
    // The bytes of a string argument, unchanged.
    std::optional<std::string> bytes() {
        if (next_ < args_.size() && args_[next_].kind == scheme_value_t::kind_e::string_e)
            return args_[next_++].bytes;
        return std::nullopt;
    }
    // A text argument, which must be UTF-8.
    std::optional<std::wstring> text() {
        const auto value = bytes();
        if (!value)
            return std::nullopt;
        if (utf8_fault(*value) != std::string::npos)
            throw scheme_argument_error_t(
                to_utf8(format_t(translate(L"%1: a text argument is not valid UTF-8")) % from_utf8(command_)));
        return from_utf8(*value);
    }

private:
    std::optional<std::int32_t> word(std::int64_t low)
    {
        const auto value = number(low, std::numeric_limits<std::uint32_t>::max());
        return value ? std::optional<std::int32_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(*value)))
                     : std::nullopt;
    }
    // The printed form the host sent (a value's start), as a message can show it.
    [[noreturn]] void refuse_value(const std::string& printed) const
    {
        constexpr std::size_t longest = 40;
        std::wstring shown = from_utf8(printed.substr(0, longest));
        for (wchar_t& c : shown)
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
                c = L'?';
        if (shown.empty())
            shown = translate(L"a value");
        else if (printed.size() > longest)
            shown += L"...";
        throw scheme_argument_error_t(
            to_utf8(format_t(translate(L"%1: %2 is not an exact integer")) % from_utf8(command_) % shown));
    }
    [[noreturn]] void refuse_number(const std::string& shown, std::int64_t low, std::int64_t high) const
    {
        // A printed integer (a sign and digits, perhaps cut after "...") is too large; anything
        // else is no integer.
        const std::string printed = shown.size() > 3 && shown.compare(shown.size() - 3, 3, "...") == 0
                                        ? shown.substr(0, shown.size() - 3)
                                        : shown;
        const std::size_t digits = printed.find_first_not_of("-+");
        const bool whole =
            digits != std::string::npos && printed.find_first_not_of("0123456789", digits) == std::string::npos;
        const std::wstring text =
            whole ? format_t(translate(L"%1: the number %2 does not fit its field (%3 to %4)")) % from_utf8(command_) %
                        from_utf8(shown) % static_cast<long long>(low) % static_cast<long long>(high)
                  : format_t(translate(L"%1: %2 is not an exact integer")) % from_utf8(command_) % from_utf8(shown);
        throw scheme_argument_error_t(to_utf8(text));
    }

    const scheme_args_t& args_;
    const char* command_;
    std::size_t next_ = 0;
};

using result_t = std::optional<std::int32_t>;
constexpr result_t empty_list = std::nullopt;

// The commands whose arguments begin with a 32-bit number (read by `first`) and a text; `call`
// reads the rest. (The messages of the skipped commands, such as "Missing bitmap code" or
// "Missing cmos file", reach no one.)
template <class F>
result_t integer_and_text(const scheme_args_t& a, const char* command,
                          std::optional<std::int32_t> (arguments_t::*first)(), F call)
{
    arguments_t args(a, command);
    const auto number = (args.*first)();
    if (!number)
        return empty_list;
    const auto text = args.text();
    if (!text)
        return empty_list;
    call(*number, *text, args);
    return empty_list;
}

// "wait": a progress dialog showing the message while its worker sleeps. Its close box
// cancels the wait and with it the run ("Operation canceled").
void wait_in_dialog(const std::wstring& message, int seconds) {
    gui::dialog_progress_t dialog(message, 1);
    dialog.run([seconds] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(seconds, 0));
        while (std::chrono::steady_clock::now() < until) {
            gui::report_progress(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    if (const auto error = dialog.job_error())
        std::rethrow_exception(error);
    if (!dialog.job_ended())
        doc::throw_document_exception(translate(L"Operation canceled"));
}

// What a command shows (a message, the send dialog, a wait): on the GUI thread. A script run
// behind a progress dialog (its worker) hands it to that dialog's GUI thread and waits; a
// dialog that was cancelled or has gone first ends the run ("Operation canceled").
template <class F>
auto on_gui_thread(F show) -> decltype(show())
{
    using result_t_ = decltype(show());
    if constexpr (std::is_void_v<result_t_>) {
        if (!gui::run_on_progress_gui(show))
            doc::throw_document_exception(translate(L"Operation canceled"));
    } else {
        result_t_ result{};
        if (!gui::run_on_progress_gui([&] { result = show(); }))
            doc::throw_document_exception(translate(L"Operation canceled"));
        return result;
    }
}

// The sixteen commands, in their binding order.
void bind_commands(scheme_machine_t& machine, parser_t& p) {
    machine.bind("text", [&p](const scheme_args_t& a) {
        return integer_and_text(a, "text", &arguments_t::address, [&p](int address, const std::wstring& text, arguments_t&) {
            p.cmd_text(text, address);
        });
    });
    machine.bind("font", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a, "font");
        const auto name = args.text();
        if (!name)
            return empty_list; // "Missing font name"
        const auto first = args.address();
        if (!first)
            return empty_list; // "Range start missing on font command"
        const auto end = args.address();
        if (!end)
            return empty_list; // "Range end missing on font command"
        int height = 20;
        int width = 6;
        if (const auto h = args.integer()) {
            height = *h;
            if (const auto w = args.integer())
                width = *w;
        }
        p.cmd_font(*name, *first, *end, height, width, 1, 0, 0);
        return empty_list;
    });
    machine.bind("bitmap", [&p](const scheme_args_t& a) {
        return integer_and_text(a, "bitmap", &arguments_t::address,
                                [&p](int code, const std::wstring& file, arguments_t&) {
                                    p.cmd_bitmap(file, code, 1);
                                });
    });
    machine.bind("file", [&p](const scheme_args_t& a) {
        return integer_and_text(a, "file", &arguments_t::offset,
                                [&p](int offset, const std::wstring& name, arguments_t&) {
                                    p.cmd_file(name, offset);
                                });
    });
    machine.bind("message", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a, "message");
        const auto text = args.text();
        if (!text)
            return empty_list; // "Missing message text"
        const int flag = args.integer().value_or(0);
        const script_dialog_t dialog;
        if (!p.interactive())
            return p.cmd_message(*text, flag);
        return on_gui_thread([&] { return p.cmd_message(*text, flag); });
    });
    machine.bind("sound", [&p](const scheme_args_t& a) {
        return integer_and_text(a, "sound", &arguments_t::address,
                                [&p](int offset, const std::wstring& file, arguments_t& rest) {
                                    p.cmd_sound(file, offset, rest.integer().value_or(100));
                                });
    });
    machine.bind("erase", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a, "erase");
        const auto start = args.address();
        if (!start)
            return empty_list; // "Missing erase start"
        const auto end = args.address();
        if (!end)
            return empty_list; // "Missing erase end"
        p.cmd_erase(*start, *end);
        return empty_list;
    });
    for (const bool flush : {false, true}) {
        machine.bind(flush ? "flush" : "flash", [&p, flush](const scheme_args_t& a) {
            return integer_and_text(a, flush ? "flush" : "flash", &arguments_t::address,
                                    [&p, flush](int address, const std::wstring& file, arguments_t& rest) {
                                        const int block = rest.integer().value_or(64);
                                        if (flush)
                                            p.cmd_flush(file, address, block);
                                        else
                                            p.cmd_flash(file, address, block);
                                    });
        });
    }
    machine.bind("read", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a, "read");
        const auto start = args.address();
        if (!start)
            return empty_list; // "Missing read start"
        const auto size = args.integer();
        if (!size)
            return empty_list; // "Missing read size"
        if (static_cast<std::uint32_t>(*size) > max_read_size)
            return empty_list; // "Too large read command"
        p.cmd_read(*start, *size);
        return empty_list;
    });
    machine.bind("save", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a, "save");
        const auto file = args.text();
        if (!file)
            return empty_list; // "Missing save file"
        p.cmd_save(*file);
        return empty_list;
    });
    machine.bind("update", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a, "update");
        const auto file = args.text();
        if (!file)
            return empty_list; // "Missing firmware update file"
        const auto offset = args.address();
        if (!offset)
            return empty_list; // "Missing firmware offset start"
        p.cmd_update(*file, *offset, args.integer().value_or(64));
        return empty_list;
    });
    machine.bind("command", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a, "command");
        const auto code = args.integer();
        if (!code)
            return empty_list; // "Missing command code"
        const auto data = args.bytes();
        if (!data)
            return empty_list; // "Missing command data"
        p.cmd_command(*code, *data);
        return empty_list;
    });
    machine.bind("send", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a, "send");
        const auto message = args.text();
        if (!message)
            return empty_list; // "Missing send message"
        const script_dialog_t dialog;
        if (!p.interactive())
            return p.cmd_send(*message);
        return on_gui_thread([&] { return p.cmd_send(*message); });
    });
    machine.bind("cmos", [&p](const scheme_args_t& a) {
        return integer_and_text(a, "cmos", &arguments_t::address,
                                [&p](int address, const std::wstring& file, arguments_t&) {
                                    p.cmd_cmos(file, address);
                                });
    });
    machine.bind("wait", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a, "wait");
        std::wstring message = L"Please wait...";
        int seconds = 1;
        if (const auto m = args.text()) {
            message = *m;
            seconds = args.integer().value_or(1);
        }
        // A script's waits are bounded: each, and all of a run together.
        seconds = std::clamp(seconds, 0, max_wait_seconds);
        if (!p.take_wait_seconds(seconds))
            doc::throw_document_exception(translate(L"The script waits too long in file ") +
                                          vfs::get_file_name(p.current_file_name()));
        const script_dialog_t dialog;
        if (p.interactive())
            on_gui_thread([&] { wait_in_dialog(message, seconds); });
        return empty_list;
    });
}

} // namespace

int show_script_message(const std::wstring& text, int question)
{
    if (is_unattended_run()) {
        const std::string line = "Script message" + std::string(question ? " (answered Cancel, nobody to ask)" : "") +
                                 ": " + to_utf8(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        return question ? 0 : 1;
    }
    msg_box_t box(question ? mb_ok_e | mb_cancel_e : mb_ok_e);
    box << text;
    return box.show() == mb_result_ok_e ? 1 : 0;
}

int scheme_error_line(const std::string& text, std::size_t position) {
    if (position < 1 || position > 4095 || position > text.size())
        return -1;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + std::ptrdiff_t(position), '\n'));
}

parser_t::parser_t(std::unique_ptr<vfs::file_system_t> file_system) : file_system_(std::move(file_system)) {}

parser_t::~parser_t() = default;

void parser_t::cmd_file(const std::wstring& name, int offset) {
    // Each level runs on its own interpreter thread and time in commands is not budgeted, so
    // a script that runs itself would otherwise go on until the program's stack ran out.
    if (frames_.size() >= max_script_depth)
        doc::throw_document_exception(translate(L"Too many nested script files"));
    push_frame(name, offset);
    std::string text = read_file(current_file_name());
    if (text.size() > 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    if (const std::size_t fault = utf8_fault(text); fault != std::string::npos)
        throw std::runtime_error(
            to_utf8(translate(L"The script is not valid UTF-8")) + " at line " +
            std::to_string(line_at(text, fault)) + " in file " +
            to_utf8(vfs::get_file_name(name)));
    try {
        eval_text(text);
    } catch (const script_limit_error_t& error) {
        if (error.located())
            throw;
        throw script_limit_error_t(std::string(error.what()) + " in file " + to_utf8(vfs::get_file_name(name)), true);
    } catch (const scheme_error_t& error) {
        // A refused argument is named at its form's line wherever the form lies.
        const int line = error.refused_argument() ? line_at(text, error.position())
                                                  : scheme_error_line(text, error.position());
        throw std::runtime_error(std::string(error.what()) + " at line " + std::to_string(line) + " in file " +
                                 to_utf8(vfs::get_file_name(name)));
    }
    pop_frame();
}

void parser_t::eval_text(const std::string& text) {
    scheme_machine_t machine;
    bind_commands(machine, *this);
    machine.run(text);
}

bool parser_t::take_wait_seconds(int seconds) {
    if (seconds < 0 || waited_seconds_ > max_run_wait_seconds - seconds)
        return false;
    waited_seconds_ += seconds;
    return true;
}

void parser_t::cmd_font(const std::wstring&, int, int, int, int, int, int, int) {}
void parser_t::cmd_bitmap(const std::wstring&, int, int) {}
void parser_t::cmd_text(const std::wstring&, int) {}
void parser_t::cmd_sound(const std::wstring&, int, int) {}
int parser_t::cmd_message(const std::wstring&, int) {
    return 0;
}
void parser_t::cmd_erase(int, int) {}
void parser_t::cmd_flash(const std::wstring&, int, int) {}
void parser_t::cmd_flush(const std::wstring&, int, int) {}
void parser_t::cmd_read(int, int) {}
void parser_t::cmd_save(const std::wstring&) {}
void parser_t::cmd_update(const std::wstring&, int, int) {}
void parser_t::cmd_command(int, const std::string&) {}
int parser_t::cmd_send(const std::wstring&) {
    return 0;
}
void parser_t::cmd_cmos(const std::wstring&, int) {}

void parser_t::push_frame(const std::wstring& name, int offset) {
    frame_t frame{name, offset};
    if (!frames_.empty()) {
        const frame_t& top = frames_.back();
        // Offsets accumulate through every level (wrapping like the device's 32-bit addresses).
        frame.base_offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset) +
                                                      static_cast<std::uint32_t>(top.base_offset));
        if (name.find(L':') == std::wstring::npos) {
            const std::wstring folder = vfs::get_folder(top.file_name);
            if (!folder.empty())
                frame.file_name = folder + L"/" + name;
        }
    }
    frames_.push_back(std::move(frame));
}

void parser_t::pop_frame() {
    if (!frames_.empty())
        frames_.pop_back();
}

int parser_t::current_offset() const {
    return frames_.empty() ? 0 : frames_.back().base_offset;
}

std::wstring parser_t::current_file_name() const {
    return frames_.empty() ? std::wstring() : frames_.back().file_name;
}

std::string parser_t::read_file(const std::wstring& name) {
    // A package's files are small; a larger one is refused like a missing one. A folder's file
    // is measured before it is read.
    const auto refuse = [&name] {
        vfs::raise_document_error(std::wstring(translate(L"Cannot open file ")) + vfs::get_file_name(name));
    };
    if (const auto* folder = dynamic_cast<const vfs::file_system_std_t*>(file_system_.get())) {
        std::wstring relative = name;
        std::replace(relative.begin(), relative.end(), L'\\', L'/');
        std::error_code error;
        const auto path = std::filesystem::path(to_utf8(folder->root().empty() ? relative : folder->root() + L"/" + relative));
        const auto size = std::filesystem::file_size(path, error);
        if (!error && size > max_package_file_size)
            refuse();
    }
    std::string content = file_system_->read_file(name);
    if (content.size() > max_package_file_size)
        refuse();
    return content;
}

// ---- the sender -------------------------------------------------------------------------------


void parser_sender_t::cmd_font(const std::wstring& name, int first, int end, int height, int width, int bits,
                               int bold, int italic) {
    const glyph_writer_t write = [this](std::uint32_t address, const std::uint8_t* data, std::size_t length) {
        write_data(static_cast<int>(address), reinterpret_cast<const char*>(data), static_cast<int>(length));
    };
    render_font(write, font_hinter_t::instance(), name, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end),
                height, width, bits, bold != 0, italic != 0);
}

void parser_sender_t::cmd_bitmap(const std::wstring& file, int code, int bits) {
    // The name is relative to the package root, not to the running script's folder.
    const std::string image = make_device_bitmap(read_file(file), file, bits);
    write_data(code, image.data(), static_cast<int>(image.size()));
}

void parser_sender_t::cmd_text(const std::wstring& text, int address) {
    std::string bytes = to_utf8(text);
    bytes.push_back('\0');
    write_data(address, bytes.data(), static_cast<int>(bytes.size()));
}

void parser_sender_t::cmd_sound(const std::wstring& file, int offset, int volume) {
    push_frame(file, 0);
    std::istringstream stream(read_file(current_file_name()));
    wav_reader_t reader;
    reader.read_header(stream, vfs::get_file_name(file));
    reader.read_samples(stream, volume);
    write_data(offset, reinterpret_cast<const char*>(reader.samples().data()), reader.sample_count());
    pop_frame();
}

void parser_sender_t::cmd_cmos(const std::wstring& file, int address) {
    push_frame(file, 0);
    const std::vector<std::uint8_t> image = vm::compile_register_file(file_system(), current_file_name());
    write_commands(std::string(image.begin(), image.end()), address, net::memory_item::write_id, 64);
    pop_frame();
}

void parser_sender_t::write_commands(const std::string&, int, int, int) {}

} // namespace resources
