#include "panel_catalogue/sql_insert.hpp"

#include <ostream>
#include <sstream>
#include <stdexcept>

#include "base/text.hpp"

namespace net {

std::string get_sql_separator(bool sqlite)
{
    return sqlite ? "---\n" : std::string();
}

std::string sql_quote(const std::string& utf8)
{
    // Only the empty text is NULL: a text of blanks is the empty literal once trimmed
    // (a NOT NULL column takes it).
    if (utf8.empty())
        return "NULL";
    static const char* const trimmed = " \t\r\n";
    const auto first = utf8.find_first_not_of(trimmed);
    if (first == std::string::npos)
        return "''";
    const auto last = utf8.find_last_not_of(trimmed);
    std::string out;
    out.reserve(last - first + 3);
    out += '\'';
    for (auto i = first; i <= last; ++i) {
        const char c = utf8[i];
        if (static_cast<unsigned char>(c) < 0x20)
            out += ' ';
        else if (c == '\'' || c == '\\')
            out.append(2, c);
        else
            out += c;
    }
    out += '\'';
    return out;
}

std::string sql_quote_wide(const std::wstring& text)
{
    return sql_quote(to_utf8(text));
}

std::string make_delete_text(const std::string& table, bool sqlite, bool enabled)
{
    if (!enabled)
        return std::string();
    return "DELETE FROM " + table + ";\n" + get_sql_separator(sqlite);
}

sql_insert_t::sql_insert_t(std::string table, const plant::plate_info_t::features_t& options)
    : table_(std::move(table)), options_(options)
{
}

namespace {
void append_item(std::string& list, const std::string& item)
{
    if (!list.empty())
        list += ", ";
    list += item;
}
} // namespace

void sql_insert_t::add_int(std::int32_t value, const std::string& column)
{
    append_item(columns_, column);
    append_item(values_, format_unsigned(static_cast<std::uint32_t>(value)));
}

void sql_insert_t::add_text(const std::string& utf8, const std::string& column)
{
    append_item(columns_, column);
    append_item(values_, sql_quote(utf8));
}

void sql_insert_t::add_wtext(const std::wstring& text, const std::string& column)
{
    add_text(to_utf8(text), column);
}

void sql_insert_t::add_wtext_max(const std::wstring& text, const std::string& column, std::size_t max_bytes)
{
    add_text(to_utf8_truncated(text, max_bytes), column);
}

void sql_insert_t::add_hex(std::uint32_t value, const std::string& column)
{
    add_text(format_unsigned(value, 1, 16), column);
}

void sql_insert_t::add_hex4(std::uint32_t value, const std::string& column)
{
    add_text(format_unsigned(value & 0xFFFFu, 4, 16), column);
}

void sql_insert_t::add_bool(bool value, const std::string& column)
{
    append_item(columns_, column);
    append_item(values_, options_.sqlite3_ ? (value ? "1" : "0") : (value ? "True" : "False"));
}

void sql_insert_t::add_select(const std::string& expression, const std::string& column, const std::string& tail)
{
    prefix_ = options_.sqlite3_ ? " select " : " (select ";
    tail_ = tail;
    append_item(columns_, column);
    append_item(values_, expression);
}

std::ostream& sql_insert_t::write(std::ostream& out) const
{
    out << "INSERT INTO \n" << table_ << " (" << columns_ << " )\n" << prefix_ << values_ << tail_;
    // The statement closes a parenthesis when its values prefix opens one (" VALUES (",
    // " (select ") and not for " select ".
    const auto opening = prefix_.find_first_not_of(" VALUES");
    const bool parenthesis = opening != std::string::npos && prefix_[opening] == '(';
    out << (parenthesis ? ") ;\n" : " ;\n") << get_sql_separator(options_.sqlite3_);
    return out;
}

std::string sql_insert_t::text() const
{
    std::ostringstream out;
    write(out);
    return out.str();
}

} // namespace net

std::string format_unsigned(std::uint32_t value, unsigned min_digits, unsigned base)
{
    if (base < 2 || base > 16)
        throw std::invalid_argument("format_unsigned: base " + std::to_string(base));
    return to_utf8(format_number(value, base, static_cast<int>(min_digits)));
}
