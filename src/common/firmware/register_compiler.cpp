#include "firmware/register_compiler.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "firmware/osd_text.hpp"
#include "shell/folders.hpp"

namespace vm {

namespace {

[[noreturn]] void throw_plain(const std::string& text)
{
    throw doc::document_exception_simple_t(text);
}

std::wstring widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

const command_t* find_command(const std::string& key)
{
    for (const command_t* c = commands; c->name; ++c)
        if (key == c->name)
            return c;
    return nullptr;
}

int opcode_for_value(const word_t& value)
{
    return value.width == 1 ? 12 : value.width == 4 ? 13 : 1;
}

// The value of the leading decimal digits, saturated above 32 bits (the text reads as
// parse_unsigned reads it, which would wrap).
std::uint64_t leading_decimal(const std::string& text)
{
    std::uint64_t value = 0;
    for (char c : text) {
        if (!is_digit(c))
            break;
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'), std::uint64_t(1) << 40);
    }
    return value;
}

// A decimal word: 2 bytes, so a value above 65,535 is refused rather than cut.
word_t decimal_word(compiler_t& compiler, const std::string& digits, const char* field)
{
    if (leading_decimal(digits) > max_decimal_value)
        compiler.fail("Value " + digits + " is wider than the 2-byte " + (field ? field : "value"));
    return {parse_unsigned(widen(digits), 10), 2};
}

// ---- command handlers ----------------------------------------------------------------------------

void cmd_load(compiler_t& compiler, program_t&, section_t& section, const std::string& line)
{
    const std::vector<std::string> p = split_parameters(compiler, line, true);
    section.add_word({3, 2});
    section.add_reference(p[0]);
}

void cmd_osdtext(compiler_t& compiler, program_t& program, section_t&, const std::string& line)
{
    static const char* const fields[4] = {"OSDTEXT maximum width", "OSDTEXT height", "OSDTEXT position 0",
                                          "OSDTEXT position 1"};
    compiler.count_osd_text();
    const std::vector<std::string> p = split_parameters(compiler, line, false);
    std::uint32_t numbers[4] = {320, 40, 32, 460};
    for (std::size_t i = 1; i < p.size() && i <= 4; ++i)
        numbers[i - 1] = evaluate(compiler, program, p[i], 0, fields[i - 1]).value;
    // The image is drawn at the maximum width and height before it is fitted: sizes beyond the
    // picture it overlays are refused before anything is drawn. The positions are 16-bit
    // variables of the sensor.
    const std::uint32_t limits[4] = {resources::max_osd_width, resources::max_osd_height, 0xFFFF, 0xFFFF};
    for (int i = 0; i < 4; ++i)
        if (numbers[i] > limits[i])
            compiler.fail(std::string(fields[i]) + " " + std::to_string(numbers[i]) + " is above " +
                          std::to_string(limits[i]));
    const std::string script =
        resources::make_osd_text_script(from_utf8(p[0]), "OSD-TEXT", static_cast<int>(numbers[0]),
                                        static_cast<int>(numbers[1]), static_cast<int>(numbers[2]),
                                        static_cast<int>(numbers[3]));
    compiler_t generated(compiler.files(), program, &compiler);
    generated.parse_key_value_text(script);
}

void cmd_file(compiler_t& compiler, program_t& program, section_t&, const std::string& line)
{
    const std::vector<std::string> p = split_parameters(compiler, line, true);
    const std::wstring name = from_utf8(p[0]);
    compiler.check_include(name);
    compiler_t included(compiler.files(), program, &compiler);
    included.load_file(name);
}

void cmd_export(compiler_t& compiler, program_t& program, section_t&, const std::string& line)
{
    // Every export adds a 6-byte entry stub to the image: beyond max_exports the stubs alone
    // pass the 16-bit image, so the line is refused here rather than after building them all.
    if (program.exports.size() >= max_exports)
        compiler.fail("Too many EXPORT lines (their entry stubs pass the 65,535-byte image at " +
                      std::to_string(max_exports + 1) + ")");
    program.exports.push_back(split_parameters(compiler, line, true)[0]);
}

void cmd_extern(compiler_t& compiler, program_t& program, section_t&, const std::string& line)
{
    const std::vector<std::string> p = split_parameters(compiler, line, true);
    if (p.size() < 2)
        compiler.fail("Missing parameter for EXTERN");
    program.externs[p[0]] = evaluate(compiler, program, p[1], 0, "EXTERN value");
}

void cmd_reg(compiler_t& compiler, program_t& program, section_t& section, const std::string& line)
{
    const std::vector<std::string> p = split_parameters(compiler, line, true);
    if (p.size() != 2)
        compiler.fail("Wrong number of parameters for REG");
    const word_t value = evaluate(compiler, program, p[1], 0, "REG value");
    const word_t reg = evaluate(compiler, program, p[0], 0, "REG register");
    section.add_word({static_cast<std::uint32_t>(opcode_for_value(value)), 2});
    section.add_word(reg);
    section.add_word(value);
}

void cmd_delay(compiler_t& compiler, program_t& program, section_t& section, const std::string& line)
{
    const std::vector<std::string> p = split_parameters(compiler, line, true);
    if (p.size() != 1)
        compiler.fail("Wrong number of parameters for DELAY");
    const word_t time = evaluate(compiler, program, p[0], 0, "DELAY time");
    section.add_word({2, 2});
    section.add_word(time);
}

void poll(compiler_t& compiler, program_t& program, section_t& section, const std::string& line, const char* name,
          std::uint32_t opcode)
{
    static const char* const operators[] = {"<", "<=", "==", "!=", ">", ">="};
    const std::vector<std::string> p = split_parameters(compiler, line, true);
    if (p.size() != 5)
        compiler.fail(std::string("Wrong number of parameters for ") + name);
    const std::string prefix = std::string(name) + " ";
    const word_t timeout = evaluate(compiler, program, p[4], 0, (prefix + "time-out").c_str());
    const word_t delay = evaluate(compiler, program, p[3], 0, (prefix + "delay").c_str());
    const std::size_t split = p[2].find_first_not_of("<>=!");
    if (split == std::string::npos)
        compiler.fail(std::string("No condition for ") + name);
    const std::string op = p[2].substr(0, split);
    const auto found = std::find(std::begin(operators), std::end(operators), op);
    if (found == std::end(operators)) {
        if (opcode == 5)
            compiler.fail("Unknown conditon " + op + " in POLL_FIELD");
        compiler.fail("Unknown condition " + op + " in POLL_REG");
    }
    const word_t value = evaluate(compiler, program, p[2].substr(split), 0, (prefix + "value").c_str());
    const word_t field = evaluate(compiler, program, p[1], 0, (prefix + "field").c_str());
    const word_t reg = evaluate(compiler, program, p[0], 0, (prefix + "register").c_str());
    section.add_word({opcode, 2});
    section.add_word(reg);
    section.add_word(field);
    section.add_word({static_cast<std::uint32_t>(found - std::begin(operators)), 2});
    section.add_word(value);
    section.add_word(delay);
    section.add_word(timeout);
}

void cmd_poll_field(compiler_t& compiler, program_t& program, section_t& section, const std::string& line)
{
    poll(compiler, program, section, line, "POLL_FIELD", 5);
}

void cmd_poll_reg(compiler_t& compiler, program_t& program, section_t& section, const std::string& line)
{
    poll(compiler, program, section, line, "POLL_REG", 11);
}

// "<command> parameter <n>" (1-based) for messages.
std::string parameter_field(const char* command, std::size_t index)
{
    return std::string(command) + " parameter " + std::to_string(index + 1);
}

// Opcode, then every parameter in order (`width`: forced width of hexadecimal literals).
void opcode_and_parameters(compiler_t& compiler, program_t& program, section_t& section,
                           const std::vector<std::string>& p, std::uint32_t opcode, int width, const char* command)
{
    std::vector<word_t> words;
    for (std::size_t i = 0; i < p.size(); ++i)
        words.push_back(evaluate(compiler, program, p[i], width, parameter_field(command, i).c_str()));
    section.add_word({opcode, 2});
    for (const word_t& w : words)
        section.add_word(w);
}

void cmd_field_wr(compiler_t& compiler, program_t& program, section_t& section, const std::string& line)
{
    const std::vector<std::string> p = split_parameters(compiler, line, true);
    if (p.size() != 2 && p.size() != 3)
        compiler.fail("Wrong number of parameters for FIELD_WR");
    opcode_and_parameters(compiler, program, section, p, p.size() == 2 ? 7 : 8, 2, "FIELD_WR");
}

void cmd_reg_burst(compiler_t& compiler, program_t& program, section_t& section, const std::string& line)
{
    const std::vector<std::string> p = split_parameters(compiler, line, true);
    if (p.size() > 9)
        compiler.fail("Wrong number of parameters for REG_BURST");
    std::vector<word_t> words;
    for (std::size_t i = 0; i < p.size(); ++i)
        words.push_back(evaluate(compiler, program, p[i], 0, parameter_field("REG_BURST", i).c_str()));
    section.add_word({6, 2});
    section.add_word(words[0]);
    section.add_word({static_cast<std::uint32_t>(p.size() - 1), 2});
    for (std::size_t i = 1; i < words.size(); ++i)
        section.add_word(words[i]);
}

void cmd_bitfield(compiler_t& compiler, program_t& program, section_t& section, const std::string& line)
{
    const std::vector<std::string> p = split_parameters(compiler, line, true);
    if (p.size() != 3 && p.size() != 4)
        compiler.fail("Wrong number of parameters for BITFIELD");
    opcode_and_parameters(compiler, program, section, p, p.size() == 3 ? 9 : 10, 0, "BITFIELD");
}

void cmd_ignored(compiler_t&, program_t&, section_t&, const std::string&) {}

void cmd_w(compiler_t& compiler, program_t& program, section_t& section, const std::string& line)
{
    const std::vector<std::string> p = split_w_line(compiler, line);
    const word_t value = evaluate(compiler, program, p[1], 0, "W value");
    const word_t reg = evaluate(compiler, program, p[0], 0, "W register");
    section.add_word({static_cast<std::uint32_t>(opcode_for_value(value)), 2});
    section.add_word(reg);
    section.add_word(value);
    section.used = true;
}

} // namespace

const command_t commands[] = {
    {"LOAD", &cmd_load},
    {"OSDTEXT", &cmd_osdtext},
    {"FILE", &cmd_file},
    {"EXPORT", &cmd_export},
    {"EXTERN", &cmd_extern},
    {"REG", &cmd_reg},
    {"DELAY", &cmd_delay},
    {"POLL_FIELD", &cmd_poll_field},
    {"POLL_REG", &cmd_poll_reg},
    {"FIELD_WR", &cmd_field_wr},
    {"REG_BURST", &cmd_reg_burst},
    {"BITFIELD", &cmd_bitfield},
    {"STATE", &cmd_ignored},
    {"SERIAL_REG", &cmd_ignored},
    {"STATE", &cmd_ignored},
    {"IMAGE", &cmd_ignored},
    {"DATATYPE", &cmd_ignored},
    {"ICON", &cmd_ignored},
    {"LOAD_PROM", &cmd_ignored},
    {"SAVE_IMAGE", &cmd_ignored},
    {"SAVE_REGS", &cmd_ignored},
    {"SFR", &cmd_ignored},
    {"SFR8", &cmd_ignored},
    {"VAR", &cmd_ignored},
    {"VAR8", &cmd_ignored},
    {"XMCLK", &cmd_ignored},
    {"ERROR_IF", &cmd_ignored},
    {"W", &cmd_w},
    {nullptr, nullptr},
};

// ---- atoms, sections, program --------------------------------------------------------------------

std::string atom_t::link(program_t&)
{
    return std::string();
}

namespace {

void put_word(std::vector<std::uint8_t>& out, const word_t& word)
{
    for (int i = 0; i < word.width; ++i)
        out.push_back(static_cast<std::uint8_t>(i < 4 ? word.value >> (8 * i) & 0xFF : 0));
}

} // namespace

void atom_word_t::write(std::vector<std::uint8_t>& out) const
{
    put_word(out, word_);
}

void atom_word_seq_t::write(std::vector<std::uint8_t>& out) const
{
    for (const word_t& w : words)
        put_word(out, w);
}

std::size_t atom_word_seq_t::size() const
{
    std::size_t total = 0;
    for (const word_t& w : words)
        total += static_cast<std::size_t>(w.width);
    return total;
}

std::string atom_reference_t::link(program_t& program)
{
    word_ = program.resolve(name_);
    return name_;
}

void section_t::add_word(word_t word)
{
    if (!atoms.empty())
        if (auto* seq = dynamic_cast<atom_word_seq_t*>(atoms.back().get())) {
            seq->words.push_back(word);
            return;
        }
    auto seq = std::make_shared<atom_word_seq_t>();
    seq->words.push_back(word);
    atoms.push_back(std::move(seq));
}

void section_t::add_reference(const std::string& name)
{
    atoms.push_back(std::make_shared<atom_reference_t>(name));
}

std::size_t section_t::size() const
{
    std::size_t total = 0;
    for (const auto& atom : atoms)
        total += atom->size();
    return total;
}

word_t program_t::resolve(const std::string& name)
{
    if (auto it = sections.find(name); it != sections.end()) {
        it->second.used = true;
        return {it->second.address, 2};
    }
    if (auto it = externs.find(name); it != externs.end())
        return it->second;
    throw_plain("Unresolved symbol " + name);
}

word_t program_t::constant(const std::string& name) const
{
    if (auto it = constants.find(name); it != constants.end())
        return it->second;
    throw_plain("Unresolved constant " + name);
}

void program_t::store_section(const std::string& name, section_t section)
{
    sections[name] = std::move(section);
}

void program_t::mark(const std::string& name)
{
    std::unordered_set<std::string> visited;
    mark(name, visited);
}

void program_t::mark(const std::string& name, std::unordered_set<std::string>& visited)
{
    // A depth-first walk in the order a recursive one takes (each section's atoms in order, a
    // reference's target walked before the next atom), on a stack of its own: a chain of
    // LOADs as long as the source is deep costs memory, not call stack.
    struct frame_t {
        std::vector<std::shared_ptr<atom_t>> atoms; // a copy: the walk never depends on the map
        std::size_t next = 0;
    };
    std::vector<frame_t> stack;
    const auto enter = [&](const std::string& target) {
        auto it = sections.find(target);
        if (it == sections.end() || !visited.insert(target).second)
            return;
        it->second.used = true;
        stack.push_back({it->second.atoms, 0});
    };
    enter(name);
    while (!stack.empty()) {
        frame_t& top = stack.back();
        if (top.next == top.atoms.size()) {
            stack.pop_back();
            continue;
        }
        const std::shared_ptr<atom_t> atom = top.atoms[top.next++];
        const std::string target = atom->link(*this);
        if (!target.empty())
            enter(target); // may reallocate the stack: `top` is not used after this
    }
}

void program_t::add_entry_stubs()
{
    // Beyond max_exports the stubs alone pass the 16-bit image.
    if (exports.size() > max_exports)
        throw_plain("Register image too large");
    // The stubs are marked in export order; what one stub reached is not walked again for the
    // next (nothing but stubs, which no name can reach, is added in between), so many exports
    // of one section cost one walk of it.
    std::unordered_set<std::string> visited;
    for (std::size_t k = 0; k < exports.size(); ++k) {
        std::string index = std::to_string(k);
        index.insert(0, index.size() < 3 ? 3 - index.size() : 0, '0');
        const std::string name = "\tunnamed" + index;
        section_t stub;
        stub.add_word({3, 2});
        stub.add_reference(exports[k]);
        stub.add_word({4, 2});
        store_section(name, std::move(stub));
        mark(name, visited);
    }
}

void program_t::emit(std::vector<std::uint8_t>& out)
{
    add_entry_stubs();
    std::size_t offset = 0;
    for (auto it = sections.begin(); it != sections.end();) {
        if (!it->second.used) {
            it = sections.erase(it);
            continue;
        }
        it->second.address = static_cast<std::uint16_t>(offset);
        offset += it->second.size();
        // Sections beyond 16-bit addresses would be called at wrapped addresses.
        if (offset > max_image_bytes)
            throw_plain("Register image too large");
        ++it;
    }
    for (auto& [name, section] : sections)
        for (const auto& atom : section.atoms) {
            atom->link(*this);
            atom->write(out);
        }
}

void program_t::write_map(std::ostream& out) const
{
    out << "Addresses of ini file sections\n\n";
    for (const auto& [name, section] : sections)
        out << section.address << " \t" << name << "\n";
}

// ---- compiler ------------------------------------------------------------------------------------

std::string compiler_t::read_line()
{
    while (position_ < text_.size() || !pushed_.empty()) {
        std::string line;
        if (!pushed_.empty()) {
            line = pushed_.back();
            pushed_.pop_back();
        } else {
            ++line_number_;
            while (position_ < text_.size() && text_[position_] != '\n') {
                if (text_[position_] != '\r')
                    line += text_[position_];
                ++position_;
            }
            if (position_ < text_.size())
                ++position_; // the LF
        }
        if (line.empty() || line[0] == ';' || line[0] == '/')
            continue;
        return line;
    }
    return std::string();
}

void compiler_t::fail(const std::string& message) const
{
    throw_plain(message + " in file " + to_utf8(file_name_) + " at line " + std::to_string(line_number_) + " ");
}

compiler_t& compiler_t::root()
{
    compiler_t* c = this;
    while (c->parent_)
        c = c->parent_;
    return *c;
}

std::string compiler_t::chain() const
{
    std::string text;
    for (const compiler_t* c = this; c; c = c->parent_) {
        if (c->file_name_.empty())
            continue; // a generated text (OSDTEXT) is no file of the chain
        text.insert(0, text.empty() ? to_utf8(c->file_name_) : to_utf8(c->file_name_) + " -> ");
    }
    return text;
}

void compiler_t::check_include(const std::wstring& name)
{
    int depth = 1; // the file this compiler reads
    for (const compiler_t* c = this; c; c = c->parent_) {
        // The archives and folders find files ignoring the case of ASCII letters.
        if (!c->file_name_.empty() && to_lower_ascii(c->file_name_) == to_lower_ascii(name))
            fail("Include cycle: " + chain() + " -> " + to_utf8(name));
        if (c->parent_)
            ++depth;
    }
    if (depth >= max_include_depth)
        fail("Files nested more than " + std::to_string(max_include_depth) + " deep: " + chain() + " -> " +
             to_utf8(name));
    if (root().included_files_ >= max_included_files)
        fail("More than " + std::to_string(max_included_files) + " files included");
}

void compiler_t::count_osd_text()
{
    if (++root().osd_texts_ > max_osd_texts)
        fail("More than " + std::to_string(max_osd_texts) + " OSDTEXT lines");
}

void compiler_t::load_file(const std::wstring& name)
{
    file_name_ = name;
    const std::size_t dot = name.find(L'.');
    // Without an extension there is no dialect to read it in: an error, not an empty image
    // that a transfer would take for a compiled one.
    if (dot == std::wstring::npos)
        throw doc::document_exception_simple_t(translate_string(L"Invalid Capsa file"));
    const std::string text = files_.read_file(name);
    compiler_t& top = root();
    if (&top != this)
        ++top.included_files_;
    top.source_bytes_ += text.size();
    if (top.source_bytes_ > max_source_bytes) {
        const std::string message = "Register script too large: " + chain() + " passes " +
                                    std::to_string(max_source_bytes >> 20) + " MiB of source";
        if (parent_)
            parent_->fail(message); // on the FILE line
        throw_plain(message);
    }
    if (name.substr(dot) == L".ncf")
        parse_w_text(text);
    else
        parse_key_value_text(text);
}

void compiler_t::parse_key_value_text(const std::string& text)
{
    parse(text, dialect_e::key_value);
}

void compiler_t::parse_w_text(const std::string& text)
{
    parse(text, dialect_e::w);
}

void compiler_t::parse(const std::string& text, dialect_e dialect)
{
    text_ = text;
    position_ = 0;
    pushed_.clear();
    for (std::string line = read_line(); !line.empty(); line = read_line())
        if (line[0] == '[')
            compile_section(line, dialect);
}

void compiler_t::compile_section(const std::string& header, dialect_e dialect)
{
    const std::size_t close = header.find(']');
    if (close == std::string::npos)
        fail("Invalid section at line " + std::to_string(line_number_));
    const std::string name = trim(header.substr(1, close - 1), true);
    section_t section;
    for (std::string line = read_line(); !line.empty(); line = read_line()) {
        if (line[0] == '[') {
            push_back_line(line);
            break;
        }
        if (dialect == dialect_e::key_value) {
            const std::string key = line_key(*this, line);
            if (const command_t* command = find_command(key)) {
                command->handler(*this, program_, section, line);
                continue;
            }
            const std::vector<std::string> p = split_parameters(*this, line, true);
            if (p.size() != 1)
                fail("Wrong definition of " + key);
            program_.constants[key] = evaluate(*this, program_, p[0], 0, ("constant " + key).c_str());
        } else {
            if (line.find('W') == std::string::npos)
                continue;
            if (const command_t* command = find_command(w_line_key(line)))
                command->handler(*this, program_, section, line);
        }
    }
    section.add_word({4, 2});
    program_.store_section(name, std::move(section));
}

// ---- text helpers --------------------------------------------------------------------------------

std::string trim(const std::string& text, bool upper)
{
    const char* blanks = " \t\n\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    std::string result = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    if (upper)
        for (char& c : result)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string line_key(compiler_t& compiler, const std::string& line)
{
    const std::size_t equal = line.find('=');
    if (equal == std::string::npos)
        compiler.fail("Missing '='");
    return trim(line.substr(0, equal), true);
}

std::string w_line_key(const std::string& line)
{
    const std::size_t w = line.find('W');
    return w == std::string::npos ? std::string() : trim(line.substr(w, w + 1), true);
}

std::vector<std::string> split_parameters(compiler_t& compiler, const std::string& line, bool upper)
{
    const std::size_t equal = line.find('=');
    if (equal == std::string::npos)
        compiler.fail("Missing '='");
    std::vector<std::string> parameters;
    std::string current;
    for (std::size_t i = equal + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ',') {
            parameters.push_back(trim(current, upper));
            current.clear();
        } else if (c == '/' || (c == ';' && i + 1 < line.size() && line[i + 1] == '/')) {
            break;
        } else {
            current += c;
        }
    }
    parameters.push_back(trim(current, upper));
    return parameters;
}

std::vector<std::string> split_w_line(compiler_t& compiler, const std::string& line)
{
    const std::size_t w = line.find('W');
    if (w == std::string::npos)
        compiler.fail("Missing 'W'");
    std::vector<std::string> parameters;
    for (std::size_t column = w + 1; column < 5; column += 2) {
        // A field that starts past the end of the line is missing (one that starts at its
        // end is empty, and reads as 0).
        if (column > line.size())
            break;
        parameters.push_back("0x00" + trim(line.substr(column, 2), true));
    }
    if (parameters.size() != 2)
        compiler.fail("Wrong number of parameters for W");
    return parameters;
}

word_t evaluate(compiler_t& compiler, program_t& program, const std::string& text, int width, const char* field)
{
    const std::string value = trim(text, true);
    if (value.empty())
        compiler.fail("Unexpected empty value");
    if (width == 0)
        width = static_cast<int>((value.size() - 1) / 2);
    if (!is_digit(value[0])) {
        const std::size_t equal = value.find('=');
        if (equal == std::string::npos)
            return program.constant(value);
        return decimal_word(compiler, value.substr(equal + 1), field);
    }
    if (value.size() > 1 && value.compare(0, 2, "0X") == 0) {
        // More bytes than a 32-bit value holds would put stray bytes into the image.
        if (width > 4)
            compiler.fail("Value too wide");
        return {parse_unsigned(widen(value.substr(2)), 16), width};
    }
    return decimal_word(compiler, value, field);
}

// ---- entry points --------------------------------------------------------------------------------

std::vector<std::uint8_t> compile_register_file(vfs::file_system_t& files, const std::wstring& name)
{
    program_t program;
    compiler_t compiler(files, program);
    compiler.load_file(name);
    std::vector<std::uint8_t> image;
    program.emit(image);
    write_debug_files(vfs::get_file_name(name), image, program);
    return image;
}

std::vector<std::uint8_t> make_osd_text_image(const std::wstring& text)
{
    const std::string script = resources::make_osd_text_script(text, "OSD-TEXT", 300, 32, 50, 415);
    null_file_system_t files;
    program_t program;
    compiler_t compiler(files, program);
    compiler.parse_key_value_text(script);
    program.mark("OSD-TEXT");
    std::vector<std::uint8_t> image;
    program.emit(image);
    write_debug_files(L"osd", image, program);
    return image;
}

void write_debug_files(const std::wstring& name, const std::vector<std::uint8_t>& image, const program_t& program)
{
    if (!resources::is_capsa_switch_on())
        return;
    const std::size_t dot = name.rfind(L'.');
    const std::string path =
        to_utf8(vfs::get_common_config_folder() + L"/" + (dot == std::wstring::npos ? name : name.substr(0, dot)));
    if (std::ofstream bin(path + ".bin", std::ios::binary); bin)
        bin.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (std::ofstream map(path + ".map", std::ios::binary); map)
        program.write_map(map);
}

} // namespace vm
