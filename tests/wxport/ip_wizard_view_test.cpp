// The IP creation wizards as an installer meets them in a new "Zefra Multi server" plant: a
// call server added from the palette, then the IP block page on it (with its block count),
// Ok building one block with its sub-block and unit as one undo step; the porters-group page,
// the Kestro unit page and the IP unit page with its receiver types. Screenshots of the pages
// go to the test output ("ip_wizards/*.png").
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant_types.hpp"
#include "devtypes/dragndrop.hpp"
#include "views/devices_view.hpp"
#include "wxport/tree.hpp"
#include "wxport/windows.hpp"
#include "main_window_fixture.hpp"
#include "wx_page_support.hpp"
#include "wx_test_support.hpp"

namespace {

template <class W>
void find_all(wxWindow* window, std::vector<W*>& found)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* w = dynamic_cast<W*>(child))
            found.push_back(w);
        find_all(child, found);
    }
}

std::vector<std::wstring> label_texts(wxDialog& dialog)
{
    std::vector<wxStaticText*> labels;
    find_all(&dialog, labels);
    std::vector<std::wstring> texts;
    // A long label wraps on the page: its words, one space apart.
    for (wxStaticText* label : labels) {
        std::wstring text = label->GetLabel().ToStdWstring();
        std::replace(text.begin(), text.end(), L'\n', L' ');
        texts.push_back(text);
    }
    return texts;
}

class wx_ip_wizards : public wxtest::main_window_test {
protected:
    void TearDown() override
    {
        view_ = nullptr;
        document_.reset();
        if (window_)
            window_->set_document(nullptr);
        wxtest::run_for(20);
        wxtest::main_window_test::TearDown();
    }

    void open_new(const wchar_t* title)
    {
        const auto& types = doc::document_types();
        for (std::size_t i = 0; i < types.size(); ++i)
            if (std::wstring(types[i].title) == title)
                window_->new_document(i, false);
        document_ = window_->get_document();
        ASSERT_TRUE(document_);
        ASSERT_EQ(document_->get_system_title(), title);
        view_ = dynamic_cast<doc::view_tree_t*>(document_->get_views().front().get());
        ASSERT_NE(view_, nullptr);
        plant_tree_ = dynamic_cast<gui::wx::wx_tree_t*>(view_->plant_tree());
        palette_ = dynamic_cast<gui::wx::wx_tree_t*>(view_->palette());
        ASSERT_TRUE(plant_tree_ && palette_);
        wxtest::run_for(50);
    }

    wxTreeItemId find(gui::wx::wx_tree_t* tree, const std::wstring& text)
    {
        return wxtest::find_tree_item(tree->native(), tree->native()->GetRootItem(), text);
    }

    // "Add" of the palette entry of the type onto the tree item; `act` plays the page.
    bool add(const std::wstring& key, const wxTreeItemId& target, const std::function<void(wxDialog&)>& act)
    {
        const wxTreeItemId entry = find(palette_, doc::registered_device_type(key).get_display_name());
        EXPECT_TRUE(entry.IsOk()) << to_utf8(key);
        if (!entry.IsOk())
            return false;
        view_->on_selection_changed(plant_tree_->item_of(target));
        return wxtest::with_dialog(
            [&] { view_->add_from_palette(plant_tree_->item_of(target), palette_->item_of(entry)); }, act);
    }

    // Runs the type's page on the document, saves its screenshot and cancels it.
    void shoot_page(const std::wstring& key, const std::string& shot, std::vector<std::wstring>& labels,
                    std::vector<std::wstring>* receiver_entries = nullptr)
    {
        std::unique_ptr<doc::build_wizard_t> wizard(doc::registered_device_type(key).make_build_wizard());
        ASSERT_TRUE(wizard);
        const bool seen = wxtest::with_dialog([&] { EXPECT_FALSE(wizard->run(*document_)); },
                                              [&](wxDialog& dialog) {
                                                  labels = label_texts(dialog);
                                                  if (receiver_entries) {
                                                      std::vector<wxComboBox*> combos;
                                                      find_all(&dialog, combos);
                                                      ASSERT_FALSE(combos.empty());
                                                      wxComboBox* receivers = combos.back();
                                                      for (unsigned i = 0; i < receivers->GetCount(); ++i)
                                                          receiver_entries->push_back(
                                                              receivers->GetString(i).ToStdWstring());
                                                      receivers->SetSelection(1);
                                                  }
                                                  wxtest::run_for(100);
                                                  save(&dialog, shot);
                                                  dialog.EndModal(0);
                                              });
        EXPECT_TRUE(seen) << shot;
    }

    void save(wxWindow* window, const std::string& shot)
    {
        std::filesystem::create_directories(wxtest::output_folder() + "/ip_wizards");
        const std::string path = wxtest::save_screenshot(window, "ip_wizards/" + shot);
        EXPECT_FALSE(path.empty());
        std::printf("%s: %s\n", shot.c_str(), path.c_str());
    }

    std::shared_ptr<doc::document_t> document_;
    doc::view_tree_t* view_ = nullptr;
    gui::wx::wx_tree_t* plant_tree_ = nullptr;
    gui::wx::wx_tree_t* palette_ = nullptr;
};

TEST_F(wx_ip_wizards, a_block_with_its_sub_block_and_unit_is_added_from_the_palette)
{
    frame_->SetSize(0, 0, 1000, 700);
    open_new(L"Zefra Multi server");
    const wxTreeItemId root = plant_tree_->native()->GetRootItem();
    ASSERT_TRUE(add(L"server_sip", root, [](wxDialog& dialog) {
        if (auto* own = dynamic_cast<gui::wx::wxMyDialog*>(&dialog))
            own->handle_key(WXK_RETURN, wxMOD_NONE);
    }));
    wxtest::run_for(100);
    const std::wstring server_name = doc::registered_device_type(L"server_sip").get_display_name();
    wxTreeItemId server;
    ASSERT_TRUE(wxtest::run_until([&] { return (server = find(plant_tree_, server_name)).IsOk(); }));

    const std::size_t steps = document_->get_undo_list().size();
    std::vector<std::wstring> labels;
    std::vector<std::wstring> block_counts;
    ASSERT_TRUE(add(L"block-ip", server, [&](wxDialog& dialog) {
        labels = label_texts(dialog);
        std::vector<wxComboBox*> combos;
        find_all(&dialog, combos);
        ASSERT_GE(combos.size(), 3u);
        for (unsigned i = 0; i < combos[0]->GetCount(); ++i)
            block_counts.push_back(combos[0]->GetString(i).ToStdWstring());
        wxtest::run_for(100);
        save(&dialog, "ip_block_page");
        if (auto* own = dynamic_cast<gui::wx::wxMyDialog*>(&dialog))
            own->handle_key(WXK_RETURN, wxMOD_NONE);
    }));
    wxtest::run_for(100);
    EXPECT_EQ(block_counts.size(), 16u) << "the block count of a multi-server plant";
    EXPECT_EQ(std::count(labels.begin(), labels.end(), L"How many?"), 2);
    EXPECT_EQ(document_->get_undo_list().size(), steps + 1) << "one run, one undo step";
    EXPECT_EQ(plant::get_child_nodes(document_->plant_, plant::find_root_node(document_->plant_),
                                     plant::tree_categories())
                  .size(),
              1u);
    std::vector<void*> units;
    doc::find_vertices_of_type(*document_, L"user-ip", units);
    EXPECT_EQ(units.size(), 1u);
    EXPECT_TRUE(wxtest::messages().empty());
    save(frame_, "block_built");
}

TEST_F(wx_ip_wizards, the_group_kestro_and_unit_pages)
{
    frame_->SetSize(0, 0, 1000, 700);
    open_new(L"Zefra Multi server");
    std::vector<std::wstring> labels;
    shoot_page(L"porter_group", "porters_group_page", labels);
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Porters Group", L"Porter", L"Description:", L"How many?"}));
    shoot_page(L"user-kestro", "kestro_unit_page", labels);
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"How many Kestro Unit", L"Kestro Unit description"}));
    std::vector<std::wstring> receivers;
    shoot_page(L"user-ip", "ip_unit_page", labels, &receivers);
    EXPECT_EQ(receivers, (std::vector<std::wstring>{L"None", L"IP receiver", L"Mobile App", L"Generic SIP", L"Plenar IP",
                                                    L"PN 7/10\"", L"Kestro IP Slave", L"Wenli IP", L"Vosk V IP Slave"}));
}

} // namespace
