// Copy in one plant, paste in another, as an installer does it in the main window on a real
// display (the system clipboard between the two): every device kind that the target plant
// can hold lands under the chosen node with its own branch, and every other is refused in
// the status bar with the device and the plant named. No box ever shows a program's own
// check text.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "core/plant_archive.hpp"
#include "views/devices_view.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_page_support.hpp"
#include "wx_test_support.hpp"

namespace {

std::wstring plant_path(const char* file)
{
    return from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + file);
}

// The names of the nodes below `vertex` (the devices tree's branch, depth first).
void branch_names(const plant::plant_t& plant, plant::vertex_handle_t vertex, std::vector<std::wstring>& out)
{
    for (plant::vertex_handle_t child : plant::get_child_nodes(plant, vertex, plant::tree_categories())) {
        out.push_back(plant.data(child).get_name());
        branch_names(plant, child, out);
    }
}

struct paste_case_t {
    const char* name;
    const char* source_file;
    const wchar_t* copied;
    const char* target_file;
    const wchar_t* target;
    // True: pasted under the target; false: refused with the reason in the status bar.
    bool pasted;
};

class wx_paste_across_plants : public wxtest::main_window_test, public ::testing::WithParamInterface<paste_case_t> {
protected:
    void TearDown() override
    {
        view_ = nullptr;
        tree_ = nullptr;
        if (window_)
            window_->set_document(nullptr);
        wxtest::run_for(20);
        wxtest::main_window_test::TearDown();
    }

    bool open(const char* file)
    {
        view_ = nullptr;
        tree_ = nullptr;
        if (!window_->open_file(plant_path(file)))
            return false;
        wxtest::run_for(50);
        wxtest::take_duplicated_address_boxes();
        document_ = window_->get_document().get();
        view_ = document_ ? dynamic_cast<doc::view_tree_t*>(document_->get_views().front().get()) : nullptr;
        auto* wx_tree = view_ ? dynamic_cast<gui::wx::wx_tree_t*>(view_->plant_tree()) : nullptr;
        tree_ = wx_tree ? wx_tree->native() : nullptr;
        return tree_ != nullptr;
    }

    // The node of the plant with this name (the first one), as the tree shows it selected.
    plant::vertex_handle_t select(const std::wstring& name)
    {
        plant::vertex_handle_t found = nullptr;
        plant::for_each_vertex(document_->plant_, [&](plant::vertex_handle_t v) {
            if (!found && document_->plant_.data(v).type() == plant::node_e && document_->plant_.data(v).get_name() == name)
                found = v;
        });
        if (!found)
            return nullptr;
        gui::tree_item_t* item = view_->wrapper().reveal_item(found);
        if (!item)
            return nullptr;
        view_->plant_tree()->select_item(item);
        wxtest::run_for(30);
        return found;
    }

    std::wstring status_texts() const
    {
        std::wstring texts;
        if (wxStatusBar* bar = frame_->GetStatusBar())
            for (int i = 0; i < bar->GetFieldsCount(); ++i)
                texts += bar->GetStatusText(i).ToStdWstring() + L"|";
        return texts;
    }

    doc::document_t* document_ = nullptr;
    doc::view_tree_t* view_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
};

TEST_P(wx_paste_across_plants, lands_under_the_target_or_is_refused_with_a_reason)
{
    const paste_case_t& c = GetParam();
    ASSERT_TRUE(open(c.source_file));
    const plant::vertex_handle_t copied = select(c.copied);
    ASSERT_NE(copied, nullptr) << to_utf8(c.copied);
    std::vector<std::wstring> copied_branch{document_->plant_.data(copied).get_name()};
    branch_names(document_->plant_, copied, copied_branch);
    wxtest::choose_edit_entry(frame_, "Copy");
    ASSERT_TRUE(wxtest::messages().empty()) << to_utf8(wxtest::messages().front().text);

    ASSERT_TRUE(open(c.target_file));
    const plant::vertex_handle_t target = select(c.target);
    ASSERT_NE(target, nullptr) << to_utf8(c.target);
    std::vector<std::wstring> before;
    branch_names(document_->plant_, target, before);
    const std::vector<plant::vertex_handle_t> children_before =
        plant::get_child_nodes(document_->plant_, target, plant::tree_categories());
    const std::size_t vertices = document_->plant_.num_vertices();
    wxtest::choose_edit_entry(frame_, "Paste");

    // No box at all: a paste says what it did in the status bar.
    for (const wxtest::message_t& shown : wxtest::messages())
        ADD_FAILURE() << "box: " << to_utf8(shown.text);
    const std::wstring status = status_texts();
    std::vector<std::wstring> after;
    branch_names(document_->plant_, target, after);
    if (c.pasted) {
        ASSERT_NE(status.find(L"Data pasted successfully."), std::wstring::npos) << to_utf8(status);
        // The copied top lands under the target, beside what the target held, with the nodes
        // of its branch that this plant kind offers.
        ASSERT_GT(after.size(), before.size()) << ::testing::PrintToString(after);
        std::vector<plant::vertex_handle_t> added;
        for (plant::vertex_handle_t child : plant::get_child_nodes(document_->plant_, target, plant::tree_categories()))
            if (std::find(children_before.begin(), children_before.end(), child) == children_before.end())
                added.push_back(child);
        ASSERT_EQ(added.size(), 1u);
        const plant::vertex_handle_t pasted = added.front();
        EXPECT_EQ(document_->plant_.data(pasted).get_name(), copied_branch.front());
        std::vector<std::wstring> pasted_branch;
        branch_names(document_->plant_, pasted, pasted_branch);
        EXPECT_GE(pasted_branch.size() + 1, copied_branch.size() / 2) << ::testing::PrintToString(pasted_branch);
        for (const std::wstring& name : pasted_branch)
            EXPECT_NE(std::find(copied_branch.begin(), copied_branch.end(), name), copied_branch.end()) << to_utf8(name);
        // The links still fit together as a plant file needs them.
        EXPECT_NO_THROW(plant::check_loaded_links(document_->plant_));
    } else {
        // Nothing added; the status bar says why, naming the target or the plant.
        EXPECT_EQ(document_->plant_.num_vertices(), vertices);
        EXPECT_EQ(after, before);
        EXPECT_EQ(status.find(L"Cannot paste data. - "), status.find(L"|") + 1) << to_utf8(status);
        const std::wstring plant_name =
            document_->plant_.data(plant::find_root_node(document_->plant_)).get_name();
        EXPECT_TRUE(status.find(c.target) != std::wstring::npos || status.find(plant_name) != std::wstring::npos)
            << to_utf8(status);
    }
    // Never a program's own check text (an expression) in the status bar either.
    EXPECT_EQ(status.find(L"=="), std::wstring::npos) << to_utf8(status);
    EXPECT_EQ(status.find(L"->"), std::wstring::npos) << to_utf8(status);
}

const paste_case_t paste_cases[] = {
    // A modular panel with its modules and relays: a block takes it; a plant root does not, nor
    // do plant kinds without it.
    {"modular_panel_to_multi_block", "modular_plim.quor-zefra", L"plate-modzefra-a", "blocks.quor-zefra",
     L"Block Zefra", true},
    {"modular_panel_to_other_multi_block", "modular_plim.quor-zefra", L"plate-modzefra-a",
     "receivers_plim.quor-zefra", L"Block Zefra", true},
    {"modular_panel_to_single_block_root", "modular_plim.quor-zefra", L"plate-modzefra-a", "plim.quor-zefra",
     L"Zefra/Single block Plant", false},
    {"modular_panel_to_tarn", "modular_plim.quor-zefra", L"plate-modzefra-a", "blocks_tarn.quor-tarn", L"Block Tarn",
     false},
    {"modular_panel_to_gsm", "modular_plim.quor-zefra", L"plate-modzefra-a", "gsm_panel.quor-zefra", L"GSM block Plant",
     false},
    // An I/O module with its expansion module.
    {"io_module_to_single_block_root", "io_nodes.quor-zefra", L"TSN08", "modular_plim.quor-zefra",
     L"Zefra/Single block Plant", false},
    {"io_module_to_tarn", "io_nodes.quor-zefra", L"TSN08", "blocks_tarn.quor-tarn", L"Block Tarn", false},
    // A receiver.
    {"receiver_to_multi_block", "receivers_plim.quor-zefra", L"Hall", "blocks.quor-zefra", L"Block Zefra", false},
    {"receiver_to_tarn", "receivers_plim.quor-zefra", L"Hall", "tarn.quor-tarn", L"Plant Tarn", false},
};

INSTANTIATE_TEST_SUITE_P(kinds, wx_paste_across_plants, ::testing::ValuesIn(paste_cases),
                         [](const ::testing::TestParamInfo<paste_case_t>& info) { return info.param.name; });

} // namespace
