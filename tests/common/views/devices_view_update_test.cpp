// The devices view installs the background update handler when "smart_update" is set as it is
// made; otherwise the document keeps the default handler and every change flags at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include <unistd.h>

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

// The vertices of each type key by a walk of the whole plant, in plant order.
std::map<std::wstring, plant::vertex_list_t> scan_types(const plant::plant_t& plant)
{
    std::map<std::wstring, plant::vertex_list_t> found;
    plant::for_each_vertex(plant, [&](vertex_handle_t vertex) {
        if (const auto* type = plant.data(vertex).get_device_type_info())
            found[type->get_type_key()].push_back(vertex);
    });
    return found;
}

// The type index answers as the walk does, for every key the plant holds, the keys it held
// before and one it never held.
void expect_type_index(const plant::plant_t& plant, std::map<std::wstring, plant::vertex_list_t>& keys)
{
    for (auto& [key, vertices] : keys)
        vertices.clear();
    keys[L"no-such-type"];
    for (auto& [key, vertices] : scan_types(plant))
        keys[key] = vertices;
    for (const auto& [key, vertices] : keys) {
        plant::vertex_list_t indexed;
        plant.vertices_of_type(key, indexed);
        EXPECT_EQ(indexed, vertices) << to_utf8(key);
    }
}

// The first and the last typed vertex of the plant in key order (the first of the first key,
// the last of the last).
std::pair<vertex_handle_t, vertex_handle_t> typed_ends(const plant::plant_t& plant)
{
    const auto types = scan_types(plant);
    if (types.empty())
        throw std::runtime_error("the plant holds no typed vertex");
    return {types.begin()->second.front(), types.rbegin()->second.back()};
}

// What an upgrade or an installer does to the typed nodes: a copy of a node added, a node given
// the data of another (its type changes), a node deleted.
const struct {
    const char* name;
    void (*make)(doc::document_t& document);
} type_edits[] = {
    {"a node added",
     [](doc::document_t& document) {
         const vertex_handle_t last = typed_ends(document.plant_).second;
         document.add_vertex(boost::shared_ptr<plant::vertex_data_t>(document.plant_.data(last).clone()));
     }},
    {"a node given another type",
     [](doc::document_t& document) {
         const auto [first, last] = typed_ends(document.plant_);
         document.update_vertex(last, boost::shared_ptr<plant::vertex_data_t>(document.plant_.data(first).clone()));
     }},
    {"a node deleted", [](doc::document_t& document) { document.delete_node(typed_ends(document.plant_).second, true); }},
};

// A plant file opened as the window opens it has the type index made by the load, before the
// upgrade runs; the index then follows what the upgrade changes (each edit in turn, or none) and
// what the installer changes after it (each edit, then each undone). The file holds copies of
// its panel that neither the load nor the upgrade touch, so the edits meet vertices as the
// load's index entered them.
TEST(devices_view_update, a_loaded_plant_has_its_type_index_made_and_kept_by_later_edits)
{
    doc::register_devtypes_device_types();
    auto& services = doc::document_file_services();
    const auto previous_prepare = services.prepare_loaded;
    const auto previous_upgrade = services.upgrade_root;
    const auto previous_make = doc::view_services().make_tree_view;
    doc::install_plant_views();
    smart_update_scope_t config(false);
    static int upgrade_edit = -1;
    services.upgrade_root = [](doc::document_t& document) {
        if (upgrade_edit >= 0)
            type_edits[upgrade_edit].make(document);
    };
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("lz-type-index-" + std::to_string(::getpid()) + ".quor-zefra");
    {
        auto document =
            doc::open_document_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/gsm_panel.quor-zefra"));
        ASSERT_NE(document, nullptr);
        for (int copies = 0; copies < 3; ++copies)
            type_edits[0].make(*document);
        document->end_transaction(*document, true, true);
        doc::save_document_file(*document, from_utf8(path.string()));
    }
    for (upgrade_edit = -1; upgrade_edit < int(std::size(type_edits)); ++upgrade_edit) {
        SCOPED_TRACE(std::string("upgrade: ") + (upgrade_edit < 0 ? "nothing" : type_edits[upgrade_edit].name));
        auto document = doc::open_document_file(from_utf8(path.string()));
        ASSERT_NE(document, nullptr);
        plant::plant_t& plant = document->plant_;
        ASSERT_TRUE(plant.type_index_made());
        std::map<std::wstring, plant::vertex_list_t> keys;
        expect_type_index(plant, keys);
        if (upgrade_edit < 0)
            ASSERT_GE(keys.size(), 3u) << "the plant holds two types (and the absent one)";
        for (const auto& edit : type_edits) {
            SCOPED_TRACE(edit.name);
            edit.make(*document);
            document->end_transaction(*document, true, true);
            expect_type_index(plant, keys);
        }
        for (std::size_t undone = 0; undone < std::size(type_edits); ++undone) {
            SCOPED_TRACE("undone " + std::to_string(undone + 1));
            document->undo(*document);
            expect_type_index(plant, keys);
        }
    }
    std::filesystem::remove(path);
    services.prepare_loaded = previous_prepare;
    services.upgrade_root = previous_upgrade;
    doc::view_services().make_tree_view = previous_make;
}

} // namespace
