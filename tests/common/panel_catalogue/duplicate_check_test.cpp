// The duplicate-value check of IP panels and of the plant root, and the lookup of the
// plant's master IP panel, over small plants built directly (no document).
#include "panel_catalogue/duplicate_check.hpp"

#include "base/msg_box.hpp"
#include "core/device_type.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "restore.hpp"
#include "shell/encryption.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A device type known by its key and its system kind: IP panels are system devices, so a
// panel without a parent is not linked to the root.
class duplicate_check_type_t : public doc::device_type_info_t {
public:
    duplicate_check_type_t(std::wstring key, doc::system_kind_e kind) : key_(std::move(key)), kind_(kind) {}
    std::wstring get_type_key() const override { return key_; }
    doc::system_kind_t get_system_kind() const override { return doc::system_kind_t(kind_); }

private:
    std::wstring key_;
    doc::system_kind_e kind_;
};

duplicate_check_type_t duplicate_check_root_type{L"devroot", doc::kind_independent_e};
duplicate_check_type_t duplicate_check_ip_type{L"plate_ip_a", doc::kind_ip_e};
duplicate_check_type_t duplicate_check_kelvane_type{L"plate-kelvane", doc::kind_ip_e};
duplicate_check_type_t duplicate_check_block_type{L"test-block", doc::kind_independent_e};

// The root with a tree pad; nodes hang on it or on the pads of other nodes.
struct duplicate_check_plant_t {
    duplicate_check_plant_t()
    {
        root = graph.add_vertex(boost::make_shared<plant::node_root_t>(L"Plant", &duplicate_check_root_type, L""));
        root_pad = pad(root);
    }
    plant::vertex_handle_t pad(plant::vertex_handle_t owner)
    {
        plant::vertex_handle_t p = graph.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplate_e, 64));
        graph.add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    template <class Node = plant::node_plate_ip_t>
    plant::vertex_handle_t panel(const std::wstring& account, plant::vertex_handle_t on_pad, std::uint32_t master = 0,
                                 doc::device_type_info_t* type = &duplicate_check_ip_type)
    {
        auto node = boost::make_shared<Node>(L"Panel " + account, type, L"ID" + account);
        node->account_ = account;
        node->master_ = master;
        plant::vertex_handle_t v = graph.add_vertex(node);
        if (on_pad)
            graph.add_edge(on_pad, v, 0, plant::attach_color_e);
        return v;
    }
    plant::vertex_handle_t another_root(const std::wstring& clear_key)
    {
        auto node = boost::make_shared<plant::node_root_t>(L"Other", &duplicate_check_root_type, L"");
        node->keya_ = vfs::encrypt_text(clear_key);
        return graph.add_vertex(node);
    }

    plant::plant_t graph;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t root_pad = nullptr;
};

TEST(duplicate_check_ip, only_other_panels_linked_to_the_root_hold_a_text)
{
    duplicate_check_plant_t fx;
    const auto edited = fx.panel(L"own", fx.root_pad);
    fx.panel(L"abc-12", fx.root_pad);
    fx.panel(L"\u00e9lan", fx.root_pad);
    fx.panel<plant::node_plate_kelvane_t>(L"kel", fx.root_pad, 0, &duplicate_check_kelvane_type);
    fx.panel(L"orphan1", nullptr);
    // A block below the root with a panel on it: in the plant and in the block's scope.
    auto block = fx.graph.add_vertex(boost::make_shared<plant::node_named_t>(L"Block", &duplicate_check_block_type));
    fx.graph.add_edge(fx.root_pad, block, 0, plant::attach_color_e);
    fx.panel(L"deep", fx.pad(block));
    // A node of another class whose name is a typed text.
    fx.graph.add_vertex(boost::make_shared<plant::node_named_t>(L"named", &duplicate_check_block_type));

    struct case_t {
        const wchar_t* typed;
        bool in_block;
        const wchar_t* expected;
    };
    const case_t cases[] = {
        {L"ABC-12", false, L"Duplicate value: ABC-12"},
        {L"abc-12", false, L"Duplicate value: abc-12"},
        {L"KEL", false, L"Duplicate value: KEL"},
        {L"Deep", false, L"Duplicate value: Deep"},
        {L"orphan1", false, L""},
        {L"own", false, L""},
        {L"", false, L""},
        {L"named", false, L""},
        {L"\u00c9LAN", false, L""}, // only a-z change case
        {L"\u00e9LAN", false, L"Duplicate value: \u00e9LAN"},
        {L"abc-12", true, L""},
        {L"DEEP", true, L"Duplicate value: DEEP"},
    };
    for (const auto& c : cases) {
        auto check = plant::make_ip_duplicate_check(fx.graph, edited);
        if (c.in_block)
            check.scope_ = block;
        EXPECT_EQ(check(c.typed), c.expected) << testing::PrintToString(std::wstring(c.typed)) << " " << c.in_block;
    }
    // Another getter: the panels' IP address text.
    auto by_ip = plant::make_ip_duplicate_check(fx.graph, edited, [](const plant::node_plate_ip_t& p) { return p.ip_; });
    EXPECT_EQ(by_ip(L"abc-12"), L"");
}

TEST(duplicate_check_root, the_key_is_checked_for_its_characters_then_against_the_other_roots)
{
    duplicate_check_plant_t fx;
    static_cast<plant::node_root_t&>(fx.graph.data(fx.root)).keya_ = vfs::encrypt_text(L"111111111111");
    fx.another_root(L"A1B2C3D4E5F6");
    const auto validator = plant::make_root_key_validator(fx.graph, fx.root);
    const doc::char_validator_t hex12{{12, 12}, doc::char_hex_e};

    EXPECT_EQ(validator(L"a1b2c3d4e5f6"), L"Duplicate value: a1b2c3d4e5f6");
    EXPECT_EQ(validator(L"111111111111"), L"") << "its own key";
    EXPECT_EQ(validator(L"0123456789ab"), L"");
    EXPECT_EQ(validator(L""), L"");
    for (const wchar_t* refused : {L"A1B2C3D4E5F", L"A1B2C3D4E5F6A", L"G1B2C3D4E5F6"}) {
        EXPECT_FALSE(hex12(refused).empty()) << refused;
        EXPECT_EQ(validator(refused), hex12(refused)) << refused;
    }
}

TEST(duplicate_check_binding, stores_an_accepted_text_and_reports_a_refused_one)
{
    std::vector<std::wstring> shown;
    test::installed_t hook(gui::set_message_box_hook, gui::message_box_hook_t([&](int, const std::wstring& text, const std::wstring&) {
                               shown.push_back(text);
                               return mb_result_ok_e;
                           }));
    std::wstring target = L"kept";
    const plant::text_check_binding_t binding{&target, L"SIP Username",
                                              [](const std::wstring& t) { return t == L"bad" ? L"Duplicate value: bad" : L""; }};
    EXPECT_FALSE(binding.commit(L"bad"));
    EXPECT_EQ(target, L"kept");
    EXPECT_TRUE(binding.commit(L"good"));
    EXPECT_EQ(target, L"good");
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"SIP Username Duplicate value: bad"}));
}

TEST(duplicate_check_master, the_last_master_linked_to_the_root_in_vertex_order_wins)
{
    duplicate_check_plant_t fx;
    fx.panel(L"slave", fx.root_pad);
    EXPECT_EQ(plant::find_master_ip_panel(fx.graph), nullptr);
    const auto first = fx.panel(L"first", fx.root_pad, 1);
    EXPECT_EQ(plant::find_master_ip_panel(fx.graph), first);
    const auto later = fx.panel<plant::node_plate_kelvane_t>(L"later", fx.root_pad, 1, &duplicate_check_kelvane_type);
    fx.panel(L"orphan", nullptr, 1);
    fx.panel(L"slave2", fx.root_pad);
    EXPECT_EQ(plant::find_master_ip_panel(fx.graph), later);
}

} // namespace
