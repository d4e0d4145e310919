// The programming values of whole Plim-family panels built by the panel builders, byte for
// byte, and how their pools leave: in packets of at most 32 bytes of items, in pool order.
#include <gtest/gtest.h>

#include <functional>

#include "devtypes/io_nodes.hpp"

#include <any>
#include <string>
#include <vector>

#include "builders_fixture.hpp"
#include "core/root_node.hpp"
#include "devtypes/badge_entries.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/plim_programming.hpp"
#include "panels/translation_node.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panels/panel_modules.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "panel_catalogue/prefix_values.hpp"

namespace plim_programming_test {

using namespace builders_test;
using plant::vertex_handle_t;
using bytes_t = std::vector<std::uint8_t>;

// A panel type with a key, the Plim kind and a product code.
template <const wchar_t* KEY, int CODE = 0, std::uint32_t KIND = doc::system_kind_plim>
class coded_type_t : public doc::device_type_info_t {
public:
    static coded_type_t* instance()
    {
        static coded_type_t type;
        return &type;
    }
    std::wstring get_type_key() const override { return KEY; }
    int get_product_code() const override { return CODE; }
    doc::system_kind_t get_system_kind() const override
    {
        doc::system_kind_t kind;
        for (unsigned bit = 0; bit < 32; ++bit)
            if (KIND & (1u << bit))
                kind.set(bit);
        return kind;
    }
};

// A block that answers the ring (7) and call (8) time settings for the panels below it.
class timed_block_t : public plant::node_named_t {
public:
    timed_block_t(std::int32_t ring, std::int32_t call) : node_named_t(L"Block", nullptr), ring_(ring), call_(call) {}
    vertex_data_t* clone() const override { return new timed_block_t(*this); }
    void get_attribute(std::any& value, int attribute, const doc::document_t*) const override
    {
        if (attribute == 7)
            value = ring_;
        else if (attribute == 8)
            value = call_;
    }
    std::int32_t ring_, call_;
};

bytes_t item_of(const net::prog_value_t& value)
{
    bytes_t out{static_cast<std::uint8_t>(value.id()), static_cast<std::uint8_t>(value.id() >> 8), value.length()};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

std::vector<bytes_t> items_of(const net::prog_pool_t& pool)
{
    std::vector<bytes_t> out;
    for (const auto& value : pool.values_)
        out.push_back(item_of(value));
    return out;
}

std::vector<std::uint16_t> ids_of(const net::prog_pool_t& pool)
{
    std::vector<std::uint16_t> out;
    for (const auto& value : pool.values_)
        out.push_back(value.id());
    return out;
}

const net::prog_value_t* find_item(const net::prog_pool_t& pool, std::uint16_t id)
{
    for (const auto& value : pool.values_)
        if (value.id() == id)
            return &value;
    return nullptr;
}

std::size_t count_items(const net::prog_pool_t& pool, std::uint16_t id)
{
    const auto ids = ids_of(pool);
    return static_cast<std::size_t>(std::count(ids.begin(), ids.end(), id));
}

// The default Plim panel "Gate" without links: the golden list.
std::vector<bytes_t> golden_gate()
{
    std::vector<bytes_t> items{{0x02, 0x00, 0x05, 0x47, 0x61, 0x74, 0x65, 0x00},
                               {0x06, 0x00, 0x02, 0x02, 0x00},
                               {0x23, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00},
                               {0x30, 0x00, 0x02, 0x00, 0x00},
                               {0x34, 0x00, 0x01, 0xFF},
                               {0x10, 0x40, 0x00}};
    for (std::uint8_t p = 0; p < 8; ++p)
        items.push_back({0x10, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, p, 0x00});
    for (std::uint8_t i = 0; i < 8; ++i)
        items.push_back({0x59, 0x00, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0x00, i, 0x00});
    items.push_back({0x24, 0x40, 0x00});
    items.push_back({0x31, 0x00, 0x01, 0x01});
    items.push_back({0x4C, 0x00, 0x01, 0x00});
    return items;
}

struct plim_fixture : ::testing::Test {
    plim_fixture() : previous_sender(net::install_prog_pool_sender()) {}
    ~plim_fixture() override
    {
        net::set_prog_pool_sender(previous_sender);
        plant::catalogue_services() = saved_services;
        plant::pool_contributors() = saved_contributors;
    }

    template <const wchar_t* KEY, int CODE = 0>
    vertex_handle_t plim_panel(const std::wstring& name = L"Gate", bool audio_only = true)
    {
        vertex_handle_t v = plant::build_plim_panel(fx.document, *coded_type_t<KEY, CODE>::instance(),
                                                    fx.record(name, L"0A1B2C"), audio_only);
        fx.commit();
        return v;
    }
    template <const wchar_t* KEY>
    vertex_handle_t vrel_panel(bool audio_only = true)
    {
        vertex_handle_t v = plant::build_vrel_panel(fx.document, *coded_type_t<KEY>::instance(),
                                                    fx.record(L"Hall", L"0A1B2D"), audio_only);
        fx.commit();
        return v;
    }
    plant::node_plate_plim_t& plim(vertex_handle_t v) { return dynamic_cast<plant::node_plate_plim_t&>(fx.graph().data(v)); }
    vertex_handle_t own_pad(vertex_handle_t owner, plant::category_t category)
    {
        vertex_handle_t pad = fx.graph().find_pad(owner, category);
        if (!pad) {
            pad = fx.document.add_vertex(boost::make_shared<plant::pad_t>(category, 8));
            fx.document.add_edge(owner, pad, 0, plant::own_pad_color_e);
        }
        return pad;
    }
    vertex_handle_t attach(vertex_handle_t owner, plant::category_t category, boost::shared_ptr<plant::vertex_data_t> node)
    {
        vertex_handle_t v = fx.document.add_vertex(node);
        fx.attach(own_pad(owner, category), v);
        return v;
    }
    vertex_handle_t user(vertex_handle_t panel, const std::wstring& name, const std::wstring& code, std::uint32_t address)
    {
        auto data = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        data->set_address(address);
        data->call_code_ = code;
        return attach(panel, plant::user_group_e, data);
    }
    vertex_handle_t root(std::int32_t size, plant::text_pair_list_t prefixes)
    {
        auto node = boost::make_shared<plant::node_root_t>();
        node->size_ = size;
        node->prefixes_ = std::move(prefixes);
        vertex_handle_t v = fx.document.add_vertex(node);
        own_pad(v, plant::plimplant_e);
        return v;
    }
    net::prog_pool_t values(vertex_handle_t panel, std::uint32_t osd = 0)
    {
        test::fake_helper_t helper(&fx.document);
        net::prog_pool_t pool;
        plim(panel).write_programming_values(helper, panel, pool, osd);
        return pool;
    }

    builders_fixture_t fx;
    net::prog_pool_sender_t* previous_sender;
    plant::catalogue_services_t saved_services = plant::catalogue_services();
    plant::pool_contributors_t saved_contributors = plant::pool_contributors();
};

// ---- data left out for want of a later writer ---------------------------------------------------

TEST_F(plim_fixture, a_missing_writer_is_noted_only_where_the_panel_has_its_data)
{
    plant::catalogue_services() = plant::catalogue_services_t();
    plant::pool_contributors().clear();
    struct case_t {
        const char* name;
        std::function<vertex_handle_t()> build;
        std::uint32_t osd;
        std::vector<std::wstring> left_out;
    };
    const case_t cases[] = {
        {"plain audio panel", [&] { return plim_panel<ti::plate_plim_a>(); }, 0, {}},
        {"keypad module without codes",
         [&] {
             const vertex_handle_t panel = plim_panel<ti::plate_plim_a>();
             attach(panel, plant::module_gorra_e, boost::make_shared<plant::node_gorra_module_t>(L"Gorra", nullptr));
             return panel;
         },
         0, {}},
        {"keypad code on the panel",
         [&] {
             const vertex_handle_t panel = plim_panel<ti::plate_plim_a>();
             attach(panel, plant::module_gorra_e, boost::make_shared<plant::node_gorra_module_t>(L"Gorra", nullptr));
             attach(panel, plant::code_input_e, boost::make_shared<plant::node_input_code_t>(L"Code", nullptr));
             return panel;
         },
         0, {L"Access codes"}},
        {"badge on a keypad module",
         [&] {
             const vertex_handle_t panel = plim_panel<ti::plate_plim_a>();
             const vertex_handle_t gorra =
                 attach(panel, plant::module_gorra_e, boost::make_shared<plant::node_gorra_module_t>(L"Gorra", nullptr));
             attach(gorra, plant::rfid_input_e, boost::make_shared<plant::node_input_code_t>(L"Badge", nullptr));
             return panel;
         },
         0, {L"Access codes"}},
        // The on-screen name is no left-out part: its run ends with a warning (below).
        {"video panel with its on-screen name", [&] { return plim_panel<ti::plate_plim_av, 1>(L"Gate", false); }, 1,
         {}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const vertex_handle_t panel = c.build();
        test::fake_helper_t helper(&fx.document);
        net::prog_pool_t pool;
        plim(panel).write_programming_values(helper, panel, pool, c.osd);
        EXPECT_EQ(helper.left_out, c.left_out);
    }
    // With the writers installed nothing is left out.
    plant::pool_contributors().add(plant::pool_contributor::access_codes, [](const plant::pool_request_t&) {});
    plant::catalogue_services().make_osd_text_image = [](std::vector<std::uint8_t>&, const std::wstring&) {};
    for (const case_t& c : cases) {
        const vertex_handle_t panel = c.build();
        test::fake_helper_t helper(&fx.document);
        net::prog_pool_t pool;
        plim(panel).write_programming_values(helper, panel, pool, c.osd);
        EXPECT_TRUE(helper.left_out.empty()) << c.name;
    }
}

// ---- golden bytes --------------------------------------------------------------------------

TEST_F(plim_fixture, a_default_plim_panel_gives_the_golden_items_twice_alike)
{
    const vertex_handle_t panel = plim_panel<ti::plate_plim_a>();
    EXPECT_EQ(items_of(values(panel)), golden_gate());
    EXPECT_EQ(items_of(values(panel)), golden_gate()) << "built twice with identical bytes";
}

TEST_F(plim_fixture, common_values_follow_the_panel_settings_and_its_ancestors)
{
    // Ring and call times of a block above the panel come after the dusk input.
    const vertex_handle_t panel = plim_panel<ti::plate_plim_a>();
    const vertex_handle_t block = fx.document.add_vertex(boost::make_shared<timed_block_t>(20, 90));
    fx.attach(own_pad(block, plant::plimplate_e), panel);
    auto items = items_of(values(panel));
    ASSERT_GE(items.size(), 5u);
    EXPECT_EQ(items[3], (bytes_t{0x07, 0x00, 0x02, 0x15, 0x00})) << "ring time plus 1";
    EXPECT_EQ(items[4], (bytes_t{0x08, 0x00, 0x02, 0x5A, 0x00}));

    // A long name is cut to 23 bytes and its NUL; tones are inverted.
    const vertex_handle_t long_named = plim_panel<ti::plate_plim_a>(std::wstring(30, L'x'));
    plim(long_named).tunes_enabled_ = 1;
    plim(long_named).alarm_time_ = 0x0102;
    plim(long_named).notify_ = 1;
    items = items_of(values(long_named));
    bytes_t name{0x02, 0x00, 24};
    name.insert(name.end(), 23, 'x');
    name.push_back(0);
    EXPECT_EQ(items.front(), name);
    EXPECT_EQ(items[3], (bytes_t{0x30, 0x00, 0x02, 0x02, 0x01}));
    EXPECT_EQ(items[4], (bytes_t{0x34, 0x00, 0x01, 0xFE}));
    EXPECT_EQ(items.back(), (bytes_t{0x4C, 0x00, 0x01, 0x01}));
}

TEST_F(plim_fixture, the_osd_name_image_lands_below_the_window_end_last_piece_first)
{
    bytes_t image(130);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i);
    std::wstring imaged;
    plant::catalogue_services().make_osd_text_image = [&](std::vector<std::uint8_t>& out, const std::wstring& text) {
        imaged = text;
        out = image;
    };
    const vertex_handle_t panel = plim_panel<ti::plate_plim_av, 1>(L"Gate", false);
    const net::prog_pool_t pool = values(panel, 1);
    EXPECT_EQ(imaged, L"Gate");
    const auto items = items_of(pool);
    const auto window = std::find(items.begin(), items.end(), bytes_t{0x2E, 0x40, 0x08, 0x00, 0xE0, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00});
    ASSERT_NE(window, items.end());
    ASSERT_EQ(window - items.begin(), 5) << "after the tones";
    auto piece = [&](std::uint8_t low, std::size_t from, std::size_t to) {
        bytes_t out{0x2E, 0x00, static_cast<std::uint8_t>(4 + to - from), low, 0xE0, 0x02, 0x00};
        out.insert(out.end(), image.begin() + static_cast<std::ptrdiff_t>(from), image.begin() + static_cast<std::ptrdiff_t>(to));
        return out;
    };
    EXPECT_EQ(window[1], piece(0x42, 66, 130));
    EXPECT_EQ(window[2], piece(0x02, 2, 66));
    EXPECT_EQ(window[3], piece(0x00, 0, 2));
    const net::prog_value_t* flags = find_item(pool, plant::plim_flags_id);
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->data()[0], 0x03) << "alarm type and the OSD bit";

    // Without the flag nothing of the image; a Vrel video panel has its own window.
    EXPECT_EQ(find_item(values(panel, 0), plant::plim_osd_window_id), nullptr);
    const vertex_handle_t vrel = vrel_panel<ti::plate_vrel_av>(false);
    const net::prog_pool_t vrel_pool = values(vrel, 1);
    const net::prog_value_t* vrel_window = find_item(vrel_pool, plant::plim_osd_window_id);
    ASSERT_NE(vrel_window, nullptr);
    EXPECT_EQ(item_of(*vrel_window), (bytes_t{0x2E, 0x40, 0x08, 0x00, 0xE0, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00}));
}

TEST_F(plim_fixture, vrel_call_values_carry_clock_languages_porter_tradesman_prefixes_and_buttons)
{
    root(4, {{L"A", L"12"}});
    const vertex_handle_t panel = vrel_panel<ti::plate_vrel_a>();
    auto& vrel = dynamic_cast<plant::node_plate_vrel_t&>(fx.graph().data(panel));
    vrel.date_enabled_ = 19;
    vrel.text_lang_ = L"en";
    vrel.vocal_lang_ = L"";
    auto porter = boost::make_shared<plant::node_addressable_t>(L"Porter", nullptr);
    porter->set_address(0x000301);
    attach(panel, plant::porter_call_e, porter);

    auto items = items_of(values(panel));
    const std::vector<bytes_t> head{{0x33, 0x00, 0x01, 0x13},
                                    {0x2A, 0x00, 0x01, 0x09},
                                    {0x2B, 0x00, 0x01, 0xFF},
                                    {0x0F, 0x00, 0x04, 0x01, 0x03, 0x00, 0x00},
                                    {0x1C, 0x40, 0x00}};
    ASSERT_GE(items.size(), 5u + head.size());
    EXPECT_EQ(std::vector<bytes_t>(items.begin() + 5, items.begin() + 5 + static_cast<std::ptrdiff_t>(head.size())), head)
        << "after name, door, dusk, alarm and tones";
    bytes_t a12{0x41, 0x00, 0x10, 0x41, 0, 0, 0, 0, 0, 0, 0, 0x31, 0x32, 0, 0, 0, 0, 0, 0};
    const std::vector<bytes_t> tail{{0x24, 0x40, 0x00},
                                    {0x42, 0x00, 0x05, 0x7F, 0x00, 0x00, 0x00, 0x00},
                                    {0x45, 0x00, 0x01, 0x04},
                                    {0x41, 0x40, 0x00},
                                    a12,
                                    {0x43, 0x40, 0x00},
                                    {0x31, 0x00, 0x01, 0x01},
                                    {0x4C, 0x00, 0x01, 0x00}};
    ASSERT_GE(items.size(), tail.size());
    EXPECT_EQ(std::vector<bytes_t>(items.end() - static_cast<std::ptrdiff_t>(tail.size()), items.end()), tail)
        << "no users: an empty call list, no tradesman, every prefix, no keypad";

    // A tradesman at the panel gives its week.
    attach(panel, plant::tradesman_e, boost::make_shared<plant::node_tradesman_t>(L"T", nullptr));
    const auto with_tradesman = values(panel);
    ASSERT_NE(find_item(with_tradesman, plant::plim_tradesman_id), nullptr);
    EXPECT_EQ(item_of(*find_item(with_tradesman, plant::plim_tradesman_id)),
              (bytes_t{0x42, 0x00, 0x05, 0x7F, 0x08, 0x00, 0x08, 0x00}));
}

// ---- call lists by module ------------------------------------------------------------------

TEST_F(plim_fixture, a_gorra_module_gives_a_call_list_in_mode_1_and_bit_2_with_a_digit)
{
    const vertex_handle_t panel = plim_panel<ti::plate_plim_a>();
    user(panel, L"Flat 1", L"102", 0x000105);
    user(panel, L"Flat 2", L"A", 0x000106);
    // Without a module: 16420 alone and bit 2 clear.
    auto pool = values(panel);
    EXPECT_EQ(count_items(pool, plant::plim_call_list_id), 0u);
    EXPECT_EQ(count_items(pool, plant::clear_list(plant::plim_call_list_id)), 1u);
    EXPECT_EQ(find_item(pool, plant::plim_flags_id)->data()[0], 0x01);

    attach(panel, plant::module_gorra_e, boost::make_shared<plant::node_gorra_module_t>(L"Gorra", nullptr));
    pool = values(panel);
    const auto ids = ids_of(pool);
    const auto clear = std::find(ids.begin(), ids.end(), plant::clear_list(plant::plim_call_list_id));
    ASSERT_NE(clear, ids.end());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), plant::clear_list(plant::plim_call_list_id)), 1);
    ASSERT_LE(clear + 3, ids.end());
    EXPECT_EQ(clear[1], plant::plim_call_list_id);
    EXPECT_EQ(clear[2], plant::plim_call_list_id);
    EXPECT_EQ(count_items(pool, plant::plim_call_list_id), 2u);
    EXPECT_EQ(find_item(pool, plant::plim_flags_id)->data()[0], 0x05) << "a code holds a digit";
    EXPECT_EQ(items_of(pool), items_of(values(panel))) << "the same order on every run";
}

TEST_F(plim_fixture, call_list_modes_follow_the_modules_and_the_panel_type)
{
    // A Fastel module beside a Gorra module: its values, and the list by name (mode 0).
    const vertex_handle_t panel = plim_panel<ti::plate_plim_a>();
    user(panel, L"b 10", L"B", 0x000107);
    user(panel, L"B 9", L"C", 0x000106);
    user(panel, L"a", L"A", 0x000105);
    attach(panel, plant::module_gorra_e, boost::make_shared<plant::node_gorra_module_t>(L"Gorra", nullptr));
    auto fastel = boost::make_shared<plant::node_fastel_module_t>(L"Fastel", nullptr);
    fastel->message_ = L"AB";
    const vertex_handle_t fastel_vertex = attach(panel, plant::module_combo_e, fastel);
    auto translation = boost::make_shared<plant::node_translation_t>(L"Text", nullptr);
    translation->translation_ = {L"Ring", L"Door"};
    attach(fastel_vertex, plant::fastel_transl_e, translation);
    auto pool = values(panel);
    ASSERT_NE(find_item(pool, 74), nullptr);
    // The Fastel module's translation follows its own values.
    const auto position = [&](std::uint16_t id) {
        const auto at = std::find_if(pool.values_.begin(), pool.values_.end(),
                                     [id](const net::prog_value_t& value) { return value.id() == id; });
        return at - pool.values_.begin();
    };
    EXPECT_EQ(count_items(pool, 78), 2u);
    EXPECT_LT(position(74), position(plant::clear_list(78)));
    EXPECT_LT(position(plant::clear_list(78)), position(78));
    std::vector<std::uint32_t> addresses;
    for (const auto& value : pool.values_)
        if (value.id() == plant::plim_call_list_id)
            addresses.push_back(value.data()[1]);
    EXPECT_EQ(addresses, (std::vector<std::uint32_t>{0x05, 0x06, 0x07})) << "natural order of the names, case ignored";
    EXPECT_EQ(find_item(pool, plant::plim_flags_id)->data()[0], 0x01) << "no digit in any code";

    // "plate_ip_a" with only a Gorra module: 16420 alone; with the Fastel module, the list.
    vertex_handle_t ip = plant::build_ip_panel(fx.document, *coded_type_t<ti::plate_ip_a, 0, ip_kind>::instance(),
                                               fx.record(L"IP", L""));
    fx.commit();
    user(ip, L"Flat", L"1", 0x000108);
    attach(ip, plant::module_gorra_e, boost::make_shared<plant::node_gorra_module_t>(L"Gorra", nullptr));
    test::fake_helper_t helper(&fx.document);
    net::prog_pool_t ip_pool;
    dynamic_cast<plant::node_plate_ip_t&>(fx.graph().data(ip)).write_ip_programming_values(helper, ip, ip_pool);
    EXPECT_EQ(count_items(ip_pool, plant::plim_call_list_id), 0u);
    EXPECT_EQ(count_items(ip_pool, plant::clear_list(plant::plim_call_list_id)), 1u);
    attach(ip, plant::module_combo_e, boost::make_shared<plant::node_fastel_module_t>(L"Fastel", nullptr));
    ip_pool.clear();
    dynamic_cast<plant::node_plate_ip_t&>(fx.graph().data(ip)).write_ip_programming_values(helper, ip, ip_pool);
    EXPECT_EQ(count_items(ip_pool, plant::plim_call_list_id), 1u);
    EXPECT_EQ(find_item(ip_pool, plant::plim_flags_id)->data()[0], 0x05);
}

TEST_F(plim_fixture, kelvane_has_no_call_data_and_vrel_never_sends_access_users)
{
    vertex_handle_t kelvane = plant::build_kelvane_panel(
        fx.document, *coded_type_t<ti::plate_kelvane, 0, ip_kind>::instance(), fx.record(L"K", L""));
    fx.commit();
    test::fake_helper_t helper(&fx.document);
    net::prog_pool_t pool;
    dynamic_cast<plant::node_plate_ip_t&>(fx.graph().data(kelvane)).write_ip_programming_values(helper, kelvane, pool);
    EXPECT_EQ(count_items(pool, plant::clear_list(plant::plim_button_cell_id)), 0u);
    EXPECT_EQ(count_items(pool, plant::plim_button_cell_id), 0u);
    EXPECT_GT(count_items(pool, plant::key_list_id), 0u) << "the key list goes to every panel";

    const vertex_handle_t vrel = vrel_panel<ti::plate_vrel_a>();
    attach(vrel, plant::badge_reader_e,
           boost::make_shared<plant::node_badge_user_t>(L"Badge", nullptr, L""));
    for (std::uint32_t hide : {0u, 1u}) {
        dynamic_cast<plant::node_plate_vrel_t&>(fx.graph().data(vrel)).hide_users_ = hide;
        const auto vrel_pool = values(vrel);
        EXPECT_EQ(count_items(vrel_pool, plant::plim_access_user_id), 0u) << hide;
        EXPECT_EQ(count_items(vrel_pool, plant::clear_list(plant::plim_access_user_id)), 1u) << hide;
    }
}

// ---- pool sending --------------------------------------------------------------------------

TEST_F(plim_fixture, the_pool_leaves_in_packets_of_at_most_32_bytes_in_pool_order)
{
    const vertex_handle_t panel = plim_panel<ti::plate_plim_a>();
    user(panel, L"Flat 1", L"102", 0x000105);
    attach(panel, plant::module_gorra_e, boost::make_shared<plant::node_gorra_module_t>(L"Gorra", nullptr));
    const vertex_handle_t vrel = vrel_panel<ti::plate_vrel_a>();
    for (vertex_handle_t v : {panel, vrel}) {
        const net::prog_pool_t expected = values(v);
        bytes_t all;
        for (const auto& item : items_of(expected))
            all.insert(all.end(), item.begin(), item.end());
        test::fake_helper_t helper(&fx.document);
        helper.otherwise = bytes_t{};
        EXPECT_TRUE(plim(v).program(helper, v));
        bytes_t sent;
        for (const auto& packet : helper.sent) {
            EXPECT_LE(packet.size(), 32u);
            sent.insert(sent.end(), packet.begin(), packet.end());
        }
        EXPECT_GT(helper.sent.size(), 1u);
        EXPECT_EQ(sent, all);
    }
}

// Without the image compiler a video panel whose display is on sends neither the window nor
// memory writes; the pool still goes whole, and the run ends with a warning after it.
TEST_F(plim_fixture, without_the_image_compiler_the_run_ends_with_the_osd_warning_after_the_pool)
{
    const vertex_handle_t panel = plim_panel<ti::plate_plim_av, 1>(L"Gate", false);
    plim(panel).osd_enabled_ = 1;
    for (const bool compiler : {false, true}) {
        SCOPED_TRACE(compiler ? "with the compiler" : "without");
        plant::catalogue_services().make_osd_text_image = nullptr;
        if (compiler)
            plant::catalogue_services().make_osd_text_image = [](std::vector<std::uint8_t>& out, const std::wstring&) {
                out = {1, 2, 3};
            };
        const net::prog_pool_t expected = values(panel, 1);
        EXPECT_EQ(count_items(expected, plant::plim_osd_window_id), compiler ? 1u : 0u);
        EXPECT_EQ(count_items(expected, 46), compiler ? 1u : 0u);
        EXPECT_EQ(find_item(expected, plant::plim_flags_id)->data()[0], 0x03) << "the setting itself is sent";
        std::size_t expected_bytes = 0;
        for (const auto& item : items_of(expected))
            expected_bytes += item.size();

        test::fake_helper_t helper(&fx.document);
        helper.otherwise = bytes_t{};
        std::wstring warning;
        try {
            EXPECT_TRUE(plim(panel).program(helper, panel));
        } catch (const net::programming_warning_t& w) {
            warning = w.message();
        }
        std::size_t sent_bytes = 0;
        for (const auto& packet : helper.sent)
            sent_bytes += packet.size();
        EXPECT_EQ(sent_bytes, expected_bytes) << "the whole pool went before the warning";
        EXPECT_EQ(warning, compiler ? L"" : L"The on-screen display text was not programmed.");
        EXPECT_TRUE(helper.left_out.empty());
    }
}

} // namespace plim_programming_test
