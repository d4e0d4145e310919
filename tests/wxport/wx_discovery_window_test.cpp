// The discovery window on a real display for a plant holding found devices: the plant tree
// with the found devices after the root's own children, and a screenshot
// ("discovery_window.png" in the test output folder; the path is printed). And, with every
// device type the program registers, what a search brings in leaves a plant opened from its
// file whole when the window closes.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/nodes.hpp"
#include "core/transaction.hpp"
#include "discovery/device_detection.hpp"
#include "discovery/discovery_dialog.hpp"
#include "discovery/found_devices.hpp"
#include "support/source_dir.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "wx_test_support.hpp"

namespace {

doc::device_type_info_t* discovery_wx_type(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

// A plant with its root and one placed device; the program's own device types.
class discovery_wx_document_t : public doc::document_t {
public:
    discovery_wx_document_t()
    {
        root = plant_.add_vertex(boost::make_shared<plant::node_named_t>(L"Devices", discovery_wx_type(L"devroot")));
        const plant::vertex_handle_t pad = plant_.add_vertex(boost::make_shared<plant::pad_t>(plant::ipplant_e, 64));
        plant_.add_edge(root, pad, 0, plant::own_pad_color_e);
        const plant::vertex_handle_t placed = plant_.add_vertex(
            boost::make_shared<plant::node_physical_t>(L"Entrance", discovery_wx_type(L"unknown"), L"4C0001"));
        plant_.add_edge(pad, placed, 0, plant::attach_color_e);
    }
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Test plant"; }
    const doc::device_type_ref_t* get_device_types() const override { return types; }

    static constexpr doc::device_type_ref_t types[] = {{L"devroot", 0, true},     {L"unknown", 1, true},
                                                        {L"unknown-tarn", 1, true}, {L"badge", 1, true},
                                                        {nullptr, 0, false}};
    plant::vertex_handle_t root = nullptr;
};

TEST(discovery_window_wx, shows_the_found_devices_after_the_plant)
{
    discovery_wx_document_t document;
    ASSERT_NE(discovery_wx_type(L"unknown"), nullptr);
    // What a search brings in: a Plim device, a Tarn device and a badge.
    std::vector<std::wstring> found_names;
    {
        doc::transaction_t transaction(document);
        const net::detected_device_t found[] = {
            {net::details::detected_type_key(0x99, false), L"991234"},
            {net::details::detected_type_key(0x12, true), L"12345678"},
            {doc::typeinfo::badge_user, L"123456789ABC"},
        };
        for (const auto& device : found) {
            const plant::vertex_handle_t v = plant::insert_found_device(document, device.type, device.identifier);
            ASSERT_NE(v, nullptr) << to_utf8(device.type);
            found_names.push_back(document.plant_.data(v).get_name());
        }
    }

    gui::discovery_dialog_t dialog(document);
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.end(99); });
    watchdog.StartOnce(15000);
    std::vector<std::wstring> children;
    std::string shot;
    wxTheApp->CallAfter([&] {
        auto* window = dynamic_cast<gui::wx::wx_widget_factory_base_t&>(dialog.factory()).get_window();
        ASSERT_TRUE(wxtest::run_until([&] { return window->IsShownOnScreen(); }));
        wxtest::run_for(200);
        auto* tree = dynamic_cast<gui::wx::wx_tree_t*>(dialog.tree())->native();
        const wxTreeItemId root = tree->GetRootItem();
        ASSERT_TRUE(root.IsOk());
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(root, cookie); child.IsOk(); child = tree->GetNextChild(root, cookie))
            children.push_back(tree->GetItemText(child).ToStdWstring());
        shot = wxtest::save_screenshot(window, "discovery_window");
        for (wxWindow* child : window->GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == "Close") {
                wxCommandEvent click(wxEVT_BUTTON, button->GetId());
                click.SetEventObject(button);
                button->Command(click);
            }
    });
    EXPECT_EQ(dialog.show(), 0);
    std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(shot.empty());
    std::vector<std::wstring> expected{L"Entrance"};
    expected.insert(expected.end(), found_names.begin(), found_names.end());
    EXPECT_EQ(children, expected);
    EXPECT_TRUE(document.get_views().empty());
}

// Every device type a search can report (each type with a product code, the unknown Plim and
// Tarn devices, a badge): the program's own type builds the found device with its parts
// (built-in modules, relays, pads, address entries, labels) on a reference plant read from its
// file, whose upgrade left changes pending. When the window closes right after the search,
// the plant saves the bytes it saved before and its history is empty; when the installer made
// a step of their own after the search, that step stays and every vertex the search made
// leaves.
TEST(discovery_window_wx, what_a_search_builds_for_each_type_leaves_with_the_window)
{
    wxtest::install_program_services();
    std::vector<std::wstring> keys{doc::typeinfo::unknown, doc::typeinfo::unknown_tarn, doc::typeinfo::badge_user};
    for (const doc::device_type_entry_t& entry : doc::device_type_registry())
        if (doc::device_type_info_t* type = entry.factory_ ? entry.factory_() : nullptr; type && type->get_product_code() >= 0)
            keys.push_back(entry.key_);
    ASSERT_GT(keys.size(), 10u);
    const plant::discovery_services_t saved_services = plant::discovery_services();
    plant::discovery_services().found_sound = [] {};
    std::size_t with_parts = 0;
    for (const char* file : {"blocks.quor-zefra", "blocks_tarn.quor-tarn"})
        for (const std::wstring& key : keys)
            for (const bool installer_step : {false, true}) {
                SCOPED_TRACE(std::string(file) + " " + to_utf8(key) + (installer_step ? " with a step of the installer" : ""));
                std::unique_ptr<doc::document_t> document = doc::open_document_file(
                    from_utf8((std::filesystem::path(LZ_SOURCE_DIR) / "tests/data/plants" / file).string()));
                ASSERT_NE(document, nullptr);
                const std::string opened = doc::save_document_to_bytes(*document);
                std::set<std::uint32_t> ids;
                plant::for_each_vertex(document->plant_,
                                       [&](plant::vertex_handle_t v) { ids.insert(document->plant_.get_vertex_id(v)); });
                const std::uint32_t next_id = document->plant_.get_next_id();
                const bool carried = document->has_carried_changes();

                plant::discovery_services().detect = [&key](doc::document_t&, const auto& found) {
                    found(key, key == doc::typeinfo::badge_user ? std::wstring(L"123456789ABC") : std::wstring(L"0A1B2C"));
                    return true;
                };
                gui::discovery_dialog_t dialog(*document);
                dialog.on_search();
                const std::size_t made = document->plant_.num_vertices() - ids.size();
                if (made == 0)
                    continue; // the type builds no node from a bare identifier
                with_parts += made > 1 ? 1 : 0;
                if (installer_step) {
                    doc::transaction_t transaction(*document);
                    const plant::vertex_handle_t note =
                        document->add_vertex(boost::make_shared<plant::node_named_t>(L"Installer's note", nullptr));
                    ids.insert(document->plant_.get_vertex_id(note));
                }
                dialog.take_back_found();

                std::set<std::uint32_t> left;
                plant::for_each_vertex(document->plant_,
                                       [&](plant::vertex_handle_t v) { left.insert(document->plant_.get_vertex_id(v)); });
                EXPECT_EQ(left, ids) << made << " vertices made by the search";
                if (installer_step) {
                    // The upgrade's changes went with the installer's step, as a first step takes them.
                    EXPECT_EQ(document->get_undo_list().size(), 3u) << "search, the installer's step, the take-back";
                    continue;
                }
                EXPECT_EQ(document->has_carried_changes(), carried) << "the upgrade's changes stay pending";
                EXPECT_EQ(doc::save_document_to_bytes(*document), opened);
                EXPECT_FALSE(document->can_undo());
                EXPECT_TRUE(document->is_saved());
                EXPECT_EQ(document->plant_.get_next_id(), next_id);
            }
    plant::discovery_services() = saved_services;
    EXPECT_GT(with_parts, 4u) << "types that build parts with their device";
}

} // namespace
