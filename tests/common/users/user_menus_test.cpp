// The device menus of users and cameras after their base menus and the actions bound to vertex
// ids ("Collect code" and "Collect ID" reach the service-pin collection of the programming
// services).
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <map>
#include <memory>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "core/categories.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "programming/device_services.hpp"
#include "programming/password_check.hpp"
#include "programming/program_commands.hpp"
#include "shell/encryption.hpp"
#include "shell/main_window.hpp"
#include "support/restore.hpp"
#include "users/user_menus.hpp"

namespace {

using vertex_t = plant::vertex_handle_t;

class menus_type_t : public doc::device_type_info_t {
public:
    menus_type_t(std::wstring key, doc::system_kind_e kind) : key_(std::move(key)), kind_(kind) {}
    std::wstring get_type_key() const override { return key_; }
    std::wstring get_display_name() const override { return key_; }
    std::wstring get_icon() const override { return L"menus.ico"; }
    doc::system_kind_t get_system_kind() const override { return doc::system_kind_t(kind_); }

private:
    std::wstring key_;
    doc::system_kind_e kind_;
};

menus_type_t* menus_type(const std::wstring& key, doc::system_kind_e kind = doc::kind_user_e)
{
    static std::map<std::wstring, std::unique_ptr<menus_type_t>> types;
    auto& type = types[key + L"/" + std::to_wstring(kind)];
    if (!type)
        type = std::make_unique<menus_type_t>(key, kind);
    return type.get();
}

class menus_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { throw std::runtime_error("no link in this test"); }
    std::wstring get_system_title() const override { return title; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t plain[] = {{L"badge", 1, false}, {nullptr, 0, false}};
        static const doc::device_type_ref_t ossel[] = {{L"badge", 1, false}, {L"block_ossel", 1, false}, {nullptr, 0, false}};
        return offers_ossel ? ossel : plain;
    }

    std::wstring title = L"Menus test plant";
    bool offers_ossel = false;
};

struct user_menus : ::testing::Test {
    user_menus()
    {
        plant::node_menus().clear();
        // As the program starts: the users layer first, then the programming commands and the
        // single-device services.
        plant::install_user_menus();
        net::install_programming_commands();
        net::install_device_services();
    }

    vertex_t add(plant::vertex_data_t* data) { return document.plant_.add_vertex(boost::shared_ptr<plant::vertex_data_t>(data)); }
    // A node hung under the plant's root (made on first use), where the duplicate checks look.
    vertex_t add_linked(plant::vertex_data_t* data)
    {
        if (!users_pad) {
            const vertex_t root = add(plant::new_root_node(L"Root"));
            users_pad = add(new plant::pad_t(plant::plimplant_e, 100));
            document.plant_.add_edge(root, users_pad, 0, plant::own_pad_color_e);
        }
        const vertex_t v = add(data);
        document.plant_.add_edge(users_pad, v, 0, plant::attach_color_e);
        return v;
    }
    vertex_t users_pad = nullptr;
    std::uint32_t id(vertex_t v) const { return document.plant_.get_vertex_id(v); }

    std::vector<plant::node_menu_item_t> menu(vertex_t v)
    {
        std::vector<plant::node_menu_item_t> items;
        dynamic_cast<plant::node_t&>(document.plant_.data(v)).fill_context_menu(document, items, v);
        return items;
    }
    std::vector<std::wstring> captions(vertex_t v)
    {
        std::vector<std::wstring> out;
        for (const auto& item : menu(v))
            out.push_back(item.caption);
        return out;
    }

    test::restore_t<plant::node_services_t> saved_nodes{plant::node_services()};
    test::restore_t<net::run_services_t> saved_runs{net::run_services()};
    test::restore_t<gui::main_window_services_t> saved_window{gui::main_window_services()};
    test::restore_t<gui::window_commands_t> saved_window_commands{gui::main_window_commands()};
    test::restore_t<net::details::password_services_t> saved_passwords{net::details::password_services()};
    gui::headless::environment_t env;
    menus_document_t document;
};

TEST_F(user_menus, each_class_lists_its_entries_after_its_base_menu)
{
    struct row_t {
        const char* what;
        std::function<plant::vertex_data_t*()> make;
        std::wstring title;
        bool ossel;
        std::vector<std::wstring> entries;
    };
    const std::wstring gsm_title = translate(L"GSM block Plant");
    const row_t rows[] = {
        {"badge: its code only", [] { return new plant::node_badge_user_t(L"B", menus_type(L"badge"), L""); }, L"", false,
         {L"Collect code"}},
        {"badge with codes", [] { return new plant::node_badge_user_t(L"B", menus_type(L"badge"), vfs::encrypt_text(L"12")); },
         L"", false, {L"Collect code"}},
        {"Pilka multi-user", [] { return new plant::node_pilka_multi_user_t(L"P", menus_type(L"pilka_multi_user"), L""); },
         L"", false, {L"Collect code"}},
        {"identified Plim selector: two version requests",
         [] { return new plant::node_camera_selector_t(L"CS", menus_type(L"camerasel", doc::kind_plim_e), L"A1B2C3"); },
         L"", false, {L"Collect ID", L"Program device", L"Firmware version", L"Firmware version"}},
        {"identified Tarn selector: one",
         [] { return new plant::node_camera_selector_t(L"Q", menus_type(L"qmb01", doc::kind_tarn_e), L"123456"); }, L"",
         false, {L"Collect ID", L"Program device", L"Firmware version"}},
        {"selector without identifier",
         [] { return new plant::node_camera_selector_t(L"CS", menus_type(L"camerasel", doc::kind_plim_e), L""); }, L"",
         false, {L"Collect ID", L"Firmware version"}},
        {"unit", [] { return new plant::node_user_marlo_t(L"U", menus_type(L"user_marlo")); }, L"", false,
         {L"Tarn Call..."}},
        {"unit in a GSM plant", [] { return new plant::node_user_marlo_t(L"U", menus_type(L"user_marlo")); }, gsm_title,
         false, {}},
        {"unit where Ossel blocks are offered", [] { return new plant::node_user_marlo_t(L"U", menus_type(L"user_marlo")); },
         L"", true, {L"Tarn Call...", L"SIP Call..."}},
        {"unit in a GSM plant offering Ossel blocks",
         [] { return new plant::node_user_marlo_t(L"U", menus_type(L"user_marlo")); }, gsm_title, true, {L"SIP Call..."}},
        {"camera", [] { return new plant::node_camera_t(L"C", menus_type(L"camera")); }, L"", true, {}},
        {"GSM code user", [] { return new plant::node_gsm_code_user_t(L"G", menus_type(L"gsm_user_code")); }, L"", true, {}},
        {"area", [] { return new plant::node_named_t(L"A", menus_type(L"area")); }, L"", true, {L"Program subplant"}},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        document.title = row.title.empty() ? L"Menus test plant" : row.title;
        document.offers_ossel = row.ossel;
        EXPECT_EQ(captions(add(row.make())), row.entries);
    }
}

TEST_F(user_menus, entries_carry_their_pictures_and_only_built_handlers_act)
{
    const vertex_t selector =
        add(new plant::node_camera_selector_t(L"CS", menus_type(L"camerasel", doc::kind_plim_e), L"A1B2C3"));
    const auto items = menu(selector);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].image, L"label.png");
    EXPECT_EQ(items[1].image, L"arrowdn.png");
    EXPECT_EQ(items[2].image, L"fwversion.png");
    EXPECT_EQ(items[3].image, L"fwversion.png");
    EXPECT_TRUE(items[0].action) << "Collect ID is installed by the device services";
    EXPECT_TRUE(items[1].action);
    EXPECT_FALSE(items[2].action) << "the device version request is not part of the program yet";
    // The selector's own entry asks its Tarn version.
    ASSERT_TRUE(items[3].action);
    env.on_modal([](gui::headless::window_t& w) {
        EXPECT_EQ(w.label_at(0).text(), L"Requesting version CS");
        EXPECT_EQ(w.label_at(1).text(), L"Cannot connect to plant - CS A1B2C3: no link in this test");
        w.button(L"Cancel").click();
    });
    items[3].action();

    const auto unit = menu(add(new plant::node_user_marlo_t(L"U", menus_type(L"user_marlo"))));
    ASSERT_EQ(unit.size(), 1u);
    EXPECT_EQ(unit[0].image, L"call.png");
    ASSERT_TRUE(unit[0].action);
    env.on_modal([](gui::headless::window_t& w) {
        EXPECT_EQ(w.label_at(0).text(), L"Trying to call U");
        w.button(L"Close").click();
    });
    unit[0].action();
    EXPECT_EQ(env.pending_scripts(), 0u);
}

TEST_F(user_menus, actions_find_their_node_again_after_undo_and_redo)
{
    std::vector<std::uint32_t> asked;
    net::run_services().collect_service_pin = [&](doc::document_t&, std::uint32_t node_id) { asked.push_back(node_id); };
    const vertex_t b = add(new plant::node_badge_user_t(L"B", menus_type(L"badge"), L""));
    const auto badge_items = menu(b);
    ASSERT_EQ(badge_items.size(), 1u);

    // An edit replaces the node object; undo and redo put other objects on the vertex.
    document.update_vertex(b, boost::make_shared<plant::node_badge_user_t>(L"B2", menus_type(L"badge"), L""));
    document.end_transaction(document, true, true);
    document.undo(document);
    document.redo(document);
    badge_items[0].action();

    const vertex_t cs = add(new plant::node_camera_selector_t(L"CS", menus_type(L"camerasel", doc::kind_plim_e), L""));
    const auto selector_items = menu(cs);
    document.undo(document);
    document.redo(document);
    selector_items[0].action();
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{id(b), id(cs)}));
}

TEST_F(user_menus, collect_code_has_no_action_while_no_collection_is_installed)
{
    net::run_services().collect_service_pin = nullptr;
    const vertex_t b = add(new plant::node_badge_user_t(L"B", menus_type(L"badge"), L""));
    const auto items = menu(b);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].caption, L"Collect code");
    EXPECT_FALSE(items[0].action);
}

} // namespace
