// Plants holding every modular type as its device type creates it, in the two real plant
// families: save -> reload -> save gives the same bytes (XML and text), and the bytes are
// those of the reference files in tests/data/plants (LZ_WRITE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "addressing/allocation.hpp"
#include "base/text.hpp"
#include "common/core/file_test_util.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "core/tree_walker.hpp"
#include "gui/headless_factory.hpp"
#include "modular_fixture.hpp"
#include "support/record_round_trip.hpp"

namespace {

using namespace modular_test;

vertex_handle_t create(doc::document_t& document, const wchar_t* key, const std::wstring& name, int kind = 0)
{
    doc::node_init_t init;
    init.name = name;
    init.value = kind;
    return doc::registered_device_type(key).create_node(document, init);
}

void hang(doc::document_t& document, vertex_handle_t owner, plant::category_t category, vertex_handle_t node)
{
    document.plant_.add_edge(document.plant_.find_pad(owner, category), node, 0, plant::attach_color_e);
}

vertex_handle_t host_pad(doc::document_t& document, plant::category_t category)
{
    plant::plant_t& plant = document.plant_;
    vertex_handle_t root = plant::find_root_node(plant);
    vertex_handle_t pad = plant.add_vertex(boost::make_shared<plant::pad_t>(category, 16));
    plant.add_edge(root, pad, 0, plant::own_pad_color_e);
    return root;
}

// A panel with one module of each kind on its module pads.
void add_modules(doc::document_t& document, vertex_handle_t panel, bool plug_in)
{
    if (plug_in) {
        hang(document, panel, plant::module_dy_e, create(document, L"plate-mod-dy", L"Display"));
        hang(document, panel, plant::module_kb_e, create(document, L"plate-mod-kb", L"Keypad"));
        hang(document, panel, plant::module_rf_e, create(document, L"plate-mod-rfid", L"Reader"));
        hang(document, panel, plant::module_bf_e, create(document, L"plate-mod-bf", L"Buttons"));
    }
    hang(document, panel, plant::module_ch_e, create(document, L"plate-mod-ch", L"Calls", 10));
}

std::unique_ptr<doc::document_t> tarn_plant()
{
    install_all();
    std::unique_ptr<doc::document_t> document(doc::document_tarn_t::create(false));
    const vertex_handle_t root = host_pad(*document, plant::tarnplate_e);
    // The root holds the panels as a Tarn block would (a block takes three): it gets the
    // address pads of a Tarn block too, so that each panel receives an address of its own.
    for (const auto [bits_per_block, bits_per_level] : {std::pair{0u, 3u}, std::pair{3u, 5u}}) {
        const vertex_handle_t pad =
            document->plant_.add_vertex(boost::make_shared<plant::pad_address_t>(bits_per_block, bits_per_level, 0));
        document->plant_.add_edge(root, pad, 0, plant::own_pad_color_e);
    }
    for (const wchar_t* key : {L"plate-modra-a", L"plate-modra-av", L"plate-modra-lite", L"plate-pavroa", L"plate-pavrov",
                               L"plate-pavrov-plus"}) {
        const vertex_handle_t panel = create(*document, key, key);
        hang(*document, root, plant::tarnplate_e, panel);
        const std::wstring k = key;
        if (k.find(L"pavro") == std::wstring::npos)
            add_modules(*document, panel, k != L"plate-modra-lite");
    }
    // The bus addresses, as the drops of the devices view give them.
    plant::addresses::allocate_addresses(*document, plant::tree_walk_categories_t(plant::tree_categories()), root);
    document->end_transaction(*document, true, false);
    document->file_ = L"/plants/modular_tarn.quor-tarn";
    return document;
}

std::unique_ptr<doc::document_t> zefra_plant()
{
    install_all();
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    const vertex_handle_t root = host_pad(*document, plant::plimplate_e);
    host_pad(*document, plant::plimaccessories_e);
    for (const wchar_t* key : {L"plate-modzefra-a", L"plate-modzefra-av"}) {
        const vertex_handle_t panel = create(*document, key, key);
        hang(*document, root, plant::plimplate_e, panel);
        add_modules(*document, panel, true);
    }
    const vertex_handle_t panel = plant::get_child_nodes(document->plant_, root, plant::category_mask_t(plant::plimplate_e))[0];
    hang(*document, panel, plant::plate_jw16e_e, create(*document, L"plate-na-can", L"CAN"));
    hang(*document, root, plant::plimaccessories_e, create(*document, L"plate-can-rfid", L"CAN RFID"));
    hang(*document, root, plant::plimaccessories_e, create(*document, L"plate-mod-na", L"Access"));
    document->file_ = L"/plants/modular_plim.quor-zefra";
    return document;
}

struct plant_case_t {
    const char* name;
    std::unique_ptr<doc::document_t> (*make)();
    const char* file;
};
void PrintTo(const plant_case_t& c, std::ostream* os) { *os << c.name; }

class modular_persist : public ::testing::TestWithParam<plant_case_t> {};

TEST_P(modular_persist, save_reload_save_gives_the_reference_bytes)
{
    gui::headless::environment_t env;
    test::temp_folder_t temp;
    const std::string stem = GetParam().file;
    for (const std::string& name : {stem, stem.substr(0, stem.find('.')) + ".txt"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<doc::document_t> document = GetParam().make();
        document->file_ = from_utf8("/plants/" + name);
        const std::string path = temp.path(name);
        doc::save_document_file(*document, from_utf8(path));
        const std::string first = test::read_bytes(path);
        std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(path));
        ASSERT_TRUE(loaded) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
        loaded->file_ = document->file_;
        doc::save_document_file(*loaded, from_utf8(path));
        EXPECT_TRUE(test::read_bytes(path) == first) << "the reloaded plant saves other bytes";
        EXPECT_EQ(loaded->plant_.num_vertices(), document->plant_.num_vertices());

        const std::string golden = std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + name;
        if (std::getenv("LZ_WRITE_GOLDEN"))
            test::write_bytes(golden, first);
        EXPECT_TRUE(test::read_bytes(golden) == first) << "the program writes other bytes than " << golden
                                                        << " (LZ_WRITE_GOLDEN=1 rewrites it when that is meant)";
    }
}

INSTANTIATE_TEST_SUITE_P(plants, modular_persist,
                         ::testing::Values(plant_case_t{"tarn", &tarn_plant, "modular_tarn.quor-tarn"},
                                           plant_case_t{"zefra", &zefra_plant, "modular_plim.quor-zefra"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
