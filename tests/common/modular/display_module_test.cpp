// The display module's programming in both forms, and the user entries the modular panels and
// the display module collect (clash log, multi-users, Modra marking, name order).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "base/text.hpp"
#include "core/root_node.hpp"
#include "core/document_gsm.hpp"
#include "devtypes/node_gsm.hpp"
#include "devtypes/user_nodes.hpp"
#include "modular/display_module.hpp"
#include "modular/program_values.hpp"
#include "modular/short_codes.hpp"
#include "modular_fixture.hpp"
#include "value_dump.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panels/translation_node.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "programming/tarn_transfer.hpp"

namespace {

using namespace modular_test;
using plant::vertex_handle_t;

using words_t = std::vector<std::pair<int, int>>;

words_t words_of(const net::tarn_programming_data_t& job)
{
    words_t out;
    for (const net::tarn_parameter_t& word : job.words)
        out.emplace_back(word.code, word.value);
    return out;
}

// Keeps every pool sent with its packet limit, and sends nothing.
class pool_log_t : public net::prog_pool_sender_t {
public:
    pool_log_t() : previous_(net::set_prog_pool_sender(this)) {}
    ~pool_log_t() override { net::set_prog_pool_sender(previous_); }
    void send(net::prog_pool_t& pool, net::programming_helper_t&, std::uint32_t max_packet_bytes,
              net::prog_feedback_t*) override
    {
        pools.push_back(dump(pool.values_));
        limits.push_back(max_packet_bytes);
    }
    bool exchange(net::prog_pool_t&, net::programming_helper_t&, net::packet_t&, std::uint32_t) override
    {
        return true;
    }

    std::vector<std::vector<std::string>> pools;
    std::vector<std::uint32_t> limits;

private:
    net::prog_pool_sender_t* previous_;
};

inline constexpr wchar_t user_key[] = L"user-marlo";
inline constexpr wchar_t multi_key[] = L"pilka-multi";
inline constexpr wchar_t ip_key[] = L"plate-modip-a";
inline constexpr wchar_t translation_key[] = L"translation";

// A plant root (code size settable) with panels hung directly below it.
struct display_fixture_t {
    display_fixture_t()
    {
        root = fx.graph().add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Root")));
        plates = fx.pad(root, plant::tarnplant_e, 100);
    }

    plant::node_root_t& root_node() { return dynamic_cast<plant::node_root_t&>(fx.graph().data(root)); }

    vertex_handle_t panel(const std::wstring& key, vertex_handle_t below = nullptr)
    {
        const vertex_handle_t v = fx.create(key, L"Panel");
        if (auto* addressable = dynamic_cast<plant::node_addressable_t*>(&fx.graph().data(v)))
            if (addressable->get_identifier().empty())
                addressable->set_identifier(L"CC000102");
        fx.attach(below ? below : plates, v);
        return v;
    }
    // The first pad of the category the node owns; a new one when it owns none.
    vertex_handle_t pad_of(vertex_handle_t owner, plant::category_t category)
    {
        for (auto [it, end] = fx.graph().incident_edges(owner); it != end; ++it) {
            const vertex_handle_t pad = fx.graph().far_end(*it);
            if (fx.graph().edge_color(*it) == plant::own_pad_color_e && fx.graph().data(pad).category() == category)
                return pad;
        }
        return fx.pad(owner, category, 64);
    }
    vertex_handle_t module(const std::wstring& key, vertex_handle_t panel, plant::category_t category,
                           const std::wstring& name = L"Module")
    {
        const vertex_handle_t v = fx.create(key, name);
        fx.attach(pad_of(panel, category), v);
        return v;
    }
    plant::node_modular_display_t& display(vertex_handle_t v)
    {
        return dynamic_cast<plant::node_modular_display_t&>(fx.graph().data(v));
    }
    vertex_handle_t user(vertex_handle_t panel, const std::wstring& name, std::uint32_t address,
                         const std::wstring& code, bool listed = false)
    {
        auto node = boost::make_shared<plant::node_user_marlo_t>(name, test::keyed_type<user_key>());
        node->set_address(address);
        node->call_code_ = code;
        const vertex_handle_t v = fx.graph().add_vertex(node);
        fx.attach(pad_of(panel, plant::user_group_e), v);
        if (listed)
            fx.attach(pad_of(panel, plant::user_visible_e), v);
        return v;
    }
    void translation(vertex_handle_t owner, std::vector<std::wstring> lines)
    {
        auto node = boost::make_shared<plant::node_translation_t>(L"T", test::keyed_type<translation_key>());
        node->translation_ = std::move(lines);
        const vertex_handle_t v = fx.graph().add_vertex(node);
        fx.attach(fx.pad(owner, plant::fastel_transl_e, 1), v);
    }

    plant_builder_t fx;
    vertex_handle_t root;
    vertex_handle_t plates;
};

// ---- Tarn form -----------------------------------------------------------------------------------

TEST(display_module, line_jobs_index_every_line_and_skip_empty_ones)
{
    display_fixture_t d;
    const vertex_handle_t v = d.fx.create(L"plate-mod-dy", L"D");
    struct row_t {
        const wchar_t* message;
        std::vector<words_t> jobs;
    };
    const row_t rows[] = {
        {L"AB", {{{76, 0x0100}, {77, 0x4142}, {77, 0x2000}}}},
        {L"ABC", {{{76, 0x0100}, {77, 0x4142}, {77, 0x4300}}}},
        {L"", {}},
        // A leading break makes an empty first line that counts.
        {L"\nA", {{{76, 0x0201}, {77, 0x4100}}}},
        {L"A\n\nB\n", {{{76, 0x0200}, {77, 0x4100}}, {{76, 0x0201}, {77, 0x4200}}}},
        // Two UTF-8 bytes: a blank is added to make the count odd.
        {L"\u00e9", {{{76, 0x0100}, {77, 0xC3A9}, {77, 0x2000}}}},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(to_utf8(row.message));
        d.display(v).message_ = row.message;
        std::vector<words_t> got;
        for (const net::tarn_programming_data_t& job : plant::make_display_line_jobs(d.display(v)))
            got.push_back(words_of(job));
        EXPECT_EQ(got, row.jobs);
    }
}

TEST(display_module, panel_job_gets_settings_names_and_translation)
{
    display_fixture_t d;
    const vertex_handle_t panel = d.panel(L"plate-modra-a");
    const vertex_handle_t v = d.module(L"plate-mod-dy", panel, plant::module_dy_e, L"D");
    test::fake_helper_t helper(&d.fx.document);

    net::tarn_programming_data_t job;
    d.display(v).program_tarn_job(helper, v, job);
    EXPECT_EQ(words_of(job), (words_t{{85, 5}, {86, 0x0401}}));
    EXPECT_TRUE(helper.sent.empty()) << "no line, no line job";

    plant::node_modular_display_t& display = d.display(v);
    display.color_ = 1;
    display.intensity_ = 4;
    display.standby_ = true;
    display.standby_dimmer_ = 1;
    display.alphanumeric_search_ = true;
    d.user(panel, L"Anna", 0x0203, L"11");
    d.translation(panel, {L"ab"});
    net::tarn_programming_data_t named;
    display.program_tarn_job(helper, v, named);
    // The panel hangs directly below the root: the unlisted user's name goes too.
    EXPECT_EQ(words_of(named), (words_t{{85, 121}, {86, 0x0401}, {11, 0x0203}, {72, 0x416E}, {72, 0x6E61},
                                        {73, 0}, {84, 0}, {77, 0x6162}, {77, 0x2000}}));
}

// ---- pool form -----------------------------------------------------------------------------------

TEST(display_module, pool_form_sends_each_line_at_once_and_leaves_the_settings)
{
    display_fixture_t d;
    pool_log_t log;
    const vertex_handle_t panel = d.panel(L"plate-modzefra-a");
    const vertex_handle_t v = d.module(L"plate-mod-dy", panel, plant::module_dy_e, L"D");
    d.display(v).message_ = L"A\nBC";
    test::fake_helper_t helper(&d.fx.document);
    net::prog_pool_t pool;
    pool.push_back(net::make_prog_value_u8(2, 1));
    d.display(v).program_pool(helper, v, pool);
    ASSERT_EQ(log.pools.size(), 2u);
    EXPECT_EQ(log.pools[0], (std::vector<std::string>{"2 01", "75 02 00 41 00"})) << "with what the panel had put";
    EXPECT_EQ(log.pools[1], (std::vector<std::string>{"75 02 01 42 43 00"}));
    EXPECT_EQ(log.limits, (std::vector<std::uint32_t>{48, 48}));
    EXPECT_EQ(dump(pool.values_), (std::vector<std::string>{"79 05 01 04", "77 06 4F 00 03 05 01 04"}));
}

TEST(display_module, translation_is_wrapped_below_modular_panels_and_plain_below_others)
{
    display_fixture_t d;
    pool_log_t log;
    test::fake_helper_t helper(&d.fx.document);

    const vertex_handle_t zefra = d.panel(L"plate-modzefra-a");
    const vertex_handle_t wrapped = d.module(L"plate-mod-dy", zefra, plant::module_dy_e, L"D");
    d.translation(zefra, {L"ab"});
    net::prog_pool_t pool;
    d.display(wrapped).program_pool(helper, wrapped, pool);
    EXPECT_EQ(dump(pool.values_), (std::vector<std::string>{"77 06 4E 40 00", "77 06 4E 00 03 00 61 62",
                                                             "79 05 01 04", "77 06 4F 00 03 05 01 04"}));

    // Called with the panel's vertex: the module on its display pad gives the translation.
    const vertex_handle_t other = d.fx.node(L"Other", d.plates);
    const vertex_handle_t plain = d.module(L"plate-mod-dy", other, plant::module_dy_e, L"D");
    d.translation(other, {L"ab"});
    net::prog_pool_t plain_pool;
    d.display(plain).program_pool(helper, other, plain_pool);
    EXPECT_EQ(dump(plain_pool.values_),
              (std::vector<std::string>{"16462", "78 00 61 62", "79 05 01 04", "77 06 4F 00 03 05 01 04"}));
}

TEST(display_module, ip_panels_keep_the_lines_in_the_pool)
{
    display_fixture_t d;
    pool_log_t log;
    const vertex_handle_t ip = d.fx.graph().add_vertex(
        boost::make_shared<plant::node_named_t>(L"IP", test::keyed_type<ip_key>()));
    d.fx.attach(d.plates, ip);
    const vertex_handle_t v = d.module(L"plate-mod-dy", ip, plant::module_dy_e, L"D");
    d.display(v).message_ = L"A\nB";
    test::fake_helper_t helper(&d.fx.document);
    net::prog_pool_t pool;
    plant::contribute(plant::pool_step_e::display_modules, helper, ip, pool);
    EXPECT_TRUE(log.pools.empty());
    EXPECT_EQ(dump(pool.values_), (std::vector<std::string>{"75 02 00 41 00", "75 02 01 42 00", "79 05 01 04",
                                                             "77 06 4F 00 03 05 01 04"}));
    // The GSM panel's step programs one module with the panel's vertex.
    net::prog_pool_t gsm;
    plant::panel_services().program_display_module(helper, v, ip, gsm);
    EXPECT_EQ(dump(gsm.values_), dump(pool.values_));
}

TEST(display_module, gsm_panel_programs_its_display_and_its_built_in_keys)
{
    install_all();
    pool_log_t log;
    std::unique_ptr<doc::document_t> document(doc::document_gsm_t::create(false));
    plant::plant_t& graph = document->plant_;
    doc::node_init_t init;
    init.name = L"GSM 1";
    const vertex_handle_t panel = doc::registered_device_type(L"plate-gsm").create_node(*document, init);
    document->attach_to_pad(plant::find_root_node(graph), panel, plant::plimplate_e);
    doc::node_init_t module_init;
    module_init.name = L"D";
    const vertex_handle_t display = doc::registered_device_type(L"plate-mod-dy").create_node(*document, module_init);
    document->attach_to_pad(panel, display, plant::module_dy_e);
    document->end_transaction(*document, true, true);
    dynamic_cast<plant::node_modular_display_t&>(graph.data(display)).message_ = L"A";

    test::fake_helper_t helper(document.get());
    net::prog_pool_t pool;
    dynamic_cast<plant::node_gsm_t&>(graph.data(panel)).build_program(helper, panel, pool);
    ASSERT_EQ(log.pools.size(), 1u) << "the line goes at once";
    EXPECT_EQ(log.pools[0], std::vector<std::string>{"75 01 00 41 00"});
    const std::vector<std::string> values = dump(pool.values_);
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values[0], "79 05 01 04");
    EXPECT_EQ(values[1], "77 06 4F 00 03 05 01 04");
    // The built-in keys module's two keys are the panel's call entries.
    auto list = std::find(values.begin(), values.end(), "16400");
    ASSERT_NE(list, values.end());
    ASSERT_GE(values.end() - list, 3);
    EXPECT_EQ(list[1], "16 00 00 00 00 00 00");
    EXPECT_EQ(list[2], "16 00 00 00 00 01 00");
    EXPECT_NE(list[3].substr(0, 3), "16 ");
}

// ---- user entries --------------------------------------------------------------------------------

std::vector<std::wstring> names(const std::vector<plant::short_code_t>& entries)
{
    std::vector<std::wstring> out;
    for (const plant::short_code_t& entry : entries)
        out.push_back(entry.name + L"/" + std::to_wstring(entry.flags));
    return out;
}

TEST(short_codes, a_clash_is_logged_and_returned_and_everything_still_collected)
{
    for (std::uint32_t size : {4u, 0u, 8u}) {
        SCOPED_TRACE(size);
        display_fixture_t d;
        d.root_node().size_ = size;
        const vertex_handle_t panel = d.panel(L"plate-modra-a");
        d.module(L"plate-mod-kb", panel, plant::module_kb_e, L"Keys");
        d.user(panel, L"Plate 10", 2, L"121234");
        d.user(panel, L"Plate 2", 10, L"131234");
        test::fake_helper_t helper(&d.fx.document);
        std::vector<plant::short_code_t> entries;
        const std::wstring line =
            plant::collect_short_codes(helper, dynamic_cast<plant::node_modular_tarn_t&>(d.fx.graph().data(panel)),
                                       panel, entries);
        if (size == 4) {
            EXPECT_EQ(line, L"Cannot use short codes on Keys - (), because there are duplicates (Plate 10 and "
                            L"Plate 2 have both 1234 as short code)");
            EXPECT_EQ(helper.lines, std::vector<std::wstring>{line});
        } else {
            EXPECT_TRUE(line.empty());
            EXPECT_TRUE(helper.lines.empty());
        }
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].name, L"Plate 2") << "natural order";
        EXPECT_EQ(entries[1].name, L"Plate 10");
    }
}

TEST(short_codes, nothing_without_a_module_in_use)
{
    display_fixture_t d;
    const vertex_handle_t panel = d.panel(L"plate-modzefra-a");
    d.user(panel, L"Anna", 1, L"11");
    test::fake_helper_t helper(&d.fx.document);
    std::vector<plant::short_code_t> entries;
    plant::collect_short_codes(helper, dynamic_cast<plant::node_modular_zefra_t&>(d.fx.graph().data(panel)), panel,
                               entries);
    EXPECT_TRUE(entries.empty());
}

TEST(short_codes, display_module_marks_names_only_on_a_modra_panel_below_the_root)
{
    display_fixture_t d;
    const vertex_handle_t top = d.panel(L"plate-modra-a");
    const vertex_handle_t top_display = d.module(L"plate-mod-dy", top, plant::module_dy_e, L"D");
    d.user(top, L"Listed", 1, L"11", true);
    d.user(top, L"Hidden", 2, L"12");
    test::fake_helper_t helper(&d.fx.document);
    std::vector<plant::short_code_t> entries;
    plant::collect_short_codes(helper, d.display(top_display), top_display, entries);
    EXPECT_EQ(names(entries), (std::vector<std::wstring>{L"Hidden/7", L"Listed/7"}));

    // The same panel below another node: only the listed user's name.
    const vertex_handle_t block = d.fx.node(L"Block", d.plates);
    const vertex_handle_t deep = d.panel(L"plate-modra-a", d.fx.pad(block, plant::tarnplant_e, 10));
    const vertex_handle_t deep_display = d.module(L"plate-mod-dy", deep, plant::module_dy_e, L"D");
    d.user(deep, L"Listed", 1, L"11", true);
    d.user(deep, L"Hidden", 2, L"12");
    entries.clear();
    plant::collect_short_codes(helper, d.display(deep_display), deep_display, entries);
    EXPECT_EQ(names(entries), (std::vector<std::wstring>{L"Hidden/5", L"Listed/7"}));
}

TEST(short_codes, multi_users_are_added_once_per_name_and_address)
{
    display_fixture_t d;
    const vertex_handle_t panel = d.panel(L"plate-modzefra-a");
    d.module(L"plate-mod-kb", panel, plant::module_kb_e, L"Keys");
    const vertex_handle_t flat = d.user(panel, L"Flat", 7, L"11");
    const vertex_handle_t other = d.user(panel, L"Gus", 9, L"12");
    auto multi = [&](vertex_handle_t user, const std::wstring& name, plant::category_t category, bool listed) {
        const vertex_handle_t v = d.fx.graph().add_vertex(
            boost::make_shared<plant::node_pilka_multi_user_t>(name, test::keyed_type<multi_key>(), L""));
        d.fx.attach(d.fx.pad(user, category, 4), v);
        if (listed)
            d.fx.attach(d.pad_of(panel, plant::user_visible_e), v);
    };
    multi(flat, L"Bea", plant::receiver_ip_e, true);
    multi(flat, L"Bea", plant::tarnreceiver_e, false);
    multi(flat, L"Carl", plant::badge_group_e, false);
    // The same name below another user is another entry.
    multi(other, L"Bea", plant::receiver_ip_e, false);
    test::fake_helper_t helper(&d.fx.document);
    std::vector<plant::short_code_t> entries;
    plant::collect_short_codes(helper, dynamic_cast<plant::node_modular_zefra_t&>(d.fx.graph().data(panel)), panel,
                               entries);
    EXPECT_EQ(names(entries), (std::vector<std::wstring>{L"Bea/3", L"Bea/1", L"Carl/1", L"Flat/5", L"Gus/5"}));
    std::vector<std::uint32_t> addresses;
    for (const plant::short_code_t& entry : entries)
        addresses.push_back(entry.address);
    EXPECT_EQ(addresses, (std::vector<std::uint32_t>{7, 9, 7, 7, 9}));
}

} // namespace
