#pragma once
// The register-script compiler: a text of named sections that tells the camera module of a
// video panel which registers and fields to write, which to poll and which sections to
// call, compiled into the byte-code image the panel runs.
//
//   std::vector<std::uint8_t> image = vm::compile_register_file(package, L"cmos/sensor.ini");
//
// Two dialects: files named "*.ncf" hold W lines ("W3012": register 0x30, value 0x12); every
// other file holds key=value lines ("REG = 0x3012, 0x0345"). The image is the exported
// sections (each called through a 6-byte entry stub, in export order), the sections holding
// W lines and what they call, in section-name order, each ended by opcode 4. Errors are
// document errors naming the file and line ("Missing '=' in file sensor.ini at line 12 ").
//
// Sources come from packages a user downloads, so every quantity a source controls is bounded:
// FILE nesting (max_include_depth, an include cycle is refused with the chain of files), the
// files and bytes one compilation reads (max_included_files, max_source_bytes), the number of
// exports (each stub takes 6 bytes of the 16-bit image), decimal values (their 2-byte field)
// and the number and sizes of OSDTEXT images. Marking walks the call graph without recursion.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "shell/file_system.hpp"

namespace vm {

// A value and the number of its bytes in the image (least significant first).
struct word_t {
    std::uint32_t value = 0;
    int width = 2;
};

class program_t;

class atom_t {
public:
    atom_t() = default;
    atom_t(const atom_t&) = delete;
    atom_t& operator=(const atom_t&) = delete;
    virtual ~atom_t() = default;
    virtual void write(std::vector<std::uint8_t>& out) const = 0;
    // Resolves what the atom refers to; the name it refers to, or "".
    virtual std::string link(program_t& program);
    virtual std::size_t size() const { return 2; }
};

class atom_word_t : public atom_t {
public:
    explicit atom_word_t(word_t word) : word_(word) {}
    void write(std::vector<std::uint8_t>& out) const override;
    std::size_t size() const override { return static_cast<std::size_t>(word_.width); }

protected:
    word_t word_;
};

class atom_word_seq_t : public atom_t {
public:
    void write(std::vector<std::uint8_t>& out) const override;
    std::size_t size() const override;
    std::vector<word_t> words;
};

// A call target: the section's address (2 bytes) or the extern's word, known once linked.
class atom_reference_t : public atom_word_t {
public:
    explicit atom_reference_t(std::string name) : atom_word_t({0, 2}), name_(std::move(name)) {}
    std::string link(program_t& program) override;

private:
    std::string name_;
};

struct section_t {
    std::uint16_t address = 0;
    std::vector<std::shared_ptr<atom_t>> atoms;
    bool used = false;

    void add_word(word_t word);
    void add_reference(const std::string& name);
    std::size_t size() const;
};

class program_t {
public:
    std::map<std::string, section_t> sections; // by name, byte order
    std::map<std::string, word_t> constants;
    std::map<std::string, word_t> externs;
    std::vector<std::string> exports;

    // A section's address (marking it used) or an extern's word; else "Unresolved symbol".
    word_t resolve(const std::string& name);
    // A constant's word; else "Unresolved constant".
    word_t constant(const std::string& name) const;
    void store_section(const std::string& name, section_t section);
    // Marks the section and everything it reaches (each section once).
    void mark(const std::string& name);
    void add_entry_stubs();
    // Stubs, layout, linking and the bytes; refuses an image above 65,535 bytes.
    void emit(std::vector<std::uint8_t>& out);
    // "Addresses of ini file sections", an empty line, then "<address> \t<name>" per section.
    void write_map(std::ostream& out) const;

private:
    // Marks from the name, skipping (and adding to `visited`) every section walked already.
    void mark(const std::string& name, std::unordered_set<std::string>& visited);
};

// Bounds of a compilation (see the top of this file).
constexpr int max_include_depth = 16;
constexpr int max_included_files = 1000;
constexpr std::size_t max_source_bytes = 16u << 20;
constexpr std::size_t max_image_bytes = 0xFFFF;                      // addresses are 16-bit
constexpr std::size_t max_exports = max_image_bytes / 6;              // 6-byte entry stubs
constexpr std::uint32_t max_decimal_value = 0xFFFF;                   // decimal words are 2 bytes
// Each OSDTEXT line draws an image and replaces the section "OSD-TEXT": only the last one can
// reach the image.
constexpr int max_osd_texts = 16;

class compiler_t {
public:
    // `parent`: the compiler whose current line brings this text in (FILE, OSDTEXT); its chain
    // of files bounds the nesting.
    compiler_t(vfs::file_system_t& files, program_t& program, compiler_t* parent = nullptr)
        : files_(files), program_(program), parent_(parent)
    {
    }

    // Compiles one file of the file system: "*.ncf" (the extension from the first '.') in the
    // W dialect, else key=value. A name without '.' is refused ("Invalid Capsa file").
    void load_file(const std::wstring& name);
    void parse_key_value_text(const std::string& text);
    void parse_w_text(const std::string& text);

    // The next line that is not empty and is no comment (';' or '/' in column 0); "" at
    // the end.
    std::string read_line();
    void push_back_line(const std::string& line) { pushed_.push_back(line); }
    // Throws the message with " in file <file> at line <n> " added.
    [[noreturn]] void fail(const std::string& message) const;
    // Refuses (through fail, on this compiler's line) a FILE of the name that would close a
    // cycle, nest deeper than max_include_depth or pass the compilation's file budget.
    void check_include(const std::wstring& name);
    // Counts an OSDTEXT line of the compilation; refuses the one past max_osd_texts.
    void count_osd_text();

    vfs::file_system_t& files() { return files_; }
    program_t& program() { return program_; }

private:
    enum class dialect_e { key_value, w };
    void parse(const std::string& text, dialect_e dialect);
    void compile_section(const std::string& header, dialect_e dialect);
    // The compiler of the top file: it keeps the compilation's file and byte counts.
    compiler_t& root();
    // "a.ini -> B.INI -> ...": the files from the top down to this compiler's.
    std::string chain() const;

    vfs::file_system_t& files_;
    program_t& program_;
    compiler_t* parent_ = nullptr;
    int included_files_ = 0;      // root only
    int osd_texts_ = 0;           // root only
    std::size_t source_bytes_ = 0; // root only
    std::string text_;
    std::size_t position_ = 0;
    std::vector<std::string> pushed_;
    std::wstring file_name_;
    int line_number_ = 0;
};

// Text helpers of the source format.
std::string trim(const std::string& text, bool upper);
std::string line_key(compiler_t& compiler, const std::string& line);
std::string w_line_key(const std::string& line);
std::vector<std::string> split_parameters(compiler_t& compiler, const std::string& line, bool upper);
std::vector<std::string> split_w_line(compiler_t& compiler, const std::string& line);
// A value: a constant's word, "NAME=decimal" (2 bytes), "0x..." (its digits' width, or the
// forced width), or a decimal number (2 bytes). Width 0: taken from the text. A decimal number
// above 65,535 is refused, naming the field ("REG value"; "value" when none is given).
word_t evaluate(compiler_t& compiler, program_t& program, const std::string& text, int width,
                const char* field = nullptr);

struct command_t {
    const char* name;
    void (*handler)(compiler_t& compiler, program_t& program, section_t& section, const std::string& line);
};
// The 28 commands, ended by an empty row.
extern const command_t commands[];

// The file system of generated texts: every file exists and is empty.
class null_file_system_t : public vfs::file_system_t {
public:
    std::string read_file(const std::wstring&) override { return std::string(); }
    bool exists(const std::wstring&) override { return true; }
    int get_count() override { return 0; }
    std::wstring get_name(int) override { return std::wstring(); }
};

std::vector<std::uint8_t> compile_register_file(vfs::file_system_t& files, const std::wstring& name);
// The image of a panel's on-screen text (section "OSD-TEXT", 300 x 32, positions 50 and 415).
std::vector<std::uint8_t> make_osd_text_image(const std::wstring& text);
// With "make-capsa" on: <common folder>/<name without extension>.bin and .map.
void write_debug_files(const std::wstring& name, const std::vector<std::uint8_t>& image, const program_t& program);

} // namespace vm
