#pragma once
// Command-line options: typed objects that register themselves in one process-wide list
// when they are constructed; the start-up parses the process arguments into them and the
// reading code reads the object's value directly.
//
// The command line holds one optional free parameter (the plant file to open), the "trace"
// switch (-t, --trace), the help switch (-h, --help), "--verbose", and the registered
// options, each written "--name=value" or "--name value". Every registered option takes a
// value; for a bool option the value is ignored and only its presence counts.
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace details {

// Base of every option. Options live from static initialisation to process exit; an
// option destroyed earlier (a test's local option) takes itself out of the list.
class cmd_line_text_t {
public:
    cmd_line_text_t(const std::wstring& name, const std::wstring& description, bool takes_no_value);
    virtual ~cmd_line_text_t();
    cmd_line_text_t(const cmd_line_text_t&) = delete;
    cmd_line_text_t& operator=(const cmd_line_text_t&) = delete;

    // Stores the text given on the command line; throws cmd_line_error_t when the text is
    // not a value of the option's type (the value is then left unchanged).
    virtual void set_from_text(const std::wstring& text) = 0;

    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }
    const std::wstring& wide_name() const { return wide_name_; }
    const std::wstring& wide_description() const { return wide_description_; }
    bool takes_no_value() const { return takes_no_value_; }
    // The option constructed before this one (the list is newest first).
    cmd_line_text_t* next() const { return next_; }

    // Head of the option list (the option constructed last), null before the first.
    static cmd_line_text_t* head();

private:
    std::string name_;
    std::string description_;
    std::wstring wide_name_;
    std::wstring wide_description_;
    bool takes_no_value_;
    cmd_line_text_t* next_;
};

} // namespace details

// A value given on the command line that the option cannot take. The message names the
// option and the value (UTF-8, from the translated text); wide_message() gives it wide.
class cmd_line_error_t : public std::runtime_error {
public:
    explicit cmd_line_error_t(const std::wstring& message);
    const std::wstring& wide_message() const { return message_; }

private:
    std::wstring message_;
};

template <class T>
class cmd_line_param_t : public ::details::cmd_line_text_t {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, unsigned int> || std::is_same_v<T, bool> ||
                      std::is_same_v<T, std::wstring>,
                  "options are int, unsigned int, bool or std::wstring");

public:
    cmd_line_param_t(const std::wstring& name, T default_value, const std::wstring& description = std::wstring())
        : ::details::cmd_line_text_t(name, description, std::is_same_v<T, bool>), value(std::move(default_value))
    {
    }

    // int and unsigned int: the whole text must be a decimal number in the type's range
    // (an optional sign, digits, nothing else); bool: sets true; text: stored as given.
    void set_from_text(const std::wstring& text) override;
    T get() const { return value; }

    T value;
};

template <> void cmd_line_param_t<int>::set_from_text(const std::wstring& text);
template <> void cmd_line_param_t<unsigned int>::set_from_text(const std::wstring& text);
template <> void cmd_line_param_t<bool>::set_from_text(const std::wstring& text);
template <> void cmd_line_param_t<std::wstring>::set_from_text(const std::wstring& text);

// ---- the registered options (in registration order) ------------------------------------
namespace opt {
extern cmd_line_param_t<int> save_glyphs;             // "save-glyphs", 65536
extern cmd_line_param_t<std::wstring> debug_file;     // "debug-file"
extern cmd_line_param_t<std::wstring> serdata;        // "serdata"
extern cmd_line_param_t<bool> com_strict;             // "com-strict"
extern cmd_line_param_t<bool> pi_bug_fix;             // "pi-bug-fix"
extern cmd_line_param_t<int> delay;                   // "delay", 3000
extern cmd_line_param_t<int> dnl_test;                // "dnl-test", 0
extern cmd_line_param_t<std::wstring> device_type;    // "device-type"
extern cmd_line_param_t<std::wstring> device_file;    // "device-file"
extern cmd_line_param_t<std::wstring> device_id;      // "device-id"
extern cmd_line_param_t<bool> text_docs;              // "text-docs"
extern cmd_line_param_t<bool> sftp_send;              // "sftp-send"
extern cmd_line_param_t<bool> std_prog;               // "std-prog"
extern cmd_line_param_t<bool> ac_merge;               // "ac-merge"
extern cmd_line_param_t<bool> fast_prog;              // "fast-prog"
extern cmd_line_param_t<bool> tolerant;               // "tolerant"
extern cmd_line_param_t<int> collect_logs;            // "collect-logs", 0
extern cmd_line_param_t<std::wstring> device_plant;   // "device-plant"
extern cmd_line_param_t<int> log_level;               // "log-level", 0
extern cmd_line_param_t<std::wstring> test_prog;      // "test-prog"
extern cmd_line_param_t<bool> no_limit_conv;          // "no-limit-conv"
extern cmd_line_param_t<bool> enable_panelsmith;      // "enable-panelsmith"
extern cmd_line_param_t<int> wait_after_ms;           // "wait-after-ms", 10
extern cmd_line_param_t<bool> debug_tarn;             // "debug-tarn"
extern cmd_line_param_t<int> send_delay;              // "send-delay", 50
extern cmd_line_param_t<int> reply_timeout;           // "reply-timeout", 120 (read by nothing)
extern cmd_line_param_t<std::wstring> emulate;        // "emulate"
extern cmd_line_param_t<unsigned int> tarn_delay;     // "tarn-delay", 5
extern cmd_line_param_t<std::wstring> test_dev;       // "test-dev"
extern cmd_line_param_t<int> fw_delay;                // "fw-delay", 0
extern cmd_line_param_t<int> fw_block_size;           // "fw-block-size", 64
extern cmd_line_param_t<bool> make_capsa;             // "make-capsa"
extern cmd_line_param_t<int> debug_level;             // "debug-level", 0
extern cmd_line_param_t<int> gresk3_delay;            // "gresk3-delay", 2500
} // namespace opt

// The value of "log-level" (0 unless given).
int get_log_level();

// True when the program was started for one of its unattended runs ("test-prog",
// "collect-logs", "device-plant"): no one is there to answer a question, so every question
// gets its safe answer and the run says why it ended.
bool is_unattended_run();

// ---- the command-line description ---------------------------------------------------------

enum cmd_line_kind_e { cmd_line_end_e, cmd_line_parameter_e, cmd_line_switch_e, cmd_line_option_e };
enum cmd_line_value_e { cmd_line_val_none_e, cmd_line_val_text_e };
enum cmd_line_flags_e { cmd_line_flag_none_e = 0, cmd_line_flag_optional_e = 1 };

// One entry of the description table, shaped like the toolkit's (kind, short name, long
// name, description, value type, flags).
struct cmd_line_entry_t {
    cmd_line_kind_e kind = cmd_line_end_e;
    std::string short_name;
    std::string long_name;
    std::string description;
    cmd_line_value_e value_type = cmd_line_val_none_e;
    int flags = cmd_line_flag_none_e;
};

constexpr std::size_t cmd_line_table_size = 40;
using cmd_line_table_t = std::array<cmd_line_entry_t, cmd_line_table_size>;

// Entry 0 the optional input file, entry 1 the "trace" switch, then every registered
// option newest first, then the end mark. More than 37 options fail the assertion
// "cmd_line_index + 1 < cmd_line_table_size".
cmd_line_table_t build_cmd_line_table();

// ---- parsing -------------------------------------------------------------------------------

struct cmd_line_result_t {
    // True when the start may go on.
    bool ok = false;
    // -h / --help was given (ok is false; the usage text is to be shown).
    bool help_requested = false;
    // Why the command line was refused (empty when ok or on a help request).
    std::wstring error;
    // The usage text: every entry of the description with its help text.
    std::wstring usage;
    // The free parameter (empty when none).
    std::wstring input_file;
    bool trace = false;
    bool verbose = false;

    // The process exit code of a start refused here.
    static constexpr int refused_exit_code = -1;
};

// Parses the arguments (without the program name) and stores every given option into its
// object, newest option first. A syntax error (unknown option, missing value, a second
// free parameter) stores nothing; a value an option cannot take stops the walk there.
// On success the "trace" switch and the "debug-file" option are handed to the debug trace.
cmd_line_result_t parse_command_line(const std::vector<std::wstring>& arguments);
// The same over main()'s arguments (UTF-8), skipping argv[0].
cmd_line_result_t parse_command_line(int argc, const char* const* argv);

// The usage text of the current option list.
std::wstring make_usage_text(const std::wstring& program_name = L"lumozefra");
