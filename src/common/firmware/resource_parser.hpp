#pragma once
// Resource scripts: the parser that runs a package's "script.txt" and its include frames,
// and the sender that turns the resource commands into device data.
//
// A caller opens the package as a file system, builds a parser subclass on it (the parser
// owns it), calls cmd_file(L"script.txt", 0) and shows what() of whatever that throws.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/file_system.hpp"

namespace resources {

class parser_t {
public:
    explicit parser_t(std::unique_ptr<vfs::file_system_t> file_system);
    virtual ~parser_t();
    parser_t(const parser_t&) = delete;
    parser_t& operator=(const parser_t&) = delete;

    // Runs a script file with a base offset relative to the running file's. A Scheme error
    // becomes "Scheme error at line N in file F" (std::runtime_error, UTF-8); a file that is
    // not UTF-8 is refused before it runs ("The script is not valid UTF-8 at line N in file F");
    // a command's number that is no exact integer or does not fit its field (addresses 0 to
    // 2^32-1, offsets -2^31 to 2^32-1, other numbers 32-bit signed), or a text that is not
    // UTF-8, ends the run with "<command>: <cause> at line N in file F"; any other error passes
    // unchanged. After an error the frames of the failed levels stay.
    virtual void cmd_file(const std::wstring& name, int offset);
    // Evaluates one script text in its own sandbox with the sixteen commands bound to this
    // parser. Never overridden.
    void eval_text(const std::string& text);

    // The operations of the script commands; this class does nothing in them.
    virtual void cmd_font(const std::wstring& name, int first, int end, int height, int width, int bits, int bold,
                          int italic);
    virtual void cmd_bitmap(const std::wstring& file, int code, int bits);
    virtual void cmd_text(const std::wstring& text, int address);
    virtual void cmd_sound(const std::wstring& file, int offset, int volume);
    virtual int cmd_message(const std::wstring& text, int flag);
    virtual void cmd_erase(int start, int end);
    virtual void cmd_flash(const std::wstring& file, int address, int block);
    virtual void cmd_flush(const std::wstring& file, int address, int block);
    virtual void cmd_read(int start, int size);
    virtual void cmd_save(const std::wstring& file);
    virtual void cmd_update(const std::wstring& file, int offset, int block);
    virtual void cmd_command(int code, const std::string& data);
    virtual int cmd_send(const std::wstring& message);
    virtual void cmd_cmos(const std::wstring& file, int address);

    // Include frames: the name is resolved against the running file's folder (unless it holds
    // ':' or the stack is empty) and the offset added to the running file's base.
    void push_frame(const std::wstring& name, int offset);
    void pop_frame();
    int current_offset() const;
    std::wstring current_file_name() const;
    std::size_t frame_count() const { return frames_.size(); }
    // The file system's read of the name, unchanged; a file above max_package_file_size is
    // refused with the file system's "Cannot open file " + name.
    std::string read_file(const std::wstring& name);
    vfs::file_system_t& file_system() { return *file_system_; }
    // Counts a wait of the run against max_run_wait_seconds; false (nothing counted) when it
    // would go past it.
    bool take_wait_seconds(int seconds);
    // An interactive parser (the default) shows the dialogs of "wait"; one that is not (a
    // script read off the GUI thread, such as a package listing) only counts them against
    // the run's budget.
    bool interactive() const { return interactive_; }
    void set_interactive(bool interactive) { interactive_ = interactive; }

private:
    struct frame_t {
        std::wstring file_name;
        std::int32_t base_offset;
    };
    std::vector<frame_t> frames_;
    std::unique_ptr<vfs::file_system_t> file_system_;
    // Seconds the run's "wait" commands have taken.
    int waited_seconds_ = 0;
    bool interactive_ = true;
};

// The box of a script's "message": the text with OK, or OK and Cancel when `question` is not
// 0; 1 for OK, 0 otherwise (Cancel, a closed box), and the script goes on with the answer. A
// loop of questions is bounded by the run's budget (each box costs script_dialog_t's share).
// An unattended run asks no one: the text goes to the error output, a question is answered 0
// (the safe answer) and a plain message 1.
int show_script_message(const std::wstring& text, int question);

// The most script files running inside each other (deeper file commands fail).
constexpr std::size_t max_script_depth = 32;
// The largest file a script reads from its package.
constexpr std::size_t max_package_file_size = std::size_t(16) << 20;
// The longest "wait" of a script and the most seconds all waits of one run may take.
constexpr int max_wait_seconds = 60;
constexpr int max_run_wait_seconds = 600;
// The largest read command that reaches cmd_read.
constexpr std::uint32_t max_read_size = 0x400000;
// The line a Scheme error is reported at, from its byte position in the text: 1 + the line
// feeds before it when it lies 1 to 4,095 bytes into the text, else -1.
int scheme_error_line(const std::string& text, std::size_t position);

// The sender: texts, bitmaps, sounds and register scripts become device data handed to
// write_data / write_commands (addresses as the script wrote them; implementations add
// current_offset()).
class parser_sender_t : public parser_t {
public:
    using parser_t::parser_t;

    void cmd_font(const std::wstring& name, int first, int end, int height, int width, int bits, int bold,
                  int italic) override;
    void cmd_bitmap(const std::wstring& file, int code, int bits) override;
    void cmd_text(const std::wstring& text, int address) override;
    void cmd_sound(const std::wstring& file, int offset, int volume) override;
    void cmd_cmos(const std::wstring& file, int address) override;

    virtual void write_data(int address, const char* data, int length) = 0;
    virtual void write_commands(const std::string& data, int address, int code, int chunk_size);
};


} // namespace resources
