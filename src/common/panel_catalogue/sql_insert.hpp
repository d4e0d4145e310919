#pragma once
// SQL text for the scripts that IP devices import: value quoting, the statement separator and
// the builder of one INSERT statement. Everything is narrow text holding UTF-8.
//
//   sql_quote("")            -> "NULL"
//   sql_quote(" \t")         -> "''"    (only the empty text is NULL)
//   sql_quote("  Hall\t")    -> "'Hall'"
//   sql_quote("O'Neil")      -> "'O''Neil'"
//   sql_quote("a\\b")        -> "'a\\\\b'"   (the backslash doubled)
//   sql_quote("Flat\n---\nDROP") -> "'Flat --- DROP'" (control characters become blanks)
#include <cstddef>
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

// "DELETE FROM <table>;\n" and the separator of the flag; the empty text when not enabled.
std::string make_delete_text(const std::string& table, bool sqlite, bool enabled);

// One INSERT statement: columns and values joined by ", ", the values prefix " VALUES (",
// and a tail; see write for the text.
class sql_insert_t {
public:
    sql_insert_t(std::string table, const plant::plate_info_t::features_t& options);

    // The value as the unsigned decimal of its 32-bit pattern (-1 gives 4294967295).
    void add_int(std::int32_t value, const std::string& column);
    // The value through sql_quote.
    void add_text(const std::string& utf8, const std::string& column);
    // The UTF-8 form of the text through sql_quote.
    void add_wtext(const std::wstring& text, const std::string& column);
    // The same cut to at most `max_bytes` bytes at a whole character, before quoting (the
    // literal may be longer): 50 for descriptions and labels, 20 for user names.
    void add_wtext_max(const std::wstring& text, const std::string& column, std::size_t max_bytes);
    // Upper-case hexadecimal without leading zeros, quoted ('0', 'FF').
    void add_hex(std::uint32_t value, const std::string& column);
    // The low 16 bits as exactly four upper-case hexadecimal digits, quoted ('00FF').
    void add_hex4(std::uint32_t value, const std::string& column);
    // 1 / 0 when sqlite3_ is set, True / False otherwise; never quoted.
    void add_bool(bool value, const std::string& column);
    // The value expression unquoted; the values prefix becomes " select " (sqlite3_ set) or
    // " (select " (clear) and the tail is replaced. Columns added later still join the lists,
    // so their values stand between the expression and the tail.
    void add_select(const std::string& expression, const std::string& column, const std::string& tail);

    // "INSERT INTO \n", table, " (", columns, " )\n", values prefix, values, tail, then ") ;\n"
    // when the prefix opens a parenthesis and " ;\n" otherwise, then the separator.
    std::ostream& write(std::ostream& out) const;
    std::string text() const;
    // The options the statement was made with (the column rules read their flags).
    const plant::plate_info_t::features_t& options() const { return options_; }

private:
    std::string table_;
    std::string columns_;
    std::string values_;
    std::string prefix_ = " VALUES (";
    std::string tail_;
    plant::plate_info_t::features_t options_;
};

// One INSERT statement per row, in order: a statement of `table` with the options, filled by
// add_columns(statement, row), written and discarded.
template <class Rows, class AddColumns>
std::ostream& write_insert_rows(std::ostream& out, const std::string& table,
                                const plant::plate_info_t::features_t& options, const Rows& rows,
                                AddColumns add_columns)
{
    for (const auto& row : rows) {
        sql_insert_t statement(table, options);
        add_columns(statement, row);
        statement.write(out);
    }
    return out;
}

} // namespace net

// Digits 0-9 and A-F, at least `min_digits` digits and at least one; base 2 to 16
// (std::invalid_argument otherwise).
std::string format_unsigned(std::uint32_t value, unsigned min_digits = 1, unsigned base = 10);
