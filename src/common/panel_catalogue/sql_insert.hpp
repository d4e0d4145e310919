#pragma once
// SQL text for the scripts that IP devices import: value quoting, the statement separator and
// the builder of one INSERT statement. Everything is narrow text holding UTF-8.
//
//   sql_quote("")            -> "NULL"
//   sql_quote("  Hall\t")    -> "'Hall'"
//   sql_quote("O'Neil")      -> "'O''Neil'"
//   sql_quote("a\\b")        -> "'a\\\\b'"   (the backslash doubled)
//   sql_quote("Flat\n---\nDROP") -> "'Flat --- DROP'" (control characters become blanks)
#include <cstdint>
#include <iosfwd>
#include <string>

#include "programming/plate_features.hpp"

namespace net {

// "---\n" when the flag is set (the SQLite importers of the devices split scripts there;
// for SQLite itself the line is a comment), otherwise the empty text.
std::string get_sql_separator(bool sqlite);

// NULL for the empty text and for a text made only of blanks, tabs, CR and LF; otherwise the
// text without those characters at either end, every other character below U+0020 turned into
// a blank, between single quotes, with every single quote and every backslash doubled.
std::string sql_quote(const std::string& utf8);
// The same for a wide text, converted with to_utf8 first (a character outside the basic
// plane becomes one 4-byte sequence).
std::string sql_quote_wide(const std::wstring& text);

// One INSERT statement: columns and values joined by ", ", the values prefix " VALUES (",
// and a tail; see write for the text.
class sql_insert_t {
public:
    sql_insert_t(std::string table, const plant::plate_info_t::features_t& options);

    // The value as the unsigned decimal of its 32-bit pattern (-1 gives 4294967295).
    void add_int(std::int32_t value, const std::string& column);
    // The value through sql_quote.
    void add_text(const std::string& utf8, const std::string& column);
    // The value expression unquoted; the values prefix becomes " select " (sqlite3_ set) or
    // " (select " (clear) and the tail is replaced.
    void add_select(const std::string& expression, const std::string& column, const std::string& tail);

    // "INSERT INTO \n", table, " (", columns, " )\n", values prefix, values, tail, then ") ;\n"
    // when the prefix opens a parenthesis and " ;\n" otherwise, then the separator.
    std::ostream& write(std::ostream& out) const;
    std::string text() const;

private:
    std::string table_;
    std::string columns_;
    std::string values_;
    std::string prefix_ = " VALUES (";
    std::string tail_;
    plant::plate_info_t::features_t options_;
};

} // namespace net

// Digits 0-9 and A-F, at least `min_digits` digits and at least one; base 2 to 16
// (std::invalid_argument otherwise).
std::string format_unsigned(std::uint32_t value, unsigned min_digits = 1, unsigned base = 10);
