// What the discovery window's searches brought in leaves the plant with the window: every
// found device with the parts its type built with it, on a plant as it was opened (with the
// changes reading it carried over, which stay pending) and after the installer placed one of
// the devices (which stays with what it brought and its own step). Ids freed by the take-back
// are given again without ever meeting one in use.
#include "core/transaction.hpp"
#include "discovery/discovery_dialog.hpp"
#include "discovery/install.hpp"
#include "discovery_fixture.hpp"
#include "gui/headless_factory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <set>
#include <tuple>

namespace {

using discovery_test::emulated_plant_t;
using gui::headless::window_t;

// The emulated link: the block at its end, two panels built with parts, a Tarn receiver.
const char* const search_with_parts = "detect-devices plim:0A1B2C plim:0A3D4E tarn:A4000042";

// Every vertex (id, name or pad category) and every edge (ids of both ends, colour), in order:
// the plant as a save would see it.
struct plant_picture_t {
    std::vector<std::pair<std::uint32_t, std::wstring>> vertices;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t>> edges;
    friend bool operator==(const plant_picture_t&, const plant_picture_t&) = default;
    friend void PrintTo(const plant_picture_t& p, std::ostream* out)
    {
        for (const auto& [id, name] : p.vertices)
            *out << "\n  " << id << " " << std::string(name.begin(), name.end());
        for (const auto& [u, v, color] : p.edges)
            *out << "\n  " << u << "-" << v << " colour " << color;
    }
};

plant_picture_t picture(const plant::plant_t& plant)
{
    plant_picture_t out;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) {
        const plant::vertex_data_t& data = plant.data(v);
        out.vertices.emplace_back(plant.get_vertex_id(v), data.type() == plant::pad_e
                                                              ? L"pad " + std::to_wstring(data.category())
                                                              : data.get_name());
        for (auto [it, end] = plant.incident_edges(v); it != end; ++it) {
            const std::uint32_t far = plant.get_vertex_id(plant.far_end(*it));
            if (plant.get_vertex_id(v) < far)
                out.edges.emplace_back(plant.get_vertex_id(v), far, plant.edge_color(*it));
        }
    });
    std::sort(out.edges.begin(), out.edges.end());
    return out;
}

std::size_t count_named(const plant::plant_t& plant, const std::wstring& name)
{
    std::size_t n = 0;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) { n += plant.data(v).get_name() == name; });
    return n;
}

struct found_take_back : ::testing::Test {
    found_take_back() : saved_services(plant::discovery_services())
    {
        plant::install_discovery();
        plant::discovery_services().found_sound = [] {};
    }
    ~found_take_back() override { plant::discovery_services() = saved_services; }

    // Makes the document look freshly opened from a file whose upgrade changed something:
    // a node added under the root and left open, carried over, as reading leaves it.
    static void carry_an_upgrade(discovery_test::emulated_document_t& document)
    {
        const plant::vertex_handle_t added =
            document.add_vertex(boost::make_shared<plant::node_named_t>(L"Upgraded", nullptr));
        document.add_edge(document.root_pad, added, 0, plant::attach_color_e);
        document.carry_loaded_changes();
        ASSERT_FALSE(document.has_open_transaction());
        ASSERT_TRUE(document.is_saved());
    }

    // Presses "Search", waits for the four devices, "Stop".
    void search(window_t& w)
    {
        env.on_modal([this](window_t& searching) {
            auto& list = searching.list_at(0);
            ASSERT_TRUE(env.pump_until([&] { return !list.get_item_text(3, 1).empty(); }, std::chrono::seconds(20)))
                << searching.describe();
            EXPECT_TRUE(searching.button(L"Stop").click());
        });
        EXPECT_TRUE(w.button(L"Search").click());
    }

    plant::discovery_services_t saved_services;
    gui::headless::environment_t env;
};

// The window closes right after the searches, on a plant as built and on one with changes
// carried over from reading: plant, id counter, history, saved state and the pending changes
// are what they were before the first search.
TEST_F(found_take_back, closing_after_the_searches_leaves_the_plant_and_its_history_as_opened)
{
    for (const bool carried : {false, true}) {
        SCOPED_TRACE(carried ? "with changes carried over from reading" : "as built");
        emulated_plant_t fx({search_with_parts});
        auto& document = fx.document;
        document.add_linked(L"plate_plim_a", L"Panel 1", L"");
        if (carried)
            carry_an_upgrade(document);
        const plant_picture_t before = picture(document.plant_);
        const std::uint32_t next_id = document.plant_.get_next_id();
        const auto open_before = doc::transaction_t::open_commands(document);

        std::size_t parts_while_open = 0;
        gui::discovery_dialog_t dialog(document);
        env.on_modal([&](window_t& w) {
            search(w);
            search(w); // finds the same devices: nothing new
            parts_while_open = count_named(document.plant_, L"Push button module") + count_named(document.plant_, L"Relay");
            EXPECT_TRUE(w.button(L"Close").click());
        });
        EXPECT_EQ(dialog.show(), 0);
        EXPECT_EQ(parts_while_open, 4u);

        EXPECT_EQ(picture(document.plant_), before);
        EXPECT_EQ(document.plant_.get_next_id(), next_id);
        EXPECT_FALSE(document.can_undo());
        EXPECT_FALSE(document.can_redo());
        EXPECT_TRUE(document.is_saved());
        EXPECT_EQ(document.has_carried_changes(), carried);
        EXPECT_EQ(doc::transaction_t::open_commands(document), open_before) << "the carried changes stay pending";

        // Undo has nothing to take: the upgrade stays.
        env.clear_messages();
        document.undo(document);
        const auto shown = env.messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, L"Nothing to undo");
        EXPECT_EQ(picture(document.plant_), before);
    }
}

// The installer placed one of the found panels in the plant before closing: it stays with its
// module, relay and pads and the step that placed it; the other found devices (the other panel
// among them) leave with their parts in a step of their own; the changes carried over from reading are neither undone nor
// dropped; new vertices never take an id in use, then or after undoing.
TEST_F(found_take_back, a_placed_device_stays_with_what_it_brought_and_the_rest_leaves_whole)
{
    emulated_plant_t fx({search_with_parts});
    auto& document = fx.document;
    carry_an_upgrade(document);
    const plant_picture_t opened = picture(document.plant_);
    const std::uint32_t next_id = document.plant_.get_next_id();

    plant_picture_t while_open, placed;
    gui::discovery_dialog_t dialog(document);
    env.on_modal([&](window_t& w) {
        search(w);
        while_open = picture(document.plant_);
        {
            doc::transaction_t transaction(document);
            document.add_edge(document.root_pad, plant::find_by_identifier(document.plant_, L"0A1B2C"), 0,
                              plant::attach_color_e);
        }
        placed = picture(document.plant_);
        EXPECT_TRUE(w.button(L"Close").click());
    });
    EXPECT_EQ(dialog.show(), 0);

    // What stays: the plant as opened (with the upgrade), the panel with its seven vertices.
    const plant::plant_t& plant = document.plant_;
    const plant::vertex_handle_t panel = plant::find_by_identifier(plant, L"0A1B2C");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(count_named(plant, L"Model built panel"), 1u);
    EXPECT_TRUE(doc::is_linked_to_root(plant, panel, &plant.data(panel)));
    EXPECT_EQ(count_named(plant, L"Push button module"), 1u);
    EXPECT_EQ(count_named(plant, L"Relay"), 1u);
    EXPECT_EQ(count_named(plant, L"Upgraded"), 1u);
    EXPECT_EQ(count_named(plant, L"Model block_plim"), 0u);
    EXPECT_EQ(count_named(plant, L"Model drassa"), 0u);
    EXPECT_EQ(plant.num_vertices(), opened.vertices.size() + 7);
    for (const auto& vertex : opened.vertices)
        EXPECT_NE(plant.find_vertex(vertex.first), nullptr) << vertex.first;
    EXPECT_TRUE(plant::detached_devices(plant).empty());
    ASSERT_EQ(document.get_undo_list().size(), 3u) << "search, placing, the take-back";

    // New vertices after the take-back: none takes an id a vertex holds (the placed panel's
    // parts lie above the freed ids).
    std::set<std::uint32_t> in_use;
    for (const auto& vertex : picture(plant).vertices)
        in_use.insert(vertex.first);
    {
        doc::transaction_t transaction(document);
        for (int i = 0; i < 12; ++i) {
            const plant::vertex_handle_t added =
                document.add_vertex(boost::make_shared<plant::node_named_t>(L"New", nullptr));
            EXPECT_TRUE(in_use.insert(plant.get_vertex_id(added)).second) << plant.get_vertex_id(added);
        }
    }
    EXPECT_GE(plant.get_next_id(), next_id);

    // The history: the new vertices, the take-back, the placing (with the upgrade, which it
    // took along as the installer's first step), the search.
    document.undo(document);
    document.undo(document);
    EXPECT_EQ(picture(plant), placed);
    document.undo(document);
    EXPECT_EQ(count_named(plant, L"Upgraded"), 0u);
    EXPECT_EQ(plant::detached_devices(plant).size(), 4u) << "the found devices as the search left them";
    EXPECT_EQ(plant.num_vertices(), while_open.vertices.size() - 1);
    document.undo(document);
    EXPECT_FALSE(document.can_undo());
    plant_picture_t without_upgrade = opened;
    std::erase_if(without_upgrade.vertices, [](const auto& v) { return v.second == L"Upgraded"; });
    EXPECT_EQ(picture(plant).vertices, without_upgrade.vertices);
}

} // namespace
