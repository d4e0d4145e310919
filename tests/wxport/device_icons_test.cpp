// The pictures the devices trees and the palette show: every registered device type's icon,
// its "master-" picture and their state images, read from the program's resources by the
// image list the trees use, at every icon size.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include <wx/image.h>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/nodes.hpp"
#include "views/tree_wrapper.hpp"
#include "wxport/app.hpp"
#include "wxport/image_list.hpp"

namespace {

const std::wstring graphics = from_utf8(std::string(LZ_SOURCE_DIR) + "/resources/Graphics/");

// Every registered type's icon with the keys of the types that use it.
std::map<std::wstring, std::set<std::wstring>> registered_icons()
{
    // The program's start-up registers the device types of every layer.
    wxtest::install_program_services();
    std::map<std::wstring, std::set<std::wstring>> icons;
    for (const doc::device_type_entry_t& entry : doc::device_type_registry()) {
        doc::device_type_info_t* type = entry.factory_ ? entry.factory_() : nullptr;
        icons[type ? type->get_icon() : std::wstring()].insert(entry.key_);
    }
    return icons;
}

std::wstring keys_of(const std::set<std::wstring>& keys)
{
    std::wstring text;
    for (const std::wstring& key : keys)
        text += (text.empty() ? L"" : L", ") + key;
    return text;
}

// Pixels the picture covers.
int covered_pixels(const wxImage& image)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!image.HasAlpha() || image.GetAlpha(x, y) > 0)
                ++count;
    return count;
}

TEST(device_icons, every_registered_type_has_its_picture_in_every_state_and_size)
{
    const auto icons = registered_icons();
    ASSERT_GT(icons.size(), 20u);
    const struct {
        const wchar_t* state;
        const wchar_t* overlay;
    } states[] = {{L"U", L"unassigned.ico"}, {L"E", L"edited.ico"}, {L"D", L"disable.ico"}, {L"D", L"delete.ico"}};
    for (const int size : {16, 24, 32}) {
        gui::wx::wx_image_list_t list(graphics, size);
        for (const auto& [icon, keys] : icons) {
            SCOPED_TRACE(to_utf8(L"size " + std::to_wstring(size) + L", icon \"" + icon + L"\" of " + keys_of(keys)));
            ASSERT_FALSE(icon.empty());
            for (const std::wstring& picture : {icon, gui::make_icon_name(icon, L"master")}) {
                const int plain = list.add(picture);
                ASSERT_NE(plain, -1) << to_utf8(picture) << " is not in the resources";
                const wxImage image = list.image_at(plain);
                EXPECT_EQ(image.GetWidth(), size);
                EXPECT_GT(covered_pixels(image), size * size / 5) << to_utf8(picture) << " is nearly empty";
                for (const auto& s : states) {
                    // A state image is a picture of its own, not the plain one again.
                    const std::wstring name = gui::make_icon_name(picture, s.state) + L"+" + s.overlay;
                    const int composed = list.add_overlay(picture, s.overlay, name, false);
                    EXPECT_NE(composed, -1) << to_utf8(name);
                    EXPECT_NE(composed, plain) << to_utf8(name) << ": no overlay";
                }
            }
        }
        EXPECT_NE(list.add(L"nodrop.ico"), -1);
    }
}

TEST(device_icons, master_pictures_differ_from_the_plain_ones_and_types_of_families_differ)
{
    const auto icons = registered_icons();
    gui::wx::wx_image_list_t list(graphics, 16);
    auto pixels = [&](const std::wstring& name) {
        const wxImage image = list.image_at(list.add(name));
        return std::string(reinterpret_cast<const char*>(image.GetData()), 16 * 16 * 3);
    };
    for (const auto& [icon, keys] : icons)
        EXPECT_NE(pixels(icon), pixels(gui::make_icon_name(icon, L"master"))) << to_utf8(icon);
    // A panel, a user, a block's plant, a module and a camera look different.
    std::set<std::string> seen;
    for (const wchar_t* icon : {L"plate.ico", L"user.ico", L"plant.ico", L"moduledin.ico", L"camera.ico", L"badge.ico"})
        EXPECT_TRUE(seen.insert(pixels(icon)).second) << to_utf8(icon);
}

TEST(device_icons, every_pad_shown_in_the_trees_has_its_picture)
{
    gui::wx::wx_image_list_t list(graphics, 16);
    int pads = 0;
    for (int category = 0; category < plant::category_count; ++category) {
        const plant::pad_t pad(static_cast<plant::category_t>(category), 1);
        const std::wstring icon = pad.get_icon(nullptr, nullptr);
        if (icon.empty())
            continue;
        ++pads;
        EXPECT_NE(list.add(icon), -1) << to_utf8(icon) << " of pad " << category;
    }
    EXPECT_GT(pads, 0);
}

} // namespace
