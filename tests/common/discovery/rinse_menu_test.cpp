// The devices view's "Rinse" entry, as the program installs it: the plant's device signatures
// go and the document's update handler with them.
#include <memory>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "core/pad_value.hpp"
#include "discovery/discovery_dialog.hpp"
#include "discovery/install.hpp"
#include "gui/headless_factory.hpp"
#include "programming/signatures.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"
#include "support/restore.hpp"
#include "views/devices_view.hpp"

namespace {

struct rinse_counted_handler_t : doc::update_handler_t {
    explicit rinse_counted_handler_t(int& destroyed) : destroyed_(destroyed) {}
    ~rinse_counted_handler_t() override { ++destroyed_; }
    int& destroyed_;
};

TEST(RinseMenu, EntryOfTheDevicesViewRemovesTheSignaturesAndTheHandler)
{
    test::restore_t view_services(doc::devices_view_services());
    test::restore_t discovery_services(plant::discovery_services());
    test::restore_t discovery_window(gui::main_window_commands());
    test::restore_t level(opt::debug_level.value, 1);
    plant::install_discovery();

    static test::test_type_t root_type(L"devroot", doc::system_kind_independent);
    static test::test_type_t block_type(L"rinse-test-block", doc::system_kind_plim);
    test::test_document_t document;
    test::doc_builder_t build(document);
    auto root = build.node(L"root", &root_type);
    auto tree = build.pad(root, plant::plimplant_e);
    auto block = build.device(L"Block", &block_type, L"0A0B0C");
    build.attach(block, tree);
    net::details::signature_t signature;
    signature.md5.value[0] = 1;
    signature.packets = {L"01-02"};
    plant::add_own_pad(document.plant_, block, boost::make_shared<plant::pad_value_signature_t>(signature));

    gui::headless::window_t frame(gui::headless::window_kind_e::frame_e);
    std::unique_ptr<gui::widget_factory_t> notebook(frame.make_notebook(nullptr));
    std::unique_ptr<gui::menu_item_t> menu(frame.make_menu(L"Edit"));
    auto view = doc::view_tree_t::create(document, notebook.get());
    int destroyed = 0;
    document.set_update_handler(std::make_shared<rinse_counted_handler_t>(destroyed));
    view->activate(menu.get());

    ASSERT_TRUE(dynamic_cast<gui::headless::fake_menu_t&>(*menu).choose(L"Rinse"));

    EXPECT_TRUE(net::details::collect_signature_pads(document.plant_).empty());
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_EQ(document.get_undo_list().size(), 1u);
    view->activate(nullptr);
}

} // namespace
