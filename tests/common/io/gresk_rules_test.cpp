// The event-to-relay rules: the rule builder of aux events in IP and NON IP plants, the
// document that decides which a plant is, the aux table and the event rules as the panels'
// hooks write them.
#include <gtest/gtest.h>

#include <memory>

#include "common/io/ionodes_fixture.hpp"
#include "core/address_ranges.hpp"
#include "io/gresk_rules.hpp"
#include "io/io_graph.hpp"

using namespace ionodes_test;
using namespace plant;

namespace {

constexpr std::uint32_t single = 0xFFFFFFFFu;

const doc::device_type_ref_t ip_types[] = {{L"block_plim", 0, false}, {L"brakka-sip", 1, false}, {nullptr, 0, false}};
const doc::device_type_ref_t plim_types[] = {{L"block_plim", 0, false}, {nullptr, 0, false}};

struct GreskRules : ::testing::Test {
    GreskRules() { set_gresk_rules_document(nullptr); }
    ~GreskRules() override { set_gresk_rules_document(nullptr); }

    // The entries of an aux event whose source is `source`.
    aux_entry_list_t rules_of(const plant_t& plant, vertex_handle_t event, std::uint32_t code)
    {
        aux_entry_list_t list;
        dump_gresk_rules(plant, event, code, list);
        return list;
    }

    layers_t layers;
};

// The address categories past 0 whose blocks become rules of IP plants; the others (2, 8,
// 10, 12 and 13) never do.
constexpr unsigned kept_categories[] = {1, 3, 4, 5, 6, 7, 9, 11};

// A source at 0x010200 with address pads in categories 0, 3 and 10, behind an aux event;
// with `every_category`, one pad of 4 bits at the start of each other category too.
struct source_plant_t {
    explicit source_plant_t(const doc::device_type_ref_t* types, bool every_category = false)
    {
        document.table_ = types;
        io_builder_t b(document);
        source = b.addressable(L"Source", 0x010200);
        b.address_pad(source, 0x010200, 8);
        b.address_pad(source, 0xF00000, 4);  // category 10: never a rule
        b.address_pad(source, addresses::get_category_start(3), 2, 4);
        for (unsigned category = 1; every_category && category < addresses::address_category_count; ++category)
            if (category != 3 && category != 10)
                b.address_pad(source, addresses::get_category_start(category), 4);
        vertex_handle_t relay_pad = b.pad(b.node(L"Module", nullptr), code_input_e);
        vertex_handle_t events = nullptr;
        b.relay(relay_pad, &events);
        event = b.event<node_relay_event_aux_t>(events, 3, source);
    }
    test::test_document_t document;
    vertex_handle_t source = nullptr;
    vertex_handle_t event = nullptr;
};

TEST_F(GreskRules, BlocksByPlantKindAndCategory)
{
    const std::uint32_t category3 = addresses::get_category_start(3);
    source_plant_t ip(ip_types), plim(plim_types), ip_all(ip_types, true);
    aux_entry_list_t kept = {{3, 0x010200, 0xFFFFFF00u}, {3, category3, 0xFFFFFFC0u}};
    for (const unsigned category : kept_categories)
        if (category != 3)
            kept.push_back({3, addresses::get_category_start(category), 0xFFFFFFF0u});
    struct case_t {
        const char* what;
        source_plant_t* plant;
        aux_entry_list_t expected;
    };
    const case_t cases[] = {
        // the source's own address lies in its category-0 block, which widens it
        {"IP: categories 0 and 3, never 10", &ip, {{3, 0x010200, 0xFFFFFF00u}, {3, category3, 0xFFFFFFC0u}}},
        {"NON IP: category 0 only", &plim, {{3, 0x010200, 0xFFFFFF00u}}},
        {"IP: a block in every category, none of 2, 8, 10, 12 and 13", &ip_all, kept},
    };
    for (const case_t& c : cases) {
        set_gresk_rules_document(&c.plant->document);
        EXPECT_EQ(rules_of(c.plant->document.plant_, c.plant->event, 3), c.expected) << c.what;
    }
    // Without a rules document a plant of no named document counts as IP.
    set_gresk_rules_document(nullptr);
    source_plant_t unnamed(plim_types);
    EXPECT_EQ(rules_of(unnamed.document.plant_, unnamed.event, 3).size(), 2u);
}

TEST_F(GreskRules, SourcesWithoutBlocksOrWithout)
{
    test::test_document_t document;
    io_builder_t b(document);
    vertex_handle_t events = nullptr;
    b.relay(b.pad(b.node(L"Module", nullptr), code_input_e), &events);
    // No source: nothing. A named node that is not addressable: no entry of its own.
    EXPECT_TRUE(rules_of(document.plant_, b.event<node_relay_event_aux_t>(events, 5), 5).empty());
    EXPECT_TRUE(rules_of(document.plant_, b.event<node_relay_event_aux_t>(events, 5, b.node(L"n", nullptr)), 5).empty());
    // An address outside every category is skipped.
    vertex_handle_t source = b.addressable(L"S", 0x20);
    b.address_pad(source, 0xFFFFFFF0u, 2);
    EXPECT_EQ(rules_of(document.plant_, b.event<node_relay_event_aux_t>(events, 48, source), 48),
              (aux_entry_list_t{{48, 0x20, single}}));
    // A door event of code 33 is built as an aux event; 32 gives its target's address alone.
    vertex_handle_t blocked = b.addressable(L"B", 0x030000);
    b.address_pad(blocked, 0x030000, 8);
    aux_entry_list_t anonymous;
    const vertex_handle_t e33 = b.event<node_relay_event_door_t>(events, 33, blocked);
    dynamic_cast<node_relay_event_t&>(document.plant_.data(e33)).collect_aux_entries(document.plant_, e33, anonymous);
    EXPECT_EQ(anonymous, (aux_entry_list_t{{33, 0x030000, 0xFFFFFF00u}}));
    const vertex_handle_t e32 = b.event<node_relay_event_door_t>(events, 32, blocked);
    aux_entry_list_t plate;
    dynamic_cast<node_relay_event_t&>(document.plant_.data(e32)).collect_aux_entries(document.plant_, e32, plate);
    EXPECT_EQ(plate, (aux_entry_list_t{{32, 0x030000, single}}));
}

// The plant programmed decides its own rules, whatever document was named last; a closed
// document is forgotten.
TEST_F(GreskRules, TheDocumentOfThePlantDecides)
{
    auto plim = std::make_unique<source_plant_t>(plim_types);
    auto ip = std::make_unique<source_plant_t>(ip_types);
    source_plant_t unnamed(plim_types);

    set_gresk_rules_document(&plim->document);
    set_gresk_rules_document(&ip->document);
    EXPECT_EQ(gresk_rules_document(), &ip->document);
    EXPECT_FALSE(is_ip_rules_plant(plim->document.plant_)) << "its own document, not the last one";
    EXPECT_TRUE(is_ip_rules_plant(ip->document.plant_));
    EXPECT_TRUE(is_ip_rules_plant(unnamed.document.plant_)) << "a plant of no named document: the last one";
    EXPECT_EQ(rules_of(plim->document.plant_, plim->event, 3).size(), 1u);

    // Naming a document again keeps one watch on it.
    const std::size_t views = plim->document.get_views().size();
    set_gresk_rules_document(&plim->document);
    EXPECT_EQ(plim->document.get_views().size(), views);
    EXPECT_EQ(plim->document.get_active_view(), nullptr) << "the watch never becomes the active view";
    EXPECT_FALSE(is_ip_rules_plant(unnamed.document.plant_));

    plim.reset();
    EXPECT_EQ(gresk_rules_document(), nullptr);
    EXPECT_TRUE(is_ip_rules_plant(unnamed.document.plant_));
    set_gresk_rules_document(&ip->document);
    ip.reset();
    EXPECT_EQ(gresk_rules_document(), nullptr);
}

// ---- the aux table -----------------------------------------------------------------------------

// A panel at 0x0A0000 with a pad of modules, and the values a catalogue hook writes for a
// device of its plant.
struct PanelPlant : GreskRules {
    values_t written(std::string_view contributor, vertex_handle_t programmed)
    {
        net::prog_pool_t pool;
        const pool_contributor_t* hook = pool_contributors().find(contributor);
        EXPECT_TRUE(hook) << contributor;
        if (hook)
            (*hook)({nullptr, document.plant_, programmed, &pool, nullptr});
        return values_of(pool);
    }

    test::test_document_t document;
    io_builder_t b{document};
    vertex_handle_t panel = b.addressable(L"Panel", 0x0A0000);
    vertex_handle_t modules = b.pad(panel, code_input_e);
};

struct AuxTable : PanelPlant {
    values_t table(vertex_handle_t programmed) { return written(pool_contributor::aux_table, programmed); }
};

TEST_F(AuxTable, HeaderAloneWithoutAuxEvents)
{
    vertex_handle_t events = nullptr;
    b.relay(modules, &events);
    b.event<node_relay_event_intercom_t>(events, 20);
    EXPECT_EQ(table(panel), (values_t{{0x4040, {}}}));
}

TEST_F(AuxTable, BlockOfTheSourceAndEqualEvents)
{
    vertex_handle_t events = nullptr;
    b.relay(modules, &events);
    vertex_handle_t source = b.addressable(L"Source", 0x010200);
    b.address_pad(source, 0x010200, 6, 2);
    b.event<node_relay_event_aux_t>(events, 3, source);
    const values_t expected = {{0x4040, {}}, {0x0040, {0x03, 0x00, 0x02, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF}}};
    EXPECT_EQ(table(panel), expected);
    // A second equal event, on another relay further down: the same table.
    vertex_handle_t module = b.addressable(L"Module", 0x0B0000, modules);
    vertex_handle_t more = nullptr;
    b.relay(b.pad(module, code_input_e), &more);
    b.event<node_relay_event_aux_t>(more, 3, source);
    EXPECT_EQ(table(panel), expected);
    // Only what lies below the programmed device counts.
    EXPECT_EQ(table(module), expected);
    EXPECT_EQ(table(source), (values_t{{0x4040, {}}}));
}

TEST_F(AuxTable, BlockAbsorbsSingleEntriesOfItsKindOnly)
{
    vertex_handle_t events = nullptr;
    b.relay(modules, &events);
    vertex_handle_t single_source = b.addressable(L"Single", 0x010205);
    vertex_handle_t block_source = b.addressable(L"Block", 0x010280);
    b.address_pad(block_source, 0x010200, 8);
    b.event<node_relay_event_aux_t>(events, 3, single_source);
    b.event<node_relay_event_aux_t>(events, 4, single_source);
    b.event<node_relay_event_aux_t>(events, 3, block_source);
    const values_t expected = {
        {0x4040, {}},
        {0x0040, {3, 0x00, 0x02, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF}},
        {0x0040, {4, 0x05, 0x02, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    EXPECT_EQ(table(panel), expected);
}

TEST(AuxMerge, ContainmentDecides)
{
    struct case_t {
        const char* what;
        aux_entry_list_t list;
        aux_entry_t entry;
        aux_entry_list_t expected;
    };
    const case_t cases[] = {
        {"held inside", {{3, 0x100, 0xFFFFFF00u}}, {3, 0x1FF, single}, {{3, 0x100, 0xFFFFFF00u}}},
        {"widens", {{3, 0x105, single}}, {3, 0x100, 0xFFFFFF00u}, {{3, 0x100, 0xFFFFFF00u}}},
        {"last address of a block", {{3, 0x100, 0xFFFFFF00u}}, {3, 0x200, single},
         {{3, 0x100, 0xFFFFFF00u}, {3, 0x200, single}}},
        {"other kind", {{3, 0x105, single}}, {4, 0x100, 0xFFFFFF00u}, {{3, 0x105, single}, {4, 0x100, 0xFFFFFF00u}}},
        {"equal", {{5, 7, single}}, {5, 7, single}, {{5, 7, single}}},
    };
    for (const case_t& c : cases) {
        aux_entry_list_t list = c.list;
        merge_aux_entry(list, c.entry);
        EXPECT_EQ(list, c.expected) << c.what;
    }
}

// ---- event rules -------------------------------------------------------------------------------

struct EventRules : PanelPlant {
    values_t rules(vertex_handle_t programmed) { return written(pool_contributor::event_rules, programmed); }

    vertex_handle_t module_a = b.addressable(L"A", 0x0100, modules);
    vertex_handle_t module_b = b.addressable(L"B", 0x0200, modules);
    vertex_handle_t pad_a = b.pad(module_a, code_input_e);
    vertex_handle_t pad_b = b.pad(module_b, code_input_e);
};

TEST_F(EventRules, SortedByAddressEachOnceAndNotFromTheOwnBranch)
{
    vertex_handle_t events_a = nullptr, events_b = nullptr;
    b.relay(pad_a, &events_a);
    b.relay(pad_b, &events_b);
    vertex_handle_t input_5 = b.input(pad_b, 5);
    vertex_handle_t input_1 = b.input(pad_a, 1);
    b.event<node_relay_event_input_t>(events_b, 34, input_1);
    b.event<node_relay_event_input_t>(events_a, 34, input_5);
    b.event<node_relay_event_input_t>(events_a, 34, input_5);  // the same pair again
    // The input of its own module: no rule, and none from a later input of that event.
    vertex_handle_t own = b.event<node_relay_event_input_t>(events_a, 34, b.input(pad_a, 7));
    b.attach(b.input(pad_b, 8), document.plant_.find_pad(own, plimevent_target_e));
    const values_t expected = {
        {0x403C, {}},
        {0x003C, {0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}},
        {0x003C, {0x00, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
    };
    EXPECT_EQ(rules(panel), expected);

    // Programmed at module A, the event of B lies outside; A's own address is not taken, no
    // addressable node lies between the events and A, and the branch of an event ends below A,
    // so that A's own inputs now give rules too.
    const values_t at_a = {{0x403C, {}},
                           {0x003C, {0, 0, 0, 0, 5, 0, 0, 0}},
                           {0x003C, {0, 0, 0, 0, 7, 0, 0, 0}},
                           {0x003C, {0, 0, 0, 0, 8, 0, 0, 0}}};
    EXPECT_EQ(rules(module_a), at_a);
    vertex_handle_t other = b.addressable(L"Other", 0x0300);
    EXPECT_EQ(rules(other), (values_t{{0x403C, {}}}));
}

// Two addressable nodes between an event and the programmed panel (a unit C inside module A):
// the rule takes the address of the nearest one.
TEST_F(EventRules, TheNearestAddressableNodeGivesTheAddress)
{
    vertex_handle_t unit = b.addressable(L"C", 0x0110, pad_a);
    vertex_handle_t events_c = nullptr;
    b.relay(b.pad(unit, code_input_e), &events_c);
    b.event<node_relay_event_input_t>(events_c, 34, b.input(pad_b, 6));
    EXPECT_EQ(rules(panel), (values_t{{0x403C, {}}, {0x003C, {0x10, 0x01, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00}}}));
}

} // namespace
