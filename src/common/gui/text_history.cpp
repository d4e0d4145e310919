#include "gui/text_history.hpp"

#include <algorithm>

#include "gui/aspects.hpp"

namespace gui {

void read_text_with_history(combo_t& combo, std::wstring& text, std::vector<std::wstring>& history)
{
    text = combo.get_text();
    if (!text.empty() && std::find(history.begin(), history.end(), text) == history.end())
        history.push_back(text);
}

void write_text_with_history(combo_t& combo, const std::wstring& text, const std::vector<std::wstring>& history)
{
    int value = 0;
    for (auto entry = history.rbegin(); entry != history.rend(); ++entry)
        combo.append(*entry, value++);
    combo.set_text(text);
}

} // namespace gui
