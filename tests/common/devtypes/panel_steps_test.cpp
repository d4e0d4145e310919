// The shared panel programming steps: I/O use, relays and inputs on numbered pads, ring and
// call times, short-code entries and their value bytes.
#include "devtypes/panel_steps.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include <boost/make_shared.hpp>

#include "common/core/plant_fixture.hpp"
#include "base/text.hpp"
#include "core/plant.hpp"
#include "core/plant_archive.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/user_nodes.hpp"

namespace {

using namespace plant;
using bytes_t = std::vector<std::uint8_t>;
using value_list_t = std::vector<std::pair<std::uint16_t, bytes_t>>;

value_list_t values_of(const net::prog_pool_t& pool)
{
    value_list_t out;
    for (const net::prog_value_t& v : pool.values_)
        out.emplace_back(v.id(), bytes_t(v.begin(), v.end()));
    return out;
}

// A panel of a type with its own numbered pads, relays and inputs.
class PanelFixture {
public:
    explicit PanelFixture(const wchar_t* type_key,
                          boost::shared_ptr<node_named_t> panel = boost::make_shared<node_plate_t>(L"Panel", nullptr, L""))
    {
        panel->type_name_ = type_key;
        panel_ = b_.plant.add_vertex(panel);
    }

    vertex_handle_t numbered_pad(vertex_handle_t owner, std::uint32_t number)
    {
        vertex_handle_t pad = b_.plant.add_vertex(boost::make_shared<pad_numbered_t>(numbered_e, 1, number));
        b_.plant.add_edge(owner, pad, 0, own_pad_color_e);
        return pad;
    }

    vertex_handle_t relay(vertex_handle_t pad, std::uint32_t number = 0, std::uint32_t publish = 0)
    {
        auto data = boost::make_shared<node_relay_t>(L"r", nullptr);
        data->address_ = number;
        data->publish_ = publish;
        data->time_ = 3;
        vertex_handle_t v = b_.plant.add_vertex(data);
        b_.pad(v, plimevent_e);
        b_.attach(v, pad);
        return v;
    }

    vertex_handle_t input(vertex_handle_t pad, std::uint32_t number, std::uint32_t publish)
    {
        auto data = boost::make_shared<node_input_t>(L"i", nullptr);
        data->input_ = number;
        data->publish_ = publish;
        vertex_handle_t v = b_.plant.add_vertex(data);
        b_.attach(v, pad);
        return v;
    }

    value_list_t relays()
    {
        net::prog_pool_t pool;
        program_relays(b_.plant, panel_, pool);
        return values_of(pool);
    }

    test::plant_builder_t b_;
    vertex_handle_t panel_ = nullptr;
};

// The values a relay with time 3 and no events adds after its 24 and 57.
const value_list_t relay_own = {{26, {3, 0, 0, 0}}, {0x4019, {}}};

value_list_t relay_values(std::uint8_t pad, bytes_t number)
{
    value_list_t out = {{24, {pad}}, {57, number}};
    out.insert(out.end(), relay_own.begin(), relay_own.end());
    return out;
}

TEST(PanelRelaysStep, SlotsLayoutAndValues)
{
    struct case_t {
        const char* what;
        const wchar_t* type;
        std::function<void(PanelFixture&)> build;
        value_list_t expected;
    };
    const value_list_t none;
    const case_t cases[] = {
        {"relay on pad 1, not published", L"plate-gsm", [](PanelFixture& f) { f.relay(f.numbered_pad(f.panel_, 1), 9); },
         relay_values(1, {0, 0, 0, 0})},
        {"published relay sends its number", L"plate-gsm",
         [](PanelFixture& f) { f.relay(f.numbered_pad(f.panel_, 2), 0x0C, 1); }, relay_values(2, {0x0C, 0, 0, 0})},
        {"pad 4 is an input slot: a relay there gives nothing", L"plate-gsm",
         [](PanelFixture& f) { f.relay(f.numbered_pad(f.panel_, 4)); }, none},
        {"pad 4 is a relay slot on plate-kelvane", L"plate-kelvane",
         [](PanelFixture& f) { f.relay(f.numbered_pad(f.panel_, 4)); }, relay_values(4, {0, 0, 0, 0})},
        {"published input", L"plate-gsm", [](PanelFixture& f) { f.input(f.numbered_pad(f.panel_, 5), 7, 1); },
         {{24, {5}}, {9, {7, 0, 0, 0}}}},
        {"input not published nor linked gives 0", L"plate-gsm",
         [](PanelFixture& f) { f.input(f.numbered_pad(f.panel_, 4), 7, 0); }, {{24, {4}}, {9, {0, 0, 0, 0}}}},
        {"input slot 4 is a relay slot on plate-kelvane", L"plate-kelvane",
         [](PanelFixture& f) { f.input(f.numbered_pad(f.panel_, 4), 7, 1); }, none},
        {"pads numbered outside 0 to 7 are left out", L"plate-gsm",
         [](PanelFixture& f) {
             f.relay(f.numbered_pad(f.panel_, 8));
             f.relay(f.numbered_pad(f.panel_, 0xFFFFFFFFu));
         },
         none},
        {"relays before inputs, slots in increasing order", L"plate-gsm",
         [](PanelFixture& f) {
             f.input(f.numbered_pad(f.panel_, 6), 2, 1);
             f.relay(f.numbered_pad(f.panel_, 3));
             f.relay(f.numbered_pad(f.panel_, 0));
         },
         [] {
             value_list_t v = relay_values(0, {0, 0, 0, 0});
             value_list_t r3 = relay_values(3, {0, 0, 0, 0});
             v.insert(v.end(), r3.begin(), r3.end());
             v.push_back({24, {6}});
             v.push_back({9, {2, 0, 0, 0}});
             return v;
         }()},
        {"a module on the slot pad: its own numbered pads", L"plate-gsm",
         [](PanelFixture& f) {
             vertex_handle_t module = f.b_.node(L"module");
             f.b_.attach(module, f.numbered_pad(f.panel_, 1));
             f.relay(f.numbered_pad(module, 6), 0x21, 1);
             f.numbered_pad(module, 7);  // nothing on it
         },
         relay_values(6, {0x21, 0, 0, 0})},
        {"empty slot pad", L"plate-gsm", [](PanelFixture& f) { f.numbered_pad(f.panel_, 1); }, none},
    };
    for (const case_t& c : cases) {
        PanelFixture f(c.type);
        c.build(f);
        EXPECT_EQ(f.relays(), c.expected) << c.what;
    }
}

TEST(PanelRelaysStep, LaterPadOfTheSameNumberReplacesTheSlotPad)
{
    PanelFixture f(L"plate-gsm");
    // Each pad numbered 1 carries a module with a relay; the slot takes the later pad.
    for (std::uint32_t relay_number : {5u, 6u}) {
        vertex_handle_t module = f.b_.node(L"module");
        f.b_.attach(module, f.numbered_pad(f.panel_, 1));
        f.relay(f.numbered_pad(module, 2), relay_number, 1);
    }
    EXPECT_EQ(f.relays(), relay_values(2, {6, 0, 0, 0}));
}

TEST(PanelIoUseStep, Parameter81AndKelvaneInputCalls)
{
    struct case_t {
        const wchar_t* type;
        io_use_values_t uses;
        std::vector<std::uint32_t> entries;
        value_list_t expected;
    };
    const case_t cases[] = {
        {L"plate-gsm", {2, 1, 0}, {0x1234}, {{81, {0x12, 0x00}}}},
        {L"plate-gsm", {0, 0, 1}, {}, {{81, {0x00, 0x01}}}},
        {L"plate-kelvane", {0, 1, 0}, {0, 0x1234, 0x99}, {{81, {0x10, 0x00}}, {0x4010, {}}, {16, {0x34, 0x12, 0, 0, 1, 0}}}},
        {L"plate-kelvane", {1, 1, 1}, {0x10}, {{81, {0x11, 0x01}}, {0x4010, {}}, {16, {0x10, 0, 0, 0, 0, 0}},
                                              {16, {0x10, 0, 0, 0, 1, 0}}, {16, {0x10, 0, 0, 0, 2, 0}}}},
        {L"plate-kelvane", {1, 1, 1}, {0, 0}, {{81, {0x11, 0x01}}, {0x4010, {}}}},
        {L"plate-kelvane", {2, 0, 0}, {0x10}, {{81, {0x02, 0x00}}, {0x4010, {}}}},
    };
    for (const case_t& c : cases) {
        PanelFixture f(c.type);
        net::prog_pool_t pool;
        program_io_use(f.b_.plant, f.panel_, c.uses,
                       [&](const plant_t&, vertex_handle_t, std::vector<std::uint32_t>& out) { out = c.entries; }, pool);
        EXPECT_EQ(values_of(pool), c.expected) << c.uses.door_status << c.uses.plate_active << c.uses.open_door;
    }
}

TEST(PanelRingCallTimesStep, OwnTimesOnGsmInheritedElsewhere)
{
    struct case_t {
        const wchar_t* type;
        std::optional<std::uint32_t> ring, call;
        value_list_t expected;
    };
    const case_t cases[] = {
        {L"plate-gsm", 40, 50, {{7, {0x10, 0x00}}, {8, {0x3C, 0x00}}}},
        {L"plate-gsm", std::nullopt, std::nullopt, {{7, {0x10, 0x00}}, {8, {0x3C, 0x00}}}},
        {L"plate-modra-a", std::nullopt, std::nullopt, {}},
        {L"plate-modra-a", 40, 50, {{7, {41, 0}}, {8, {50, 0}}}},
        {L"plate-modra-a", std::nullopt, 0x1FF, {{8, {0xFF, 0x01}}}},
    };
    for (const case_t& c : cases) {
        net::prog_pool_t pool;
        program_ring_call_times(c.type, 15, 60, c.ring, c.call, pool);
        EXPECT_EQ(values_of(pool), c.expected) << c.type;
    }
}

// A node offering kind-7 and kind-8 settings.
class offering_node_t : public node_named_t {
public:
    using node_named_t::node_named_t;
    void get_attribute(std::any& value, int attribute, const doc::document_t*) const override
    {
        if (attribute == 7)
            value = std::int32_t(20);
        if (attribute == 8)
            value = std::uint32_t(30);
    }
};

TEST(PanelRingCallTimesStep, InheritedSettingsComeFromTheTreeAbove)
{
    test::plant_builder_t b;
    vertex_handle_t block = b.plant.add_vertex(boost::make_shared<offering_node_t>(L"Block", nullptr));
    auto plate = boost::make_shared<node_plate_t>(L"Panel", nullptr, L"");
    plate->type_name_ = L"plate-modra-a";
    vertex_handle_t panel = b.plant.add_vertex(plate);
    b.attach(panel, b.pad(block, plimplates_e));
    net::prog_pool_t pool;
    program_ring_call_times(b.plant, nullptr, panel, 15, 60, pool);
    EXPECT_EQ(values_of(pool), (value_list_t{{7, {21, 0}}, {8, {30, 0}}}));
}

// ---- short codes -----------------------------------------------------------------------------------

TEST(ShortCodeValue, Bytes)
{
    const std::wstring forty(40, L'a');
    const std::wstring cut_inside = std::wstring(30, L'b') + L"\u00e9";  // 31st byte inside the character
    struct case_t {
        const char* what;
        short_code_t entry;
        bytes_t expected;
    };
    bytes_t long_name = {2};
    long_name.insert(long_name.end(), 31, 'a');
    long_name.push_back(0);
    bytes_t cut_name = {2};
    cut_name.insert(cut_name.end(), 30, 'b');
    cut_name.push_back(0);
    const case_t cases[] = {
        {"all parts", {7, 0x0102, L"Anna", L"12"}, {7, 0x02, 0x01, 0, 0, 'A', 'n', 'n', 'a', 0, '1', '2', 0}},
        {"address and code", {5, 0x01020304, L"Anna", L"0012"}, {5, 4, 3, 2, 1, '0', '0', '1', '2', 0}},
        {"empty texts keep their terminators", {7, 9, L"", L""}, {7, 9, 0, 0, 0, 0, 0}},
        {"40 ASCII characters", {2, 0, forty, L""}, long_name},
        {"cut before a character that does not fit", {2, 0, cut_inside, L""}, cut_name},
        {"code of 16 bytes at most, whole characters", {4, 0, L"", std::wstring(15, L'1') + L"\U0001F600"},
         [] {
             bytes_t b = {4};
             b.insert(b.end(), 15, '1');
             b.push_back(0);
             return b;
         }()},
    };
    for (const case_t& c : cases) {
        const net::prog_value_t v = net::make_prog_value_short_codes(36, c.entry);
        EXPECT_EQ(v.id(), 36);
        EXPECT_EQ(bytes_t(v.begin(), v.end()), c.expected) << c.what;
    }
}

TEST(ShortCodeOrder, ShorterCodeFirstThenLowerAddress)
{
    const short_code_t three(7, 9, L"b", L"3"), twelve(7, 5, L"a", L"12"), other(7, 6, L"c", L"13");
    EXPECT_TRUE(short_code_less(three, twelve));
    EXPECT_FALSE(short_code_less(twelve, three));
    EXPECT_TRUE(short_code_less(twelve, other));
    EXPECT_FALSE(short_code_less(twelve, twelve));
}

// A GSM panel with display and keyboard pads and its user pads.
struct short_code_panel_t {
    short_code_panel_t()
    {
        auto plate = boost::make_shared<node_plate_t>(L"Panel", nullptr, L"");
        plate->type_name_ = L"plate-gsm";
        panel_ = b_.plant.add_vertex(plate);
        users_ = b_.pad(panel_, user_group_e);
        visible_ = b_.pad(panel_, user_visible_e);
        display_ = b_.pad(panel_, module_dy_e);
        keyboard_ = b_.pad(panel_, module_kb_e);
    }

    vertex_handle_t user(const wchar_t* name, std::uint32_t address, const wchar_t* code)
    {
        auto data = boost::make_shared<node_user_marlo_t>(name, nullptr);
        data->set_address(address);
        data->call_code_ = code;
        return b_.plant.add_vertex(data);
    }

    std::vector<short_code_t> check()
    {
        std::vector<short_code_t> entries;
        check_short_codes(b_.plant, panel_, entries, {});
        return entries;
    }

    test::plant_builder_t b_;
    vertex_handle_t panel_, users_, visible_, display_, keyboard_;
};

class ShortCodesTest : public ::testing::Test, public short_code_panel_t {};

TEST_F(ShortCodesTest, NoModuleNoEntries)
{
    b_.attach(user(L"A", 5, L"12"), users_);
    EXPECT_TRUE(check().empty());
    b_.attach(b_.node(L"keys"), keyboard_);
    EXPECT_EQ(check().size(), 1u);
}

TEST_F(ShortCodesTest, VisibilityGroupsDuplicatesAndNameOrder)
{
    b_.attach(b_.node(L"display"), display_);
    vertex_handle_t group = b_.node(L"Floor");
    vertex_handle_t u10 = user(L"user 10", 9, L"3");
    vertex_handle_t u2 = user(L"User 2", 5, L"12");
    vertex_handle_t alice = user(L"alice", 7, L"44");
    b_.attach(group, users_);
    b_.attach(u10, b_.pad(group, tarnusers_e));
    b_.attach(u2, b_.pad(group, tarnusers_e));
    b_.attach(alice, users_);
    b_.attach(alice, visible_);
    // Reached twice (directly and below the group): one entry.
    b_.attach(u2, users_);

    const std::vector<short_code_t> expected = {
        {7, 7, L"alice", L"44"},
        {5, 5, L"User 2", L"12"},
        {5, 9, L"user 10", L"3"},
    };
    EXPECT_EQ(check(), expected);
}

TEST_F(ShortCodesTest, OrderDoesNotDependOnInsertionOrMemory)
{
    b_.attach(b_.node(L"display"), display_);
    // Same name and address, different codes; and the same name twice with equal code.
    const wchar_t* codes[] = {L"21", L"12", L"3", L"12"};
    const std::uint32_t addresses[] = {5, 5, 6, 4};
    for (int i = 3; i >= 0; --i)
        b_.attach(user(L"Same", addresses[i], codes[i]), users_);
    const std::vector<short_code_t> first = check();

    short_code_panel_t other;
    other.b_.attach(other.b_.node(L"display"), other.display_);
    for (int i = 0; i < 4; ++i)
        other.b_.attach(other.user(L"Same", addresses[i], codes[i]), other.users_);
    EXPECT_EQ(other.check(), first);

    const std::vector<short_code_t> expected = {
        {5, 6, L"Same", L"3"}, {5, 4, L"Same", L"12"}, {5, 5, L"Same", L"12"}, {5, 5, L"Same", L"21"}};
    EXPECT_EQ(first, expected);
}

TEST_F(ShortCodesTest, ExcludedBranchIsCutOff)
{
    b_.attach(b_.node(L"display"), display_);
    vertex_handle_t group = b_.node(L"Floor");
    vertex_handle_t inner = b_.node(L"Wing");
    b_.attach(group, users_);
    b_.attach(inner, b_.pad(group, tarnusers_e));
    b_.attach(user(L"Hidden", 3, L"1"), b_.pad(inner, tarnusers_e));
    b_.attach(user(L"Shown", 4, L"2"), b_.pad(group, tarnusers_e));
    b_.attach(inner, users_, side_link_color_e);
    EXPECT_EQ(check(), (std::vector<short_code_t>{{5, 4, L"Shown", L"2"}}));
}

TEST(ShortCodeDuplicates, ReportedOnlyForRealLengths)
{
    const std::vector<short_code_t> entries = {{7, 1, L"A", L"123"}, {7, 2, L"B", L"124"}, {7, 3, L"C", L"9"}};
    EXPECT_EQ(find_duplicate_short_codes(entries, 8), L"");
    EXPECT_EQ(find_duplicate_short_codes(entries, 0), L"");
    EXPECT_EQ(find_duplicate_short_codes(entries, 3), L"");
    EXPECT_EQ(find_duplicate_short_codes(entries, 2), L"A and B have both 12 as short code");
}

// ---- GSM user records -------------------------------------------------------------------------------

struct gsm_users_t {
    // A "gsm_user" parent: a Marlo user of address 0x0102, or a plain named node.
    vertex_handle_t parent(bool marlo)
    {
        boost::shared_ptr<node_named_t> data;
        if (marlo) {
            auto user = boost::make_shared<node_user_marlo_t>(L"Flat", nullptr);
            user->set_address(0x0102);
            data = user;
        } else {
            data = boost::make_shared<node_named_t>(L"Flat", nullptr);
        }
        data->type_name_ = L"gsm_user";
        return b.plant.add_vertex(data);
    }
    vertex_handle_t phone(vertex_handle_t parent, const wchar_t* order, const std::wstring& number, bool open_door,
                          bool aux)
    {
        auto data = boost::make_shared<node_gsm_phone_user_t>(L"Phone", nullptr);
        data->order_ = order;
        data->phone_ = number;
        data->open_door_ = open_door;
        data->aux_ = aux;
        vertex_handle_t v = b.plant.add_vertex(data);
        if (parent)
            b.attach(v, b.pad(parent, tarnusers_e));
        return v;
    }
    test::plant_builder_t b;
};

TEST(GsmUserRecords, TelephoneUser)
{
    struct case_t {
        const char* what;
        int parent;  // 0 none, 1 Marlo, 2 other
        const wchar_t* order;
        std::wstring number;
        bool open_door, aux;
        std::optional<bytes_t> expected;
    };
    const case_t cases[] = {
        {"under a Marlo user", 1, L"3", L"+39", true, false, bytes_t{0x01, 0x03, 0x02, 0x01, 0x2B, 0x33, 0x39, 0x00}},
        {"no gsm_user parent: address 0", 0, L"1", L"5", false, true, bytes_t{0x02, 0x01, 0, 0, '5', 0}},
        {"parent that is not a Marlo user: nothing", 2, L"1", L"5", false, false, std::nullopt},
        {"blanks, sign and trailing text", 0, L"  -1x", L"", true, true, bytes_t{0x03, 0xFF, 0, 0, 0}},
        {"low byte of the order", 0, L"258", L"", false, false, bytes_t{0, 0x02, 0, 0, 0}},
        {"low byte of each UTF-16 unit", 0, L"1", L"\u0141\U0001F600", false, false,
         bytes_t{0, 1, 0, 0, 0x41, 0x3D, 0x00, 0}},
    };
    for (const case_t& c : cases) {
        gsm_users_t u;
        vertex_handle_t parent = c.parent ? u.parent(c.parent == 1) : nullptr;
        vertex_handle_t phone = u.phone(parent, c.order, c.number, c.open_door, c.aux);
        const std::optional<net::prog_value_t> value = make_phone_user_value(u.b.plant, phone);
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.what;
        if (value) {
            EXPECT_EQ(value->id(), 85) << c.what;
            EXPECT_EQ(bytes_t(value->begin(), value->end()), *c.expected) << c.what;
        }
    }
    // An order that is no number names the user, the field and the text.
    for (const wchar_t* order : {L"abc", L"99999999999", L""}) {
        gsm_users_t u;
        const vertex_handle_t phone = u.phone(nullptr, order, L"", false, false);
        try {
            make_phone_user_value(u.b.plant, phone);
            ADD_FAILURE() << "no error for an order of " << to_utf8(order);
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Phone: Order \"" + to_utf8(order) + "\" is not a number");
        }
    }
}

TEST(GsmUserRecords, CodeUser)
{
    struct case_t {
        const wchar_t* group;
        const wchar_t* code;
        bool open_door, aux;
        bytes_t expected;
    };
    const case_t cases[] = {
        {L"258", L"1234", false, false, {0x00, 0x00, 0x02, 0x01, 0x31, 0x32, 0x33, 0x34}},
        {L"0", L"", true, true, {0x00, 0x03, 0x00, 0x00}},
        {L" 65537 ", L"9", true, false, {0x00, 0x01, 0x01, 0x00, 0x39}},
    };
    for (const case_t& c : cases) {
        node_gsm_code_user_t user(L"Code", nullptr);
        user.group_ = c.group;
        user.code_ = c.code;
        user.open_door_ = c.open_door;
        user.aux_ = c.aux;
        const net::prog_value_t value = make_code_user_value(user);
        EXPECT_EQ(value.id(), 86);
        EXPECT_EQ(bytes_t(value.begin(), value.end()), c.expected) << c.group;
    }
    node_gsm_code_user_t bad(L"Code", nullptr);
    bad.group_ = L"x1";
    try {
        make_code_user_value(bad);
        ADD_FAILURE() << "no error for a group of x1";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Code: Group \"x1\" is not a number");
    }
}

TEST(GsmUserRecords, EveryUserOfThePlantInVertexOrder)
{
    gsm_users_t u;
    auto code = boost::make_shared<node_gsm_code_user_t>(L"Code", nullptr);
    code->code_ = L"7";
    u.b.plant.add_vertex(code);
    u.phone(u.parent(true), L"2", L"1", false, false);
    u.phone(u.parent(false), L"3", L"2", false, false);
    u.phone(nullptr, L"4", L"3", false, false);
    net::prog_pool_t pool;
    append_gsm_user_values(u.b.plant, pool);
    const value_list_t expected = {{86, {0, 0, 0, 0, '7'}},
                                   {85, {0, 2, 0x02, 0x01, '1', 0}},
                                   {85, {0, 4, 0, 0, '3', 0}}};
    EXPECT_EQ(values_of(pool), expected);
}

// The steps read the same plant after it went through a plant file.
TEST(PanelSteps, SameBytesAfterSaveAndLoad)
{
    // Every node of a plant file has a class with an export key: a selector stands for the panel.
    PanelFixture f(L"plate-gsm", boost::make_shared<node_camera_selector_t>(L"Panel", nullptr, L"123456"));
    test::plant_builder_t& b = f.b_;
    vertex_handle_t relay = f.relay(f.numbered_pad(f.panel_, 1), 4, 1);
    vertex_handle_t event = b.plant.add_vertex(boost::make_shared<node_relay_event_intercom_t>(L"e", nullptr, 21u));
    b.attach(event, b.plant.find_pad(relay, plimevent_e));
    f.input(f.numbered_pad(f.panel_, 4), 6, 2);
    b.attach(b.plant.add_vertex(boost::make_shared<node_module_tsn08_t>(L"display", nullptr, L"")),
             b.pad(f.panel_, module_dy_e));
    vertex_handle_t users = b.pad(f.panel_, user_group_e);
    for (int i = 0; i < 3; ++i) {
        auto user = boost::make_shared<node_user_marlo_t>(L"Flat " + std::to_wstring(3 - i), nullptr);
        user->set_address(0x0100 + i);
        user->call_code_ = std::to_wstring(10 * i + 1);
        b.attach(b.plant.add_vertex(user), users);
    }
    auto program = [](const plant_t& plant) {
        vertex_handle_t panel = nullptr;
        for (auto [id, vertex] : plant.id_index())
            if (dynamic_cast<const node_camera_selector_t*>(&plant.data(vertex)))
                panel = vertex;
        net::prog_pool_t pool;
        program_relays(plant, panel, pool);
        std::vector<short_code_t> entries;
        check_short_codes(plant, panel, entries, {});
        for (const short_code_t& entry : entries)
            pool.push_back(net::make_prog_value_short_codes(36, entry));
        return values_of(pool);
    };
    const value_list_t before = program(b.plant);
    ASSERT_EQ(before.size(), 5u + 2u + 3u);
    for (archive_kind_e kind : {archive_kind_e::xml_e, archive_kind_e::text_e}) {
        std::wstringstream file;
        save_plant(file, kind, b.plant);
        plant_t read;
        load_plant(file, kind, read);
        EXPECT_EQ(program(read), before) << static_cast<int>(kind);
    }
}

} // namespace
