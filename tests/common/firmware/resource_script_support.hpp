#pragma once
// Resource-script tests: in-memory packages, a parser that records every operation it is
// asked for, and a sender that records what it would write.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "firmware/resource_parser.hpp"
#include "firmware/scheme_machine.hpp"
#include "shell/file_system.hpp"

namespace firmware_test {

using files_t = std::vector<std::pair<std::wstring, std::string>>;

inline std::unique_ptr<vfs::file_system_t> package(const files_t& files) {
    return std::make_unique<vfs::file_system_imp_t>(vfs::archive_entries_t(files.begin(), files.end()));
}

inline std::string hex(const std::string& bytes) {
    std::string out;
    char buffer[4];
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", c);
        out += buffer;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

// Records "operation args @base" for every operation; message and send return `reply`.
class recording_parser_t : public resources::parser_t {
public:
    explicit recording_parser_t(const files_t& files) : parser_t(package(files)) {}

    std::vector<std::string> calls;
    int reply = 7;

    void cmd_file(const std::wstring& name, int offset) override {
        if (frame_count() > 0)
            note("file " + to_utf8(name) + " " + std::to_string(offset));
        parser_t::cmd_file(name, offset);
    }
    void cmd_font(const std::wstring& name, int first, int end, int height, int width, int bits, int bold,
                  int italic) override {
        note("font " + to_utf8(name) + " " + join({first, end, height, width, bits, bold, italic}));
    }
    void cmd_bitmap(const std::wstring& file, int code, int bits) override {
        note("bitmap " + to_utf8(file) + " " + join({code, bits}));
    }
    void cmd_text(const std::wstring& text, int address) override {
        note("text " + to_utf8(text) + " " + std::to_string(address));
    }
    void cmd_sound(const std::wstring& file, int offset, int volume) override {
        note("sound " + to_utf8(file) + " " + join({offset, volume}));
    }
    int cmd_message(const std::wstring& text, int flag) override {
        note("message " + to_utf8(text) + " " + std::to_string(flag));
        return reply;
    }
    void cmd_erase(int start, int end) override { note("erase " + join({start, end})); }
    void cmd_flash(const std::wstring& file, int address, int block) override {
        note("flash " + to_utf8(file) + " " + join({address, block}));
    }
    void cmd_flush(const std::wstring& file, int address, int block) override {
        note("flush " + to_utf8(file) + " " + join({address, block}));
    }
    void cmd_read(int start, int size) override { note("read " + join({start, size})); }
    void cmd_save(const std::wstring& file) override { note("save " + to_utf8(file)); }
    void cmd_update(const std::wstring& file, int offset, int block) override {
        note("update " + to_utf8(file) + " " + join({offset, block}));
    }
    void cmd_command(int code, const std::string& data) override {
        note("command " + std::to_string(code) + " [" + hex(data) + "]");
    }
    int cmd_send(const std::wstring& message) override {
        note("send " + to_utf8(message));
        return reply;
    }
    void cmd_cmos(const std::wstring& file, int address) override {
        note("cmos " + to_utf8(file) + " " + std::to_string(address));
    }

private:
    void note(const std::string& call) { calls.push_back(call + " @" + std::to_string(current_offset())); }
    static std::string join(std::initializer_list<int> values) {
        std::string out;
        for (int v : values)
            out += (out.empty() ? "" : " ") + std::to_string(v);
        return out;
    }
};

// Records write_data and write_commands as "write ADDRESS+BASE: HEX".
class recording_sender_t : public resources::parser_sender_t {
public:
    explicit recording_sender_t(const files_t& files) : parser_sender_t(package(files)) {}

    std::vector<std::string> calls;

    void write_data(int address, const char* data, int length) override {
        calls.push_back("data " + std::to_string(address) + "+" + std::to_string(current_offset()) + ": " +
                         hex(std::string(data, std::size_t(length))));
    }
    void write_commands(const std::string& data, int address, int code, int chunk) override {
        calls.push_back("commands " + std::to_string(address) + " " + std::to_string(code) + " " +
                         std::to_string(chunk) + ": " + hex(data));
    }
};

// Runs "script.txt" (or `top`) and gives the calls (or writes) joined by "; ", then " | " and the error.
template <class Parser> std::string run_script(Parser& parser, const std::wstring& top = L"script.txt") {
    std::string error;
    try {
        parser.cmd_file(top, 0);
    } catch (const std::exception& e) {
        error = e.what();
    }
    std::string out;
    for (const auto& call : parser.calls)
        out += (out.empty() ? "" : "; ") + call;
    if (!error.empty())
        out += " | " + error;
    return out;
}

// Shortens the budget (and the host's margin for silence) for a test and puts the limits
// back afterwards.
class limits_guard_t {
public:
    explicit limits_guard_t(std::chrono::milliseconds budget,
                            std::chrono::milliseconds silence_margin = resources::scheme_limits_t{}.silence_margin)
    {
        auto limits = resources::get_scheme_limits();
        limits.budget = budget;
        limits.silence_margin = silence_margin;
        saved_ = resources::set_scheme_limits(limits);
    }
    limits_guard_t(const limits_guard_t&) = delete;
    limits_guard_t& operator=(const limits_guard_t&) = delete;
    ~limits_guard_t() { resources::set_scheme_limits(saved_); }
    // What each dialog of a command costs while the guard lives.
    void set_dialog_cost(std::chrono::milliseconds cost)
    {
        auto limits = resources::get_scheme_limits();
        limits.dialog_cost = cost;
        resources::set_scheme_limits(limits);
    }

private:
    resources::scheme_limits_t saved_;
};

// A shell script in the script host's place while it lives: a stand-in that misbehaves, or the
// real host started with test options. Its folder (@DIR@ in the script) is writable by every
// user (a host started by root runs as another), and holds what the script and the test leave
// there.
class host_stand_in_t {
public:
    explicit host_stand_in_t(std::string body)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lz_host_XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no folder for a stand-in host");
        dir_ = pattern;
        ::chmod(dir_.c_str(), 0777);
        for (auto at = body.find("@DIR@"); at != std::string::npos; at = body.find("@DIR@", at))
            body.replace(at, 5, dir_.string());
        const auto script = dir_ / "host.sh";
        std::ofstream(script) << "#!/bin/sh\n"
                              << body << "\n";
        ::chmod(script.c_str(), 0755);
        previous_ = resources::set_script_host_path(script.string());
    }
    host_stand_in_t(const host_stand_in_t&) = delete;
    host_stand_in_t& operator=(const host_stand_in_t&) = delete;
    ~host_stand_in_t()
    {
        resources::set_script_host_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::string previous_;
};

// The real host started with `options` ("--test-without-filter", "--test-binding NAME").
inline std::string real_host_with(const std::string& options)
{
    return "exec '" + resources::script_host_path() + "' " + options;
}

} // namespace firmware_test
