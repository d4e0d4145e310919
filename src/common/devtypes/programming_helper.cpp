#include "devtypes/programming_helper.hpp"

#include "base/text.hpp"

namespace net {

std::wstring programming_helper_t::left_out_text(const std::wstring& what)
{
    return (format_t(translate(L"%1 not programmed: not available in this version")) % what).str();
}

} // namespace net
