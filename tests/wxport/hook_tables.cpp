#include "hook_tables.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace hook_tables {

namespace {

// The text without its comments (string and character literals kept as they are).
std::string without_comments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t start = i;
            for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i)
                if (text[i] == '\\')
                    ++i;
            out.append(text, start, i - start + 1);
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            out += '\n';
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// The position after the '>' that closes the '<' at `open` (npos when unbalanced).
std::size_t after_angle(const std::string& text, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '<')
            ++depth;
        else if (text[i] == '>' && --depth == 0)
            return i + 1;
    }
    return std::string::npos;
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

const std::regex identifier_at_start(R"(^\s*([A-Za-z_]\w*))");

// The name of the data member a declaration of the body declares when its type is a
// std::function, an lz::hook_t or an alias of either; empty otherwise.
std::string function_member(std::string declaration, const std::set<std::string>& aliases)
{
    static const std::regex access(R"(^(public|private|protected)\s*:\s*)");
    declaration = std::regex_replace(trimmed(declaration), access, "");
    if (declaration.rfind("static ", 0) == 0 || declaration.rfind("using ", 0) == 0)
        return {};
    if (declaration.rfind("mutable ", 0) == 0)
        declaration = trimmed(declaration.substr(8));
    std::size_t after_type = std::string::npos;
    if (declaration.rfind("std::function", 0) == 0 || declaration.rfind("lz::hook_t", 0) == 0) {
        const std::size_t open = declaration.find('<');
        after_type = open == std::string::npos ? open : after_angle(declaration, open);
    } else {
        std::smatch type;
        if (std::regex_search(declaration, type, identifier_at_start) && aliases.count(type[1].str()))
            after_type = type[0].length();
    }
    std::smatch name;
    const std::string rest = after_type == std::string::npos ? std::string() : declaration.substr(after_type);
    // A member function returning a std::function is no hook of the table.
    if (rest.empty() || !std::regex_search(rest, name, std::regex(R"(^\s*([A-Za-z_]\w*)\s*(=|\{|$))")))
        return {};
    return name[1].str();
}

// The std::function members of a struct body, in order: the body is cut into declarations at
// each ';' at its own level and at the end of each member function's body.
std::vector<std::string> function_members(const std::string& body, const std::set<std::string>& aliases)
{
    std::vector<std::string> members;
    int depth = 0;
    std::string declaration;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // A brace initialiser goes on to its ';'; a function body ends its declaration.
            const std::size_t next = body.find_first_not_of(" \t\r\n", i + 1);
            if (--depth == 0 && (next == std::string::npos || body[next] != ';'))
                declaration.clear();
        } else if (c == ';' && depth == 0) {
            if (const std::string name = function_member(declaration, aliases); !name.empty())
                members.push_back(name);
            declaration.clear();
        } else if (depth == 0) {
            declaration += c;
        }
    }
    return members;
}

} // namespace

std::map<std::string, std::string> read_headers(const std::filesystem::path& common)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(common)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".hpp")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files[std::filesystem::relative(entry.path(), common).generic_string()] = text.str();
    }
    return files;
}

declared_t read_declared(const std::map<std::string, std::string>& files)
{
    std::map<std::string, std::string> texts;
    std::set<std::string> aliases;
    static const std::regex alias(R"(using\s+(\w+)\s*=\s*(?:std::function|lz::hook_t)\s*<)");
    for (const auto& [name, text] : files) {
        texts[name] = without_comments(text);
        for (std::sregex_iterator it(texts[name].begin(), texts[name].end(), alias), end; it != end; ++it)
            aliases.insert((*it)[1].str());
    }
    // The structs at namespace level with std::function members.
    struct table_found_t {
        std::string header;
        std::vector<std::string> members;
    };
    std::map<std::string, table_found_t> found;
    static const std::regex head(R"((^|\n)(struct|class)\s+(\w+)[^;{(]*\{)");
    for (const auto& [name, text] : texts) {
        for (std::sregex_iterator it(text.begin(), text.end(), head), end; it != end; ++it) {
            const std::size_t open = it->position(0) + it->length(0);
            int depth = 1;
            std::size_t close = open;
            for (; close < text.size() && depth > 0; ++close)
                depth += text[close] == '{' ? 1 : text[close] == '}' ? -1 : 0;
            std::vector<std::string> members = function_members(text.substr(open, close - open - 1), aliases);
            if (!members.empty())
                found[(*it)[3].str()] = {name, std::move(members)};
        }
    }
    // Their accessors, and the free hooks: declarations at namespace level returning a
    // reference.
    declared_t declared;
    std::set<std::string> seen;
    static const std::regex accessor(R"((^|\n)(?:[\w:]+::)?(\w+)&\s+(\w+)\s*\()");
    static const std::regex function_accessor(R"((^|\n)(?:std::function|lz::hook_t)\s*<)");
    static const std::regex registry_accessor(R"((^|\n)lz::(?:class|declared)_registry_t\s*<[^;{]*?>&\s+(\w+)\s*\()");
    for (const auto& [name, text] : texts) {
        for (std::sregex_iterator it(text.begin(), text.end(), accessor), end; it != end; ++it) {
            const std::string type = (*it)[2].str();
            const std::string function = (*it)[3].str();
            if (!seen.insert(function).second)
                continue;
            if (auto table = found.find(type); table != found.end())
                declared.tables.push_back({type, function, table->second.header, table->second.members});
            else if (aliases.count(type))
                declared.hooks.push_back({function, name});
            else
                seen.erase(function);
        }
        for (std::sregex_iterator it(text.begin(), text.end(), function_accessor), end; it != end; ++it) {
            const std::size_t after = after_angle(text, it->position(0) + it->length(0) - 1);
            std::smatch function;
            const std::string rest = after == std::string::npos ? std::string() : text.substr(after, 200);
            if (std::regex_search(rest, function, std::regex(R"(^&\s+(\w+)\s*\()")) &&
                seen.insert(function[1].str()).second)
                declared.hooks.push_back({function[1].str(), name});
        }
        for (std::sregex_iterator it(text.begin(), text.end(), registry_accessor), end; it != end; ++it)
            if (seen.insert((*it)[2].str()).second)
                declared.registries.push_back({(*it)[2].str(), name});
    }
    return declared;
}

std::string class_name(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    return status == 0 && name ? name.get() : type.name();
}

std::vector<std::string> hook_faults(const declared_t& declared, const std::vector<table_row_t>& tables,
                                     const std::vector<hook_row_t>& hooks, const std::set<std::string>& fall_backs,
                                     const std::vector<registry_row_t>& registries)
{
    std::vector<std::string> faults;
    std::map<std::string, const table_row_t*> table_rows;
    for (const table_row_t& row : tables)
        table_rows[row.accessor] = &row;
    std::map<std::string, const hook_row_t*> hook_rows;
    for (const hook_row_t& row : hooks)
        hook_rows[row.accessor] = &row;
    std::set<std::string> in_code;
    for (const declared_table_t& table : declared.tables) {
        in_code.insert(table.accessor);
        for (const std::string& member : table.members)
            in_code.insert(table.accessor + "." + member);
        const auto row = table_rows.find(table.accessor);
        if (row == table_rows.end()) {
            faults.push_back("the hook table " + table.type + " (" + table.header + ", " + table.accessor +
                             "()) is not read by the hook test");
            continue;
        }
        const std::vector<bool> installed = row->second->installed();
        if (installed.size() != table.members.size()) {
            faults.push_back(table.accessor + "(): " + std::to_string(table.members.size()) + " hooks in the code, " +
                             std::to_string(installed.size()) + " at run time");
            continue;
        }
        for (std::size_t i = 0; i < installed.size(); ++i)
            if (!installed[i] && !fall_backs.count(table.accessor + "." + table.members[i]))
                faults.push_back(table.accessor + "()." + table.members[i] + " (" + table.header +
                                 ") is not installed");
    }
    for (const declared_hook_t& hook : declared.hooks) {
        in_code.insert(hook.accessor);
        const auto row = hook_rows.find(hook.accessor);
        if (row == hook_rows.end())
            faults.push_back("the hook " + hook.accessor + "() (" + hook.header + ") is not read by the hook test");
        else if (!row->second->installed() && !fall_backs.count(hook.accessor))
            faults.push_back(hook.accessor + "() (" + hook.header + ") is not installed");
    }
    std::map<std::string, const registry_row_t*> registry_rows;
    for (const registry_row_t& row : registries)
        registry_rows[row.accessor] = &row;
    std::set<std::string> registries_in_code;
    for (const declared_registry_t& registry : declared.registries) {
        registries_in_code.insert(registry.accessor);
        const auto row = registry_rows.find(registry.accessor);
        if (row == registry_rows.end()) {
            faults.push_back("the registry " + registry.accessor + "() (" + registry.header +
                             ") is not read by the hook test");
            continue;
        }
        const registry_state_t state = row->second->state();
        if (state.classes == 0 && !state.by_declared_id)
            faults.push_back(registry.accessor + "() (" + registry.header + "): no class is registered");
        for (const std::string& id : state.not_registered)
            faults.push_back(registry.accessor + "() (" + registry.header + "): " + id +
                             " is declared but no part registers it");
        for (const std::string& name : state.without_entry)
            faults.push_back(registry.accessor + "() (" + registry.header + "): " + name +
                             " is registered without an entry");
    }
    for (const auto& [accessor, row] : registry_rows)
        if (!registries_in_code.count(accessor))
            faults.push_back("the hook test reads " + accessor + "(), which the code does not declare as a registry");
    for (const auto& [accessor, row] : table_rows)
        if (!in_code.count(accessor))
            faults.push_back("the hook test reads " + accessor + "(), which the code does not declare as a hook table");
    for (const auto& [accessor, row] : hook_rows)
        if (!in_code.count(accessor))
            faults.push_back("the hook test reads " + accessor + "(), which the code does not declare as a hook");
    for (const std::string& name : fall_backs)
        if (!in_code.count(name))
            faults.push_back("the fall-back " + name + " is not in the code");
    return faults;
}

} // namespace hook_tables
