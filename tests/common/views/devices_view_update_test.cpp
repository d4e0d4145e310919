// The devices view installs the background update handler when "smart_update" is set as it is
// made; otherwise the document keeps the default handler and every change flags at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "base/text.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "core/document_file.hpp"
#include "core/pad_value.hpp"
#include "core/plant_types.hpp"
#include "core/view.hpp"
#include "devtypes/node_gsm.hpp"
#include "programming/background_update.hpp"
#include "shell/config.hpp"
#include "views/devices_view.hpp"
#include "views_fixture.hpp"

namespace {

using plant::vertex_handle_t;

// The configuration of a fresh folder, with "smart_update" as given, while it lives; then the
// store reads the user's own again.
class smart_update_scope_t {
public:
    explicit smart_update_scope_t(bool smart_update)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lz-update-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        root_ = pattern;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
            saved_[name].emplace(name);
            ::setenv(name, (root_ / name).c_str(), 1);
        }
        cfg::get_config_store().reload();
        cfg::get_config()->smart_update = smart_update;
    }
    ~smart_update_scope_t()
    {
        saved_.clear();
        cfg::get_config_store().reload();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

private:
    std::filesystem::path root_;
    std::map<std::string, std::optional<shell_test::saved_env_t>> saved_;
};

const doc::device_type_ref_t update_table[] = {{L"devroot", 0, true}, {nullptr, 0, false}};

TEST(devices_view_update, installs_the_background_handler_only_with_smart_update)
{
    for (bool smart_update : {true, false}) {
        SCOPED_TRACE(smart_update);
        smart_update_scope_t config(smart_update);
        test::test_document_t document;
        document.table_ = update_table;
        views_test::plant_builder_t build(document);
        const vertex_handle_t root = build.node(L"devroot", L"root", nullptr);
        const vertex_handle_t plate = build.node(L"plate_plim", L"Plate", root, true);
        auto& node = dynamic_cast<plant::node_physical_t&>(document.plant_.data(plate));
        node.identifier_ = L"00AA01";
        node.edited_ = false;
        build.plant.add_edge(plate, build.plant.add_vertex(boost::make_shared<plant::pad_value_signature_t>()), 0,
                             plant::own_pad_color_e);
        auto view = doc::view_tree_t::create(document, nullptr);

        auto* handler = dynamic_cast<net::update_handler_background_t*>(&document.get_update_handler());
        EXPECT_EQ(handler != nullptr, smart_update);
        // A signed device is left to the check with the handler, flagged at once without it.
        boost::shared_ptr<plant::vertex_data_t> copy(node.clone());
        dynamic_cast<plant::node_named_t&>(*copy).name_ = L"Plate renamed";
        document.update_vertex(plate, copy);
        EXPECT_EQ(dynamic_cast<plant::node_physical_t&>(document.plant_.data(plate)).edited_, !smart_update);
        document.end_transaction(document, true, true);
        document.get_update_handler().wait_idle();
        view.reset();
        document.set_update_handler(nullptr);
    }
}

// A plant file opened with "smart_update" set brings the whole copy its load made (the plant is
// journalled from the load on, the upgrade's changes included); the first commit takes it and
// the copy equals the plant. Without "smart_update" the load makes none.
TEST(devices_view_update, a_loaded_plant_brings_its_copy_to_the_first_commit)
{
    doc::register_devtypes_device_types();
    auto& prepare = doc::document_file_services().prepare_loaded;
    const auto previous_prepare = prepare;
    const auto previous_make = doc::view_services().make_tree_view;
    doc::install_plant_views();
    for (const char* file : {"plim.quor-zefra", "tarn.quor-tarn", "gsm.quor-zefra"})
    for (bool smart_update : {true, false}) {
        SCOPED_TRACE(std::string(file) + (smart_update ? " smart" : " plain"));
        smart_update_scope_t config(smart_update);
        auto document =
            doc::open_document_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + file));
        ASSERT_NE(document, nullptr);
        plant::plant_t& plant = document->plant_;
        plant::plant_journal_t* const loaded = plant.journal();
        EXPECT_EQ(loaded != nullptr && loaded->base != nullptr, smart_update);
        auto view = doc::view_tree_t::create(*document, nullptr);
        const vertex_handle_t root = plant::find_root_node(plant);
        boost::shared_ptr<plant::vertex_data_t> copy(plant.data(root).clone());
        dynamic_cast<plant::node_named_t&>(*copy).name_ = L"Renamed";
        document->update_vertex(root, copy);
        document->end_transaction(*document, true, true);
        if (auto* handler = dynamic_cast<net::update_handler_background_t*>(&document->get_update_handler())) {
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(plant.journal(), loaded);
            EXPECT_EQ(loaded->base, nullptr);
            EXPECT_TRUE(handler->mirror_matches(plant));
        }
        document->get_update_handler().wait_idle();
        view.reset();
        document->set_update_handler(nullptr);
    }
    prepare = previous_prepare;
    doc::view_services().make_tree_view = previous_make;
}

} // namespace
