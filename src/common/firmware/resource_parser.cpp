#include "firmware/resource_parser.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "devtypes/prog_value.hpp"
#include "firmware/font_hinter.hpp"
#include "firmware/glyph_font.hpp"
#include "firmware/register_compiler.hpp"
#include "firmware/resource_formats.hpp"
#include "firmware/scheme_machine.hpp"
#include "shell/dialog_general.hpp"

namespace resources {
namespace {

// Reads a command's arguments from the front. A value of the wrong kind stays at the head.
class arguments_t {
public:
    explicit arguments_t(const scheme_args_t& args) : args_(args) {}

    std::optional<std::int32_t> integer() {
        if (next_ < args_.size() && args_[next_].kind == scheme_value_t::kind_e::integer_e)
            return args_[next_++].integer;
        return std::nullopt;
    }
    // The bytes of a string argument, unchanged.
    std::optional<std::string> bytes() {
        if (next_ < args_.size() && args_[next_].kind == scheme_value_t::kind_e::string_e)
            return args_[next_++].bytes;
        return std::nullopt;
    }
    // A text argument (UTF-8).
    std::optional<std::wstring> text() {
        if (auto value = bytes())
            return from_utf8(*value);
        return std::nullopt;
    }

private:
    const scheme_args_t& args_;
    std::size_t next_ = 0;
};

using result_t = std::optional<std::int32_t>;
constexpr result_t empty_list = std::nullopt;

// The commands whose arguments begin with an integer and a text; `call` reads the rest.
// (The messages of the skipped commands, such as "Missing bitmap code" or "Missing cmos
// file", reach no one.)
template <class F> result_t integer_and_text(const scheme_args_t& a, F call) {
    arguments_t args(a);
    const auto number = args.integer();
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

// The sixteen commands, in their binding order.
void bind_commands(scheme_machine_t& machine, parser_t& p) {
    machine.bind("text", [&p](const scheme_args_t& a) {
        return integer_and_text(a, [&p](int address, const std::wstring& text, arguments_t&) {
            p.cmd_text(text, address);
        });
    });
    machine.bind("font", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a);
        const auto name = args.text();
        if (!name)
            return empty_list; // "Missing font name"
        const auto first = args.integer();
        if (!first)
            return empty_list; // "Range start missing on font command"
        const auto end = args.integer();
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
        return integer_and_text(a, [&p](int code, const std::wstring& file, arguments_t&) {
            p.cmd_bitmap(file, code, 1);
        });
    });
    machine.bind("file", [&p](const scheme_args_t& a) {
        return integer_and_text(a, [&p](int offset, const std::wstring& name, arguments_t&) {
            p.cmd_file(name, offset);
        });
    });
    machine.bind("message", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a);
        const auto text = args.text();
        if (!text)
            return empty_list; // "Missing message text"
        const int flag = args.integer().value_or(0);
        const script_dialog_t dialog;
        return p.cmd_message(*text, flag);
    });
    machine.bind("sound", [&p](const scheme_args_t& a) {
        return integer_and_text(a, [&p](int offset, const std::wstring& file, arguments_t& rest) {
            p.cmd_sound(file, offset, rest.integer().value_or(100));
        });
    });
    machine.bind("erase", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a);
        const auto start = args.integer();
        if (!start)
            return empty_list; // "Missing erase start"
        const auto end = args.integer();
        if (!end)
            return empty_list; // "Missing erase end"
        p.cmd_erase(*start, *end);
        return empty_list;
    });
    for (const bool flush : {false, true}) {
        machine.bind(flush ? "flush" : "flash", [&p, flush](const scheme_args_t& a) {
            return integer_and_text(a, [&p, flush](int address, const std::wstring& file, arguments_t& rest) {
                const int block = rest.integer().value_or(64);
                if (flush)
                    p.cmd_flush(file, address, block);
                else
                    p.cmd_flash(file, address, block);
            });
        });
    }
    machine.bind("read", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a);
        const auto start = args.integer();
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
        arguments_t args(a);
        const auto file = args.text();
        if (!file)
            return empty_list; // "Missing save file"
        p.cmd_save(*file);
        return empty_list;
    });
    machine.bind("update", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a);
        const auto file = args.text();
        if (!file)
            return empty_list; // "Missing firmware update file"
        const auto offset = args.integer();
        if (!offset)
            return empty_list; // "Missing firmware offset start"
        p.cmd_update(*file, *offset, args.integer().value_or(64));
        return empty_list;
    });
    machine.bind("command", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a);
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
        arguments_t args(a);
        const auto message = args.text();
        if (!message)
            return empty_list; // "Missing send message"
        const script_dialog_t dialog;
        return p.cmd_send(*message);
    });
    machine.bind("cmos", [&p](const scheme_args_t& a) {
        return integer_and_text(a, [&p](int address, const std::wstring& file, arguments_t&) {
            p.cmd_cmos(file, address);
        });
    });
    machine.bind("wait", [&p](const scheme_args_t& a) -> result_t {
        arguments_t args(a);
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
            wait_in_dialog(message, seconds);
        return empty_list;
    });
}

} // namespace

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
    try {
        eval_text(text);
    } catch (const script_limit_error_t& error) {
        if (error.located())
            throw;
        throw script_limit_error_t(std::string(error.what()) + " in file " + to_utf8(vfs::get_file_name(name)), true);
    } catch (const scheme_error_t& error) {
        throw std::runtime_error(std::string(error.what()) + " at line " +
                                 std::to_string(scheme_error_line(text, error.position())) + " in file " +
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
