#include <algorithm>

#include "firmware/unicode_tables.hpp"

namespace resources {

namespace {

const details::base_letter_record_t* find_record(char32_t code)
{
    const auto* begin = details::base_letter_records;
    const auto* end = begin + details::base_letter_record_count;
    const auto* it = std::lower_bound(begin, end, code, [](const details::base_letter_record_t& r, char32_t c) {
        return r.code < static_cast<std::uint32_t>(c);
    });
    return it != end && it->code == static_cast<std::uint32_t>(code) ? it : nullptr;
}

} // namespace

char32_t base_letter(char32_t code)
{
    // Every step goes to a title-case letter or a shorter decomposition, except a title-case
    // mapping onto the code itself (the Dž digraphs' title form): that one is skipped, so the
    // walk always ends. The depth bound only guards against a damaged table.
    for (int depth = 0; depth < 64; ++depth) {
        const details::base_letter_record_t* record = find_record(code);
        if (!record)
            return code;
        if (record->title != 0 && record->title != static_cast<std::uint32_t>(code))
            code = record->title;
        else if (record->decomposition_length != 0)
            code = details::decompositions[record->first_decomposition];
        else
            return code;
    }
    return code;
}

int unicode_range_bit(char32_t code)
{
    const auto c = static_cast<std::uint32_t>(code);
    for (std::size_t i = 0; i < details::unicode_range_record_count; ++i) {
        const details::unicode_range_record_t& record = details::unicode_range_records[i];
        for (const auto& range : record.ranges) {
            if (range.first == 0 && range.last == 0)
                break;
            if (range.first <= c && c <= range.last)
                return record.bit;
        }
    }
    return 127;
}

} // namespace resources
