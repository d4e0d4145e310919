// The programming of the modular Zefra panels, with panels and modules made by their registered
// types: the pool's items byte for byte as the fake helper sees them leave, the packet sizes,
// and the warnings the run ends with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "base/text.hpp"
#include "core/root_node.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_entries.hpp"
#include "devtypes/user_nodes.hpp"
#include "modular/zefra_programming.hpp"
#include "modular_fixture.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"

namespace zefra_programming_test {

using namespace modular_test;
using bytes_t = std::vector<std::uint8_t>;

// One item as it travels: id (low byte first), length, bytes.
struct item_t {
    std::uint16_t id = 0;
    bytes_t bytes;
    bool operator==(const item_t&) const = default;
    friend void PrintTo(const item_t& item, std::ostream* out) { *out << item.id << ":" << test::hex_of(item.bytes); }
};

std::vector<item_t> items_in(const bytes_t& packet)
{
    std::vector<item_t> out;
    for (std::size_t at = 0; at + 3 <= packet.size();) {
        item_t item;
        item.id = static_cast<std::uint16_t>(packet[at] | packet[at + 1] << 8);
        const std::size_t length = packet[at + 2];
        item.bytes.assign(packet.begin() + static_cast<std::ptrdiff_t>(at + 3),
                          packet.begin() + static_cast<std::ptrdiff_t>(std::min(packet.size(), at + 3 + length)));
        out.push_back(std::move(item));
        at += 3 + length;
    }
    return out;
}

std::vector<item_t> items_of(const net::prog_pool_t& pool)
{
    std::vector<item_t> out;
    for (const auto& value : pool.values_)
        out.push_back({value.id(), bytes_t(value.begin(), value.end())});
    return out;
}

std::vector<std::uint16_t> ids_of(const std::vector<item_t>& items)
{
    std::vector<std::uint16_t> out;
    for (const item_t& item : items)
        out.push_back(item.id);
    return out;
}

std::size_t count_id(const std::vector<item_t>& items, std::uint16_t id)
{
    return static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), [id](const item_t& item) { return item.id == id; }));
}

const item_t* find_id(const std::vector<item_t>& items, std::uint16_t id)
{
    for (const item_t& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// Offers every registered type, and "block_ossel" too when asked.
class zefra_document_t : public document_t {
public:
    zefra_document_t() : document_t(L"Zefra/Single block Plant") {}
    const doc::device_type_ref_t* get_device_types() const override
    {
        if (!with_ossel)
            return document_t::get_device_types();
        static const std::vector<doc::device_type_ref_t> table = [this] {
            std::vector<doc::device_type_ref_t> out;
            for (const doc::device_type_ref_t* ref = document_t::get_device_types(); ref->key; ++ref)
                out.push_back(*ref);
            out.push_back({L"block_ossel", 2, false});
            out.push_back({nullptr, 0, false});
            return out;
        }();
        return table.data();
    }
    bool with_ossel = false;
};

// What one programming run did.
struct run_t {
    std::vector<bytes_t> packets;
    std::vector<item_t> items;  // every item sent, in order
    std::wstring warning;       // the warning the run ended with
    std::vector<std::wstring> lines;
    std::vector<std::wstring> statuses;
    bool result = false;
};

struct zefra_fixture : ::testing::Test {
    zefra_fixture() : previous_sender(net::install_prog_pool_sender())
    {
        install_all();
        plant::catalogue_services().make_osd_text_image = [this](std::vector<std::uint8_t>& out, const std::wstring& text) {
            imaged.push_back(text);
            out = image;
        };
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<std::uint8_t>(i);
    }
    ~zefra_fixture() override
    {
        net::set_prog_pool_sender(previous_sender);
        plant::catalogue_services() = saved_services;
        plant::pool_contributors() = saved_contributors;
    }

    plant::plant_t& graph() { return document.plant_; }
    vertex_handle_t create(const std::wstring& key, const std::wstring& name = L"N", int kind = 0)
    {
        doc::node_init_t init;
        init.name = name;
        init.value = kind;
        const vertex_handle_t vertex = doc::registered_device_type(key).create_node(document, init);
        document.end_transaction(document, true, false);
        return vertex;
    }
    vertex_handle_t on_pad(vertex_handle_t owner, plant::category_t category, vertex_handle_t child)
    {
        vertex_handle_t pad = graph().find_pad(owner, category);
        if (!pad) {
            pad = graph().add_vertex(boost::make_shared<plant::pad_t>(category, 64));
            graph().add_edge(owner, pad, 0, plant::own_pad_color_e);
        }
        graph().add_edge(pad, child, 0, plant::attach_color_e);
        return child;
    }
    plant::node_modular_zefra_t& zefra(vertex_handle_t v) { return dynamic_cast<plant::node_modular_zefra_t&>(graph().data(v)); }
    void root(std::int32_t size, plant::text_pair_list_t prefixes = {})
    {
        auto node = boost::make_shared<plant::node_root_t>();
        node->size_ = size;
        node->prefixes_ = std::move(prefixes);
        const vertex_handle_t v = graph().add_vertex(node);
        const vertex_handle_t pad = graph().add_vertex(boost::make_shared<plant::pad_t>(plant::plimplant_e, 64));
        graph().add_edge(v, pad, 0, plant::own_pad_color_e);
    }
    vertex_handle_t user(vertex_handle_t panel, const std::wstring& name, const std::wstring& code,
                         std::uint32_t address, bool listed = false)
    {
        auto data = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        data->set_address(address);
        data->call_code_ = code;
        const vertex_handle_t v = on_pad(panel, plant::user_group_e, graph().add_vertex(data));
        if (listed)
            on_pad(panel, plant::user_visible_e, v);
        return v;
    }
    // The values as the panel builds them (nothing sent).
    std::vector<item_t> values(vertex_handle_t panel)
    {
        test::fake_helper_t helper(&document);
        helper.otherwise = bytes_t{};
        net::prog_pool_t pool;
        plant::write_modular_zefra_values(zefra(panel), helper, panel, pool);
        return items_of(pool);
    }
    run_t run(vertex_handle_t panel)
    {
        test::fake_helper_t helper(&document);
        helper.otherwise = bytes_t{};
        run_t out;
        try {
            out.result = dynamic_cast<plant::node_physical_t&>(graph().data(panel)).program(helper, panel);
        } catch (const net::programming_warning_t& warning) {
            out.warning = warning.message();
        }
        out.packets = helper.sent;
        for (const bytes_t& packet : helper.sent)
            for (item_t& item : items_in(packet))
                out.items.push_back(std::move(item));
        out.lines = helper.lines;
        out.statuses = helper.statuses;
        return out;
    }

    zefra_document_t document;
    net::prog_pool_sender_t* previous_sender;
    plant::catalogue_services_t saved_services = plant::catalogue_services();
    plant::pool_contributors_t saved_contributors = plant::pool_contributors();
    bytes_t image = bytes_t(130);
    std::vector<std::wstring> imaged;
};

// ---- the panel's own values ---------------------------------------------------------------

TEST_F(zefra_fixture, a_new_audio_panel_sends_the_golden_values_in_packets_of_at_most_32_bytes)
{
    const vertex_handle_t panel = create(L"plate-modzefra-a", L"Gate");
    const run_t r = run(panel);
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.warning, L"");
    EXPECT_EQ(imaged, std::vector<std::wstring>{L"Gate"});
    // Packets of at most 32 bytes; a longer item (a memory write) travels alone.
    for (const bytes_t& packet : r.packets)
        if (items_in(packet).size() > 1) {
            EXPECT_LE(packet.size(), 32u) << test::hex_of(packet);
        }
    EXPECT_GT(r.packets.size(), 5u);

    const auto piece = [&](std::uint8_t low, std::size_t from, std::size_t to) {
        bytes_t out{low, 0xE0, 0x00, 0x00};
        out.insert(out.end(), image.begin() + static_cast<std::ptrdiff_t>(from),
                   image.begin() + static_cast<std::ptrdiff_t>(to));
        return item_t{46, out};
    };
    const std::vector<item_t> head{
        {2, {'G', 'a', 't', 'e', 0}},
        {6, {0x02, 0x00}},
        {49, {0x01}},
        {16430, {0x00, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}},
        piece(0x42, 66, 130),
        piece(0x02, 2, 66),
        piece(0x00, 0, 2),
        {76, {0x00}},
        {52, {0xFF}},
        {80, {0x05}},
        {81, {0x00, 0x00}},
        {48, {0x00, 0x00}},
        {16400, {}},
        {16, {0, 0, 0, 0, 0, 0}},
        {16, {0, 0, 0, 0, 1, 0}},
        {89, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {89, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {35, {0, 0, 0, 0, 0}},
    };
    ASSERT_GE(r.items.size(), head.size());
    EXPECT_EQ(std::vector<item_t>(r.items.begin(), r.items.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    // Then the built-in "Aux" relay's call values, and the card settings last.
    const std::vector<item_t> rest(r.items.begin() + static_cast<std::ptrdiff_t>(head.size()), r.items.end());
    EXPECT_EQ(count_id(rest, 24), 1u);
    net::prog_pool_t card;
    plant::add_mifare_settings(card, graph(), true);
    const std::vector<item_t> card_items = items_of(card);
    ASSERT_GE(rest.size(), card_items.size());
    EXPECT_EQ(std::vector<item_t>(rest.end() - static_cast<std::ptrdiff_t>(card_items.size()), rest.end()), card_items);
    EXPECT_EQ(count_id(r.items, 16420), 0u) << "no module, no short codes";
    EXPECT_EQ(count_id(r.items, 74), 0u);
    // The progress reaches the whole pool and never goes back.
    ASSERT_FALSE(r.statuses.empty());
    EXPECT_EQ(r.statuses.back(), L"Gate: 100%");
}

TEST_F(zefra_fixture, without_the_image_compiler_the_pool_goes_without_the_image_and_the_run_warns)
{
    plant::catalogue_services().make_osd_text_image = nullptr;
    const vertex_handle_t panel = create(L"plate-modzefra-a", L"Gate");
    const std::vector<item_t> expected = values(panel);
    EXPECT_EQ(count_id(expected, 16430), 0u);
    EXPECT_EQ(count_id(expected, 46), 0u);
    const run_t r = run(panel);
    EXPECT_EQ(r.items, expected) << "everything else is sent";
    EXPECT_EQ(r.warning, L"The on-screen display text was not programmed.");
    // A panel whose display is off needs no image: no warning.
    zefra(panel).osd_enabled_ = 0;
    EXPECT_EQ(run(panel).warning, L"");
}

TEST_F(zefra_fixture, the_flags_value_takes_the_display_only_on_the_video_model_without_an_ossel_block)
{
    struct case_t {
        const wchar_t* key;
        std::int32_t osd;
        bool ossel;
        std::uint8_t flags;
        bool image;
    };
    const case_t cases[] = {
        {L"plate-modzefra-av", 0, false, 0x01, false},  // a new video panel
        {L"plate-modzefra-av", 1, false, 0x03, true},
        {L"plate-modzefra-av", -1, false, 0xFF, true},
        {L"plate-modzefra-av", -1, true, 0x01, true},   // the Ossel block shows it
        {L"plate-modzefra-a", -1, false, 0x01, true},   // product code 21: never
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(to_utf8(c.key) + " osd " + std::to_string(c.osd) + (c.ossel ? " ossel" : ""));
        document.with_ossel = c.ossel;
        const vertex_handle_t panel = create(c.key, L"P");
        zefra(panel).osd_enabled_ = c.osd;
        const std::vector<item_t> items = values(panel);
        ASSERT_NE(find_id(items, 49), nullptr);
        EXPECT_EQ(find_id(items, 49)->bytes, bytes_t{c.flags});
        EXPECT_EQ(count_id(items, 16430), c.image ? 1u : 0u) << "the image follows the setting alone";
    }
}

// ---- modules, prefixes and short codes ------------------------------------------------------

TEST_F(zefra_fixture, display_and_push_button_modules_each_get_the_language)
{
    const vertex_handle_t panel = create(L"plate-modzefra-av", L"P");
    on_pad(panel, plant::module_dy_e, create(L"plate-mod-dy", L"D"));
    on_pad(panel, plant::module_bf_e, create(L"plate-mod-bf", L"B"));
    const std::vector<item_t> items = values(panel);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0], (item_t{74, {0x09}}));
    EXPECT_EQ(items[1], (item_t{74, {0x09}}));
    EXPECT_EQ(items[2].id, 2) << "the name follows";
    EXPECT_EQ(count_id(items, 74), 2u);
}

TEST_F(zefra_fixture, a_keyboard_module_sends_the_prefixes_its_users_take)
{
    struct case_t {
        const char* name;
        std::int32_t root_size;
        std::uint32_t shortcode_size;
        bool keyboard;
        std::vector<std::uint16_t> prefix_ids;
    };
    const case_t cases[] = {
        {"with the table", 4, 0, true, {69, 16449, 65}},
        {"short codes of the panel's own", 4, 4, true, {69}},
        {"code size 8", 8, 0, true, {}},
        {"no keyboard module", 4, 0, false, {}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        graph().clear();
        root(c.root_size, {{L"A", L"12"}, {L"B", L"99"}});
        const vertex_handle_t panel = create(L"plate-modzefra-a", L"P");
        zefra(panel).shortcode_size_ = c.shortcode_size;
        if (c.keyboard)
            on_pad(panel, plant::module_kb_e, create(L"plate-mod-kb", L"K"));
        user(panel, L"Flat", L"121234", 0x000201, true);
        std::vector<item_t> items = values(panel);
        const auto name = std::find_if(items.begin(), items.end(), [](const item_t& i) { return i.id == 2; });
        const std::vector<item_t> before(items.begin(), name);
        EXPECT_EQ(ids_of(before), c.prefix_ids);
        if (ids_of(before) != c.prefix_ids)
            continue;
        if (!c.prefix_ids.empty()) {
            EXPECT_EQ(before[0], (item_t{69, {static_cast<std::uint8_t>(c.root_size)}}));
        }
        if (c.prefix_ids.size() == 3) {
            EXPECT_EQ(before[2], (item_t{65, {'A', 0, 0, 0, 0, 0, 0, 0, '1', '2', 0, 0, 0, 0, 0, 0}}));
        }
    }
}

TEST_F(zefra_fixture, clashing_short_codes_are_logged_all_sent_and_end_the_run_with_the_warning)
{
    root(4);
    const vertex_handle_t panel = create(L"plate-modzefra-a", L"Gate");
    zefra(panel).set_identifier(L"0A1B2C");
    zefra(panel).shortcode_size_ = 4;
    on_pad(panel, plant::module_kb_e, create(L"plate-mod-kb", L"Keys"));
    user(panel, L"Plate 10", L"1234", 0x000202);
    user(panel, L"Plate 2", L"1234", 0x000201);
    const run_t r = run(panel);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find(L"Cannot use short codes on "), std::wstring::npos) << to_utf8(r.lines[0]);
    EXPECT_NE(r.lines[0].find(L"have both 1234 as short code"), std::wstring::npos) << to_utf8(r.lines[0]);
    EXPECT_NE(r.warning.find(r.lines[0]), std::wstring::npos) << to_utf8(r.warning);
    EXPECT_EQ(r.warning.find(L"on-screen"), std::wstring::npos);
    // Both entries go, after the list header, in natural name order ("Plate 2" first).
    const auto header = std::find_if(r.items.begin(), r.items.end(), [](const item_t& i) { return i.id == 16420; });
    ASSERT_NE(header, r.items.end());
    ASSERT_GE(r.items.end() - header, 3);
    EXPECT_EQ(header[1].id, 36);
    EXPECT_EQ(header[2].id, 36);
    EXPECT_EQ(header[1].bytes[1], 0x01) << "address 0x000201 first";
    EXPECT_EQ(header[2].bytes[1], 0x02);
}

TEST_F(zefra_fixture, codes_that_do_not_clash_give_no_line_and_no_warning)
{
    for (const std::int32_t size : {0, 4, 8}) {
        SCOPED_TRACE(size);
        graph().clear();
        root(size);
        const vertex_handle_t panel = create(L"plate-modzefra-a", L"Gate");
        zefra(panel).shortcode_size_ = size == 4 ? 4 : 0;
        on_pad(panel, plant::module_kb_e, create(L"plate-mod-kb", L"Keys"));
        user(panel, L"Plate 1", L"1234", 0x000201);
        user(panel, L"Plate 2", size == 4 ? L"5678" : L"1234", 0x000202);
        const run_t r = run(panel);
        EXPECT_TRUE(r.lines.empty());
        EXPECT_EQ(r.warning, L"");
        EXPECT_EQ(count_id(r.items, 36), 2u);
    }
}

// The display module sends the pool gathered so far once per non-empty line of its message,
// in packets of up to 48 bytes; what follows leaves at the end in packets of up to 32.
TEST_F(zefra_fixture, display_lines_send_the_pool_mid_run_in_packets_of_48_and_the_rest_in_32)
{
    const vertex_handle_t panel = create(L"plate-modzefra-av", L"Gate");
    const vertex_handle_t display = on_pad(panel, plant::module_dy_e, create(L"plate-mod-dy", L"D"));
    dynamic_cast<plant::node_modular_display_t&>(graph().data(display)).message_ = L"Hello\n\nWorld";
    user(panel, L"Flat 1", L"101", 0x000201);
    const run_t r = run(panel);
    EXPECT_EQ(r.warning, L"");
    std::vector<std::size_t> line_packets;
    for (std::size_t i = 0; i < r.packets.size(); ++i)
        if (find_id(items_in(r.packets[i]), 75))
            line_packets.push_back(i);
    ASSERT_EQ(line_packets.size(), 2u) << "one send per non-empty line";
    std::size_t largest_early = 0;
    for (std::size_t i = 0; i <= line_packets.back(); ++i) {
        EXPECT_LE(r.packets[i].size(), 48u) << i;
        largest_early = std::max(largest_early, r.packets[i].size());
    }
    EXPECT_GT(largest_early, 32u) << "the early sends use the larger packets";
    ASSERT_LT(line_packets.back() + 1, r.packets.size());
    for (std::size_t i = line_packets.back() + 1; i < r.packets.size(); ++i)
        EXPECT_LE(r.packets[i].size(), 32u) << i;
    // Every item left exactly once, in the order the panel built them.
    const std::vector<item_t> items = r.items;
    EXPECT_EQ(items.front().id, 74) << "the language first";
    EXPECT_EQ(count_id(items, 2), 1u);
    EXPECT_EQ(count_id(items, 75), 2u);
    EXPECT_EQ(count_id(items, 16420), 1u);
    EXPECT_EQ(count_id(items, 36), 1u);
    const auto at = [&](std::uint16_t id) {
        return std::find_if(items.begin(), items.end(), [id](const item_t& i) { return i.id == id; }) - items.begin();
    };
    EXPECT_LT(at(35), at(75)) << "the panel's values before the module's";
    EXPECT_LT(at(75), at(16420)) << "the short codes after the module";
}

TEST_F(zefra_fixture, an_open_dusk_link_sends_the_input_number_and_its_flag)
{
    const vertex_handle_t panel = create(L"plate-modzefra-av", L"Gate");
    auto input = boost::make_shared<plant::node_input_t>(L"Dusk", nullptr);
    input->input_ = 3;
    on_pad(panel, plant::plimevent_target_e, graph().add_vertex(input));
    const std::vector<item_t> items = values(panel);
    ASSERT_NE(find_id(items, 35), nullptr);
    EXPECT_EQ(find_id(items, 35)->bytes, (bytes_t{0x03, 0x00, 0x00, 0x00, 0x01}));
}

// The short-code list (16420, then one 36 per entry) goes with a display, keyboard or RFID
// module on the panel; a push-button module alone sends none.
TEST_F(zefra_fixture, the_short_code_list_goes_with_a_display_keyboard_or_rfid_module)
{
    struct case_t {
        const wchar_t* module;
        plant::category_t pad;
        std::size_t headers;
    };
    const case_t cases[] = {
        {L"plate-mod-dy", plant::module_dy_e, 1},
        {L"plate-mod-kb", plant::module_kb_e, 1},
        {L"plate-mod-rfid", plant::module_rf_e, 1},
        {L"plate-mod-bf", plant::module_bf_e, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(to_utf8(c.module));
        const vertex_handle_t panel = create(L"plate-modzefra-av", L"P");
        on_pad(panel, c.pad, create(c.module, L"M"));
        EXPECT_EQ(count_id(values(panel), 16420), c.headers);
    }
}

} // namespace zefra_programming_test
