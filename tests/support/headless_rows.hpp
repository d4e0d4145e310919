#pragma once
// Finding a page's controls by the caption of their row, in a headless window.
#include <string>

#include "gui/headless_factory.hpp"

namespace test {

// The combo on the line of a row's caption (editable combos are made before their caption is
// laid out, so creation order does not tell).
inline gui::headless::fake_combo_t& combo_beside(gui::headless::window_t& panel, const std::wstring& caption)
{
    const auto label = panel.label(caption).rect();
    for (auto* widget : panel.widgets_of(gui::headless::widget_kind_e::combo_e)) {
        auto& combo = dynamic_cast<gui::headless::fake_combo_t&>(*widget);
        if (combo.rect().y == label.y && combo.rect().x > label.x)
            return combo;
    }
    throw gui::headless::not_found_t("no combo beside the caption");
}

} // namespace test
