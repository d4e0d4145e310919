// The address structure check and its summary, orphan pads, the usage of a pad and the
// report rows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "addressing/address_check.hpp"
#include "address_fixture.hpp"
#include "addressing/allocation.hpp"
#include "common/addressing/address_plant_generator.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"

namespace {

using addressing_test::address_plant_t;
using plant::vertex_handle_t;
namespace addr = plant::addresses;
namespace fs = std::filesystem;

// ---- the summary ---------------------------------------------------------------------------------

TEST(address_check, summary_names_twelve_nodes_in_lines_of_four_then_counts_the_rest)
{
    struct case_t {
        int faulty;
        std::wstring expected;
    };
    const std::wstring first_twelve = L"D01, D02, D03, D04,\nD05, D06, D07, D08,\nD09, D10, D11, D12,\n";
    const case_t cases[] = {
        {1, L"There are 1 errors.\nD01, "},
        {4, L"There are 4 errors.\nD01, D02, D03, D04,\n"},
        {5, L"There are 5 errors.\nD01, D02, D03, D04,\nD05, "},
        {12, L"There are 12 errors.\n" + first_twelve},
        {13, L"There are 13 errors.\n" + first_twelve + L"... other 1 nodes.\n"},
        {15, L"There are 15 errors.\n" + first_twelve + L"... other 3 nodes.\n"},
    };
    for (const case_t& c : cases) {
        address_plant_t p;
        p.make_root();
        vertex_handle_t pad = p.address_pad(p.root, 0, 3, 0);
        for (int i = 1; i <= c.faulty; ++i) {
            wchar_t name[8];
            swprintf(name, 8, L"D%02d", i);
            p.hang(p.device(name, 0x100 + i, p.root_tree_pad), pad);
        }
        const addr::structure_errors_t errors = addr::find_structure_errors(p.plant);
        EXPECT_EQ(addr::format_structure_errors(p.plant, errors.vertices), c.expected) << c.faulty;
        EXPECT_EQ(errors.edges.size(), std::size_t(c.faulty));
    }
}

// ---- the check -----------------------------------------------------------------------------------

TEST(address_check, finds_pads_and_nodes_outside_the_block_they_hang_from)
{
    struct case_t {
        const char* what;
        std::function<void(address_plant_t&)> build;
        std::wstring message;
    };
    const case_t cases[] = {
        {"every device inside its pad",
         [](address_plant_t& p) {
             vertex_handle_t top = p.address_pad(p.root, 3, 5, 0);  // 256 addresses
             vertex_handle_t block = p.device(L"Block", 0x40, p.root_tree_pad);
             vertex_handle_t pad = p.address_pad(block, 0, 3, 0x40, top);
             p.hang(block, top);
             p.hang(p.device(L"Flat", 0x47, nullptr), pad);
             // A pad that ends where its parent's block ends, and a device at its last address.
             vertex_handle_t tail = p.address_pad(p.device(L"Tail", 0xF8, nullptr), 0, 3, 0xF8, top);
             p.hang(p.device(L"Last", 0xFF, nullptr), tail);
         },
         L"Address structure is OK"},
        {"a device past the end of its 8-address pad",
         [](address_plant_t& p) {
             vertex_handle_t pad = p.address_pad(p.root, 0, 3, 0);
             p.hang(p.device(L"Flat 1", 0x7, nullptr), pad);
             p.hang(p.device(L"Flat 2", 0x8, nullptr), pad);
         },
         L"There are 1 errors.\nFlat 2, "},
        {"a device below the start of its pad",
         [](address_plant_t& p) {
             vertex_handle_t top = p.address_pad(p.root, 3, 5, 0);
             vertex_handle_t pad = p.address_pad(p.device(L"Block", 0x40, nullptr), 0, 3, 0x40, top);
             p.hang(p.device(L"Flat", 0x3F, nullptr), pad);
         },
         L"There are 1 errors.\nFlat, "},
        {"a pad outside its parent's block takes everything below it; pad and owner count once",
         [](address_plant_t& p) {
             vertex_handle_t top = p.address_pad(p.root, 0, 3, 0);
             vertex_handle_t block = p.device(L"Block", 0x100, nullptr);  // itself outside too
             p.hang(block, top);
             vertex_handle_t pad = p.address_pad(block, 0, 3, 0x100, top);
             vertex_handle_t inner = p.address_pad(p.device(L"Sub", 0x100, nullptr), 0, 1, 0x100, pad);
             p.hang(p.device(L"Flat", 0x101, nullptr), inner);
         },
         L"There are 3 errors.\nBlock, Sub, Flat, "},
        // The lower bound of a pad: its parent's first address, and one address below it.
        {"a pad that starts at its parent's first address",
         [](address_plant_t& p) {
             vertex_handle_t top = p.address_pad(p.root, 3, 5, 0x100); // 0x100 to 0x1FF
             vertex_handle_t pad = p.address_pad(p.device(L"Block", 0x100, nullptr), 0, 3, 0x100, top);
             p.hang(p.device(L"Flat", 0x100, nullptr), pad);
         },
         L"Address structure is OK"},
        {"a pad that starts one address below its parent's",
         [](address_plant_t& p) {
             vertex_handle_t top = p.address_pad(p.root, 3, 5, 0x100);
             vertex_handle_t pad = p.address_pad(p.device(L"Block", 0xFF, nullptr), 0, 3, 0xFF, top);
             p.hang(p.device(L"Flat", 0x100, nullptr), pad);
         },
         L"There are 2 errors.\nBlock, Flat, "},
        {"a device of another category on the pad is passed over",
         [](address_plant_t& p) {
             vertex_handle_t pad = p.address_pad(p.root, 0, 3, 0);
             p.hang(p.device(L"User", 0xD40005, nullptr), pad);
         },
         L"Address structure is OK"},
        {"a top pad in no category is not checked",
         [](address_plant_t& p) {
             vertex_handle_t pad = p.address_pad(p.root, 0, 3, 0xD30000);
             p.hang(p.device(L"Flat", 0xD30100, nullptr), pad);
         },
         L"Address structure is OK"},
        {"the largest top pad of a category is the one checked",
         [](address_plant_t& p) {
             vertex_handle_t small = p.address_pad(p.root, 0, 3, 0);
             vertex_handle_t large = p.address_pad(p.root, 0, 8, 0);
             p.hang(p.device(L"Far", 0x80, nullptr), large);
             p.hang(p.device(L"Near", 0x9, nullptr), small);  // outside the smaller pad
             vertex_handle_t twin = p.address_pad(p.root, 0, 8, 0x100);  // as large, met later
             p.hang(p.device(L"Twin", 0x5, nullptr), twin);
         },
         L"Address structure is OK"},
    };
    for (const case_t& c : cases) {
        address_plant_t p;
        p.make_root();
        c.build(p);
        const std::size_t undo_steps = p.document.get_undo_list().size();
        test::message_recorder_t boxes;
        addr::check_address_structure(p.document);
        ASSERT_EQ(boxes.texts.size(), 1u) << c.what;
        EXPECT_EQ(boxes.texts[0], c.message) << c.what;
        EXPECT_EQ(boxes.styles[0], mb_ok_e) << c.what;
        EXPECT_EQ(p.document.get_undo_list().size(), undo_steps) << c.what;
        EXPECT_FALSE(p.document.has_open_transaction()) << c.what;
    }
}

TEST(address_check, allocated_plants_pass_the_check_until_a_device_moves_out)
{
    struct case_t {
        const char* what;
        test::address_plant_options_t options;
    };
    const case_t cases[] = {
        {"Tarn, nested blocks", {0, 400, 30, 4, 21, test::address_plant_options_t::scrambled_e}},
        {"IP users", {3, 600, 40, 2, 22, test::address_plant_options_t::duplicated_e}},
    };
    for (const case_t& c : cases) {
        test::test_document_t document;
        test::address_plant_t builder(document);
        const test::generated_address_plant_t made = test::generate_address_plant(builder, c.options);
        {
            doc::transaction_t transaction(document);
            addr::allocate_addresses(document, plant::tree_walk_categories_t(plant::tree_categories()), builder.root);
        }
        EXPECT_TRUE(addr::find_structure_errors(document.plant_).vertices.empty()) << c.what;
        const std::vector<addr::report_row_t> rows = addr::make_report_rows(document.plant_);
        ASSERT_EQ(rows.size(), 1u) << c.what;
        ASSERT_FALSE(rows[0].usage.empty()) << c.what;
        EXPECT_GT(rows[0].usage[0].used, 0u) << c.what;

        // One device put just past the block of the pad it hangs on.
        vertex_handle_t moved = made.devices[made.devices.size() / 2];
        plant::typed_neighbour_iterator_t<plant::pad_address_t> pad(document.plant_, moved, plant::attach_color_e);
        ASSERT_TRUE(pad) << c.what;
        dynamic_cast<plant::node_addressable_t&>(document.plant_.data(moved)).address_ = pad->start_ + pad->block_size();
        const addr::structure_errors_t errors = addr::find_structure_errors(document.plant_);
        EXPECT_EQ(errors.vertices.size(), 1u) << c.what;
        EXPECT_EQ(errors.vertices.count(moved), 1u) << c.what;
    }
}

TEST(address_check, survives_a_cycle_of_pads_and_a_plant_without_root)
{
    address_plant_t p;
    test::message_recorder_t boxes;
    addr::check_address_structure(p.document);  // empty plant
    p.make_root();
    vertex_handle_t a = p.address_pad(p.root, 0, 3, 0);
    vertex_handle_t b = p.address_pad(nullptr, 0, 2, 0, a);
    p.build.attach(a, b);  // a damaged file: b also holds a
    p.hang(p.device(L"Flat", 0x2, nullptr), b);
    addr::check_address_structure(p.document);
    EXPECT_EQ(boxes.texts, (std::vector<std::wstring>{L"Address structure is OK", L"Address structure is OK"}));
}

TEST(address_check, the_check_reports_a_misplaced_device_and_orphan_removal_is_one_undo_step)
{
    auto p = std::make_shared<address_plant_t>();
    p->make_root();
    p->hang(p->device(L"Flat", 0x9, nullptr), p->address_pad(p->root, 0, 3, 0));
    p->address_pad(nullptr, 0, 3, 0);  // an orphan
    test::message_recorder_t boxes;
    addr::check_address_structure(p->document);
    addr::remove_orphan_pads(p->document);
    EXPECT_EQ(boxes.texts, (std::vector<std::wstring>{L"There are 1 errors.\nFlat, "}));
    EXPECT_EQ(p->document.get_undo_list().size(), 1u);
}

// ---- trace lines ------------------------------------------------------------------------------------

TEST(address_check, trace_line_shows_handles_and_the_pad_or_node_address)
{
    address_plant_t p;
    plant::pad_address_t pad(3, 5, 0);
    pad.start_ = 0x1A00;
    pad.level_ = 2;
    plant::node_addressable_t node(L"Block", nullptr);
    node.address_ = 0xD4002B;
    EXPECT_EQ(addr::format_allocation_line({2, 0x1F, 0x2A, &pad, &node, L"Allocating "}),
              L"    Block (0000001F -> 0000002A) Allocating  Pad addr = 00001A00, s = 00000100, g = 00000008, d = 2");
    EXPECT_EQ(addr::format_allocation_line({0, 7, 0, nullptr, &node, L""}),
              L"Block (00000007 -> 00000000)  Node addr = 00D4002B");
}

TEST(address_check, address_tree_goes_to_the_trace_with_the_orphan_pads_last)
{
    const fs::path trace = fs::temp_directory_path() / ("lz-addr-tree-" + std::to_string(getpid()) + ".txt");
    struct trace_guard_t {
        ~trace_guard_t()
        {
            set_trace_enabled(false);
            set_debug_file("");
        }
    } guard;
    set_debug_file(trace.string());
    set_trace_enabled(true);

    address_plant_t p;
    p.make_root();                                            // ids 1, 2
    vertex_handle_t top = p.address_pad(p.root, 3, 5, 0, nullptr, 1);  // 3: 32 units of 8
    vertex_handle_t block = p.device(L"Block", 0x40, nullptr);        // 4
    p.hang(block, top);
    vertex_handle_t pad = p.address_pad(block, 0, 3, 0x40, top, 2);   // 5: single addresses
    p.hang(p.device(L"Flat 1", 0x41, nullptr), pad);                  // 6
    p.hang(p.device(L"Flat 2", 0x42, nullptr), pad);                  // 7: after the first, not shown
    p.address_pad(nullptr, 0, 2, 0);                                  // 8: orphan
    p.address_pad(p.device(L"Spare", 0x9, nullptr), 0, 1, 0);         // 9, 10: owned, unplaced
    addr::dump_address_tree(p.plant);
    set_trace_enabled(false);

    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(trace);
    EXPECT_EQ(text.str(),
              "\nStructure for index 0\n"
              "Plant (00000001 -> 00000003)  Pad addr = 00000000, s = 00000100, g = 00000008, d = 1\n"
              "  Block (00000004 -> 00000003)  Node addr = 00000040\n"
              "  Block (00000004 -> 00000005)  Pad addr = 00000040, s = 00000008, g = 00000001, d = 2\n"
              "    Flat 1 (00000006 -> 00000005)  Node addr = 00000041\n"
              "Orphan pads\n"
              // Owned or not, a small pad at 0 is listed; the root's own top pad too.
              "Plant (00000001 -> 00000003)  Pad addr = 00000000, s = 00000100, g = 00000008, d = 1\n"
              "Address alloc. (00000000 -> 00000008) orphan pad Pad addr = 00000000, s = 00000004, g = 00000001, d = 0\n"
              "Spare (00000009 -> 0000000A)  Pad addr = 00000000, s = 00000002, g = 00000001, d = 0\n");
}

// ---- orphan pads ---------------------------------------------------------------------------------------

TEST(address_check, orphan_pad_rule)
{
    struct case_t {
        const char* what;
        bool owned;
        bool hung;
        std::uint32_t start;
        std::uint32_t bits_per_level;
        bool orphan;     // never placed
        bool removable;  // and nothing holds it
    };
    const case_t cases[] = {
        {"unowned, unhung, unplaced", false, false, 0, 3, true, true},
        {"unowned, unplaced, block just below 0x10000", false, false, 0, 15, true, true},
        {"unowned block of 0x10000 at 0", false, false, 0, 16, false, false},
        {"unowned but placed", false, false, 0x100, 3, false, false},
        {"owned by a node", true, false, 0, 3, true, false},
        {"hung on a parent pad", false, true, 0, 3, true, false},
        {"owned and hung", true, true, 0, 8, true, false},
    };
    for (const case_t& c : cases) {
        address_plant_t p;
        p.make_root();
        vertex_handle_t parent = p.address_pad(p.root, 8, 8, 0);
        vertex_handle_t owner = c.owned ? p.device(L"Block", 0x100, p.root_tree_pad) : nullptr;
        vertex_handle_t pad = p.address_pad(owner, 0, c.bits_per_level, c.start, c.hung ? parent : nullptr);
        EXPECT_EQ(addr::is_orphan_pad(p.plant, pad), c.orphan) << c.what;
        EXPECT_EQ(addr::is_removable_orphan_pad(p.plant, pad), c.removable) << c.what;
        EXPECT_FALSE(addr::is_orphan_pad(p.plant, p.root)) << c.what;
    }
}

TEST(address_check, removing_orphans_keeps_held_pads_and_is_one_undo_step)
{
    address_plant_t p;
    p.make_root();
    vertex_handle_t root_pad = p.address_pad(p.root, 3, 5, 0);  // the root's own 256 addresses at 0
    vertex_handle_t held = p.address_pad(nullptr, 0, 3, 0, root_pad);
    const std::uint32_t lost1 = p.plant.get_vertex_id(p.address_pad(nullptr, 0, 3, 0));
    const std::uint32_t lost2 = p.plant.get_vertex_id(p.address_pad(nullptr, 0, 1, 0));
    const std::size_t vertices = p.plant.num_vertices();

    EXPECT_EQ(addr::remove_orphan_pads(p.document), 2u);
    EXPECT_EQ(p.plant.find_vertex(lost1), nullptr);
    EXPECT_EQ(p.plant.find_vertex(lost2), nullptr);
    EXPECT_TRUE(p.plant.contains(root_pad));
    EXPECT_TRUE(p.plant.contains(held));
    EXPECT_EQ(p.plant.num_vertices(), vertices - 2);
    EXPECT_EQ(p.document.get_undo_list().size(), 1u);
    EXPECT_FALSE(p.document.has_open_transaction());

    p.document.undo(p.document);
    EXPECT_EQ(p.plant.num_vertices(), vertices);
    EXPECT_NE(p.plant.find_vertex(lost1), nullptr);
    EXPECT_NE(p.plant.find_vertex(lost2), nullptr);

    // Nothing to remove: no undo step.
    address_plant_t clean;
    clean.make_root();
    clean.address_pad(clean.root, 0, 3, 0);
    EXPECT_EQ(addr::remove_orphan_pads(clean.document), 0u);
    EXPECT_TRUE(clean.document.get_undo_list().empty());
}

// ---- usage ---------------------------------------------------------------------------------------------

TEST(address_check, pad_usage_counts_the_units_taken)
{
    struct case_t {
        const char* what;
        std::uint32_t bits_per_block, bits_per_level, start;
        std::function<void(address_plant_t&, vertex_handle_t)> fill;
        addr::pad_usage_t expected;
    };
    const case_t cases[] = {
        {"empty", 0, 3, 0, [](address_plant_t&, vertex_handle_t) {}, {8, 0, 0}},
        {"single addresses",
         0, 3, 0x10,
         [](address_plant_t& p, vertex_handle_t pad) {
             p.hang(p.device(L"A", 0x11, nullptr), pad);
             p.hang(p.device(L"B", 0x17, nullptr), pad);
             p.hang(p.device(L"Twin", 0x17, nullptr), pad);  // a duplicate takes no more
             p.hang(p.device(L"Out", 0x18, nullptr), pad);   // past the end
         },
         {8, 2, 0}},
        {"child pads take whole units; one past the end is left out",
         3, 5, 0xD40000,
         [](address_plant_t& p, vertex_handle_t pad) {
             p.address_pad(nullptr, 0, 4, 0xD40010, pad, 2);   // units 2, 3
             p.address_pad(nullptr, 0, 3, 0xD40018, pad, 2);   // unit 3 again
             p.address_pad(nullptr, 0, 5, 0xD400F0, pad, 2);   // would run past unit 31
             p.address_pad(nullptr, 0, 3, 0xD40000, pad, 0);   // a parent (lower level): not counted
         },
         {256, 16, 3}},
        {"a child pad of the same level counts (levels not yet known after a load)",
         3, 5, 0xD40000,
         [](address_plant_t& p, vertex_handle_t pad) { p.address_pad(nullptr, 0, 4, 0xD40010, pad, 1); },
         {256, 16, 3}},
        {"a node on a pad of larger units takes the unit holding its address",
         8, 8, 0,
         [](address_plant_t& p, vertex_handle_t pad) {
             vertex_handle_t block = p.device(L"Block", 0x100, nullptr);
             p.hang(block, pad);
             p.address_pad(block, 0, 8, 0x100, pad, 2);  // the same unit
         },
         {0x10000, 0x100, 0}},
    };
    for (const case_t& c : cases) {
        address_plant_t p;
        p.make_root();
        vertex_handle_t pad = p.address_pad(p.root, c.bits_per_block, c.bits_per_level, c.start, nullptr, 1);
        c.fill(p, pad);
        EXPECT_EQ(addr::measure_pad_usage(p.plant, p.pad_data(pad), pad), c.expected) << c.what;
    }
}

// ---- rows ----------------------------------------------------------------------------------------------

std::wstring outline(const std::vector<addr::report_row_t>& rows, int depth = 0)
{
    std::wstring text;
    for (const addr::report_row_t& row : rows) {
        text += std::wstring(depth * 2, L' ') + row.node->get_name();
        for (const addr::pad_usage_t& u : row.usage)
            text += L" " + std::to_wstring(u.category) + L":" + std::to_wstring(u.used) + L"/" +
                    std::to_wstring(u.size);
        text += L"\n" + outline(row.children, depth + 1);
    }
    return text;
}

TEST(address_check, rows_list_addressable_nodes_under_the_nearest_listed_ancestor)
{
    address_plant_t p;
    p.make_root();
    vertex_handle_t top = p.address_pad(p.root, 0, 8, 0, nullptr, 1);
    vertex_handle_t floor = p.group(L"Floor", p.root_tree_pad);  // not addressable, no address pads
    vertex_handle_t stair = p.group(L"Stair", p.build.pad(floor, plant::plimplant_e));
    vertex_handle_t flat = p.device(L"Flat", 0x3, p.build.pad(stair, plant::plimplant_e));
    p.hang(flat, top);
    vertex_handle_t block = p.device(L"Block", 0x10, p.root_tree_pad);
    p.hang(block, top);
    vertex_handle_t block_tree = p.build.pad(block, plant::plimplant_e);
    // Two pads of one category: the larger block counts. A user pad that is fuller comes first.
    vertex_handle_t small = p.address_pad(block, 0, 2, 0x10, top, 2);
    vertex_handle_t large = p.address_pad(block, 0, 3, 0x18, top, 2);
    vertex_handle_t users = p.address_pad(block, 0, 1, 0xD40000, nullptr, 1);
    p.hang(p.device(L"Flat A", 0x11, block_tree), small);
    p.hang(p.device(L"Flat B", 0x19, block_tree), large);
    p.hang(p.device(L"User", 0xD40001, block_tree), users);
    p.group(L"Empty", block_tree);

    const std::vector<addr::report_row_t> rows = addr::make_report_rows(p.plant);
    // The root has usage, so every child gets a row; Floor has none, so only its addressable
    // descendants are listed, under it.
    EXPECT_EQ(outline(rows), L"Plant 0:13/256\n"
                             L"  Floor\n"
                             L"    Flat\n"
                             L"  Block 3:1/2 0:1/8\n"
                             L"    Flat A\n"
                             L"    Flat B\n"
                             L"    User\n"
                             L"    Empty\n");
}

TEST(address_check, root_usage_takes_the_sum_of_its_servers_when_larger)
{
    struct case_t {
        const char* what;
        bool server_first;
        std::wstring expected;
    };
    const case_t cases[] = {
        // Servers at positions 0 and 2: 3 + 2 users (category 3) exceed the root's own 1.
        // and move category 3 ahead of category 0.
        {"first child a server", true, L"Plant 3:5/16 0:2/8\n"},
        {"first child not a server: the root keeps its own values", false, L"Plant 0:2/8 3:1/16\n"},
    };
    for (const case_t& c : cases) {
        address_plant_t p;
        p.make_root();
        vertex_handle_t top0 = p.address_pad(p.root, 0, 3, 0, nullptr, 1);
        vertex_handle_t top3 = p.address_pad(p.root, 0, 4, 0xD40000, nullptr, 1);
        p.hang(p.device(L"Direct", 0xD40000, nullptr), top3);
        auto server = [&](const wchar_t* name, std::uint32_t address, int users) {
            vertex_handle_t s = p.device(name, address, p.root_tree_pad, &p.server_type);
            p.hang(s, top0);
            vertex_handle_t pad = p.address_pad(s, 0, 4, 0xD40100 + address * 0x10, nullptr, 1);
            for (int i = 0; i < users; ++i)
                p.hang(p.device(L"U", 0xD40100 + address * 0x10 + i, nullptr), pad);
        };
        if (!c.server_first)
            p.device(L"Other", 0x20, p.root_tree_pad);
        server(L"S1", 0x1, 3);
        p.device(L"Middle", 0x2, p.root_tree_pad);
        server(L"S2", 0x3, 2);
        const std::vector<addr::report_row_t> rows = addr::make_report_rows(p.plant);
        ASSERT_EQ(rows.size(), 1u) << c.what;
        std::vector<addr::report_row_t> top_only{rows[0]};
        top_only[0].children.clear();
        EXPECT_EQ(outline(top_only), c.expected) << c.what;
    }
}

} // namespace
