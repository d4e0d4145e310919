#include "devtypes/count_refusal.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"

namespace gui {

std::wstring invalid_count_text(const std::wstring& question, std::uint32_t first, std::uint32_t last)
{
    return std::wstring(translate(L"Invalid value entered.")) + L" " +
           static_cast<std::wstring>(format_t(translate(L"%1: enter a whole number from %2 to %3.")) % question %
                                     first % last);
}

void show_invalid_count(const std::wstring& question, std::uint32_t first, std::uint32_t last)
{
    msg_box_t box(mb_ok_e);
    box << invalid_count_text(question, first, last);
    box.show();
}

} // namespace gui
