#include "panel_catalogue/panel_checks.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace plant {

void add_short_code_suffix_entry(const short_code_t& entry, std::vector<short_code_t>& list, std::uint32_t n)
{
    const std::wstring& code = entry.code;
    list.emplace_back(std::uint8_t(5), entry.address, std::wstring(),
                      code.size() < n ? code : code.substr(code.size() - n));
}

bool short_codes_clash(const short_code_t& a, const short_code_t& b) { return a.code == b.code && !a.code.empty(); }

std::wstring short_code_entry_name(const std::vector<short_code_t>& entries, std::uint32_t address)
{
    for (const short_code_t& entry : entries)
        if (entry.address == address)
            return entry.name;
    return translate(L"Unknown");
}

void find_duplicate_short_codes(std::wstring& out, std::vector<short_code_t>& entries, std::uint32_t n)
{
    out.clear();
    if (n == 0 || n == 8)
        return;
    std::vector<short_code_t> extended;
    extended.reserve(entries.size() * 2);
    for (const short_code_t& entry : entries) {
        extended.push_back(entry);
        if (entry.code.size() > n)
            add_short_code_suffix_entry(entry, extended, n);
    }
    std::stable_sort(extended.begin(), extended.end(),
                     [](const short_code_t& a, const short_code_t& b) { return a.code < b.code; });
    if (extended.size() < 2)
        return;
    for (std::size_t i = 0; i + 1 < extended.size(); ++i) {
        if (short_codes_clash(extended[i], extended[i + 1])) {
            out = format_t(translate(L"%1 and %2 have both %3 as short code")) %
                  short_code_entry_name(entries, extended[i].address) %
                  short_code_entry_name(entries, extended[i + 1].address) % extended[i].code;
            return;
        }
    }
    entries = std::move(extended);
}

} // namespace plant
