#include "base/natural_name.hpp"

#include "base/text.hpp"

namespace {

// <0, 0, >0 as a is before, equal to or after b by the rule above (without the final
// plain-text tie-break).
int natural_compare(const std::wstring& a, std::size_t ia, const std::wstring& b, std::size_t ib)
{
    while (true) {
        std::size_t da = ia;
        while (da < a.size() && !is_decimal_digit(a[da]))
            ++da;
        std::size_t db = ib;
        while (db < b.size() && !is_decimal_digit(b[db]))
            ++db;
        const bool same_prefix = da < a.size() && db < b.size() && da - ia == db - ib &&
                                 a.compare(ia, da - ia, b, ib, db - ib) == 0;
        if (!same_prefix)
            return a.compare(ia, std::wstring::npos, b, ib, std::wstring::npos);

        // The numbers: skip leading zeros, then the longer one is larger, then digit by digit.
        std::size_t ea = da;
        while (ea < a.size() && is_decimal_digit(a[ea]))
            ++ea;
        std::size_t eb = db;
        while (eb < b.size() && is_decimal_digit(b[eb]))
            ++eb;
        std::size_t za = da;
        while (za + 1 < ea && a[za] == L'0')
            ++za;
        std::size_t zb = db;
        while (zb + 1 < eb && b[zb] == L'0')
            ++zb;
        if (ea - za != eb - zb)
            return ea - za < eb - zb ? -1 : 1;
        if (const int c = a.compare(za, ea - za, b, zb, eb - zb))
            return c;
        ia = ea;
        ib = eb;
    }
}

} // namespace

bool natural_name_less(const std::wstring& a, const std::wstring& b)
{
    if (const int c = natural_compare(a, 0, b, 0))
        return c < 0;
    return a < b;
}
