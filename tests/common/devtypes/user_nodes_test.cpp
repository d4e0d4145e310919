// The user and camera nodes: badge codes held as cipher text, identifiers and icons, the
// classes' equality and copies, camera addresses and unit call keys when the connection pass
// visits them, the document errors with their own wide text, and the nodes' records in plant
// files (a stored plant holding every class, older records, newer ones refused).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "common/core/file_test_util.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/plant.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "shell/encryption.hpp"
#include "shell/options.hpp"
#include "support/record_round_trip.hpp"
#include "support/record_xml.hpp"
#include "support/restore.hpp"

using namespace plant;

namespace {

using user_nodes_data_t = boost::shared_ptr<vertex_data_t>;

// A device type known by its key and icon (not registered).
struct user_nodes_type_t : doc::device_type_info_t {
    explicit user_nodes_type_t(std::wstring key) : key_(std::move(key)) {}
    std::wstring get_type_key() const override { return key_; }
    std::wstring get_icon() const override { return key_ + L".ico"; }
    std::wstring key_;
};

// The encryption key as the program starts with it, for the length of a test.
struct user_nodes_key_t {
    user_nodes_key_t() { vfs::reset_encryption_key(); }
    ~user_nodes_key_t() { vfs::reset_encryption_key(); }
};

} // namespace

// ---- badge codes -----------------------------------------------------------------------------

TEST(user_node_badge, identifier_and_icon_follow_the_three_codes)
{
    user_nodes_key_t key;
    user_nodes_type_t type(L"badge");
    struct badge_case_t {
        const char* name;
        const wchar_t* initial;
        const wchar_t* ircode;  // clear; empty for none
        const wchar_t* identifier;
        const wchar_t* icon;
    };
    const badge_case_t cases[] = {
        {"one code for both", L"1234", L"", L"1234 1234 ", L"badge.ico"},
        {"manual before the tab, rfid after", L"12\t34", L"", L"34 12 ", L"badge.ico"},
        {"only the ir code", L"", L"AB", L"  AB", L"badge.ico"},
        {"only the manual code", L"5678\t", L"", L" 5678 ", L"badge.ico"},
        {"every code", L"\t5678", L"9", L"5678  9", L"badge.ico"},
        {"no code", L"", L"", L"", L"U-badge.ico"},
    };
    for (const badge_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        node_badge_user_t badge(L"b", &type, c.initial);
        badge.exchange_ircode(encrypt_code(c.ircode));
        EXPECT_EQ(badge.get_identifier(), c.identifier);
        EXPECT_EQ(badge.get_icon(nullptr, nullptr), c.icon);
        EXPECT_EQ(doc::node_has_identifier(badge), !std::wstring(c.identifier).empty());

        badge.clear_identifier();
        EXPECT_EQ(badge.get_identifier(), L"");
        EXPECT_TRUE(badge.rfid_.empty() && badge.manual_.empty() && badge.ircode_.empty());
        EXPECT_EQ(badge.get_icon(nullptr, nullptr), L"U-badge.ico");
    }
}

TEST(user_node_badge, codes_are_stored_as_cipher_text_and_the_setters_keep_what_they_are_given)
{
    user_nodes_key_t key;
    node_badge_user_t badge(L"b", nullptr, L"1234\t\U0001F600AB");
    // Equal codes give equal cipher texts; the stored form is not the clear text.
    EXPECT_EQ(badge.manual_, vfs::encrypt_text(L"1234"));
    EXPECT_EQ(badge.rfid_, vfs::encrypt_text(L"\U0001F600AB"));
    EXPECT_EQ(node_badge_user_t(L"other", nullptr, L"1234").manual_, badge.manual_);
    EXPECT_EQ(badge.get_rfid(), L"\U0001F600AB");
    std::wstring out = L"old";
    EXPECT_EQ(&decrypt_code(out, badge.manual_), &out);
    EXPECT_EQ(out, L"1234");
    // The empty text stays empty both ways.
    EXPECT_EQ(encrypt_code(L""), L"");
    EXPECT_EQ(decrypt_code(out, L""), L"");

    // The setters take cipher text as it is and give back the previous stored value.
    const std::wstring cipher = vfs::encrypt_text(L"99");
    EXPECT_EQ(badge.set_identifier(cipher), vfs::encrypt_text(L"\U0001F600AB"));
    EXPECT_EQ(badge.rfid_, cipher);
    EXPECT_EQ(badge.exchange_manual_code(cipher), vfs::encrypt_text(L"1234"));
    EXPECT_EQ(badge.exchange_ircode(cipher), L"");
    EXPECT_EQ(badge.get_identifier(), L"99 99 99");
}

// ---- equality and copies ---------------------------------------------------------------------

TEST(user_node_copies, clones_are_equal_and_each_compared_field_makes_a_difference)
{
    user_nodes_key_t key;
    // A node, then changes of one field each: `differs` tells whether equality sees it.
    struct change_t {
        const char* field;
        std::function<void(vertex_data_t&)> apply;
        bool differs;
    };
    struct copy_case_t {
        const char* name;
        std::function<user_nodes_data_t()> make;
        std::function<bool(const vertex_data_t&, const vertex_data_t&)> equal;
        std::vector<change_t> changes;
    };
    auto eq = [](auto* typed) {
        using node_t = std::remove_pointer_t<decltype(typed)>;
        return [](const vertex_data_t& a, const vertex_data_t& b) {
            return dynamic_cast<const node_t&>(a) == dynamic_cast<const node_t&>(b);
        };
    };
    auto as = [](auto* typed, auto change) {
        using node_t = std::remove_pointer_t<decltype(typed)>;
        return [change](vertex_data_t& data) { change(dynamic_cast<node_t&>(data)); };
    };
    using badge_t = node_badge_user_t;
    using code_t = node_gsm_code_user_t;
    using phone_t = node_gsm_phone_user_t;
    using ipcam_t = node_ip_camera_t;
    using camera_t = node_camera_t;
    using unit_t = node_user_marlo_t;
    using selector_t = node_camera_selector_t;
    using pilka_t = node_pilka_multi_user_t;
    const copy_case_t cases[] = {
        {"badge", [] { auto b = boost::make_shared<badge_t>(L"B", nullptr, L"12\t34"); b->id_ = 5; return b; },
         eq((badge_t*)nullptr),
         {{"rfid_", as((badge_t*)nullptr, [](badge_t& n) { n.set_identifier(L"0A"); }), true},
          {"manual_", as((badge_t*)nullptr, [](badge_t& n) { n.exchange_manual_code(L"0A"); }), true},
          {"ircode_", as((badge_t*)nullptr, [](badge_t& n) { n.exchange_ircode(L"0A"); }), true},
          {"id_", as((badge_t*)nullptr, [](badge_t& n) { n.id_ = 6; }), false},
          {"name_", as((badge_t*)nullptr, [](badge_t& n) { n.set_name(L"C"); }), true}}},
        {"code user", [] { return boost::make_shared<code_t>(L"C", nullptr); }, eq((code_t*)nullptr),
         {{"code_", as((code_t*)nullptr, [](code_t& n) { n.code_ = L"1"; }), true},
          {"group_", as((code_t*)nullptr, [](code_t& n) { n.group_ = L"1"; }), true},
          {"open_door_", as((code_t*)nullptr, [](code_t& n) { n.open_door_ = true; }), true},
          {"aux_", as((code_t*)nullptr, [](code_t& n) { n.aux_ = true; }), true}}},
        {"phone user", [] { return boost::make_shared<phone_t>(L"P", nullptr); }, eq((phone_t*)nullptr),
         {{"phone_", as((phone_t*)nullptr, [](phone_t& n) { n.phone_ = L"1"; }), true},
          {"order_", as((phone_t*)nullptr, [](phone_t& n) { n.order_ = L"2"; }), true},
          {"open_door_", as((phone_t*)nullptr, [](phone_t& n) { n.open_door_ = true; }), true},
          {"aux_", as((phone_t*)nullptr, [](phone_t& n) { n.aux_ = true; }), true}}},
        {"ip camera", [] { return boost::make_shared<ipcam_t>(L"I", nullptr); }, eq((ipcam_t*)nullptr),
         {{"url_camera_", as((ipcam_t*)nullptr, [](ipcam_t& n) { n.url_camera_ = L"a"; }), true},
          {"url_camera_secondary_", as((ipcam_t*)nullptr, [](ipcam_t& n) { n.url_camera_secondary_ = L"b"; }), true}}},
        {"pilka", [] { return boost::make_shared<pilka_t>(L"K", nullptr, L"x"); },
         [](const vertex_data_t& a, const vertex_data_t& b) {
             return dynamic_cast<const node_named_t&>(a) == dynamic_cast<const node_named_t&>(b);
         },
         {{"id_", as((pilka_t*)nullptr, [](pilka_t& n) { n.id_ = 2; }), false},
          {"name_", as((pilka_t*)nullptr, [](pilka_t& n) { n.set_name(L"L"); }), true}}},
        {"camera", [] { return boost::make_shared<camera_t>(L"Cam", nullptr); }, eq((camera_t*)nullptr),
         {{"address_", as((camera_t*)nullptr, [](camera_t& n) { n.set_address(3); }), true},
          {"aux_", as((camera_t*)nullptr, [](camera_t& n) { n.aux_ = 48; }), true}}},
        {"unit", [] { return boost::make_shared<unit_t>(L"U", nullptr); }, eq((unit_t*)nullptr),
         {{"address_", as((unit_t*)nullptr, [](unit_t& n) { n.set_address(3); }), true},
          {"call_code_", as((unit_t*)nullptr, [](unit_t& n) { n.exchange_call_code(L"0012"); }), true}}},
        {"selector",
         [] {
             auto s = boost::make_shared<selector_t>(L"CS", nullptr, L"A1B2C3");
             s->edited_ = false;
             return s;
         },
         [](const vertex_data_t& a, const vertex_data_t& b) {
             const auto& x = dynamic_cast<const selector_t&>(a);
             const auto& y = dynamic_cast<const selector_t&>(b);
             return x == y && x.edited_ == y.edited_;
         },
         {{"identifier_", as((selector_t*)nullptr, [](selector_t& n) { n.set_identifier(L"B1"); }), true},
          {"address_", as((selector_t*)nullptr, [](selector_t& n) { n.set_address(3); }), true}}},
    };
    for (const copy_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const user_nodes_data_t original = c.make();
        std::unique_ptr<vertex_data_t> copy(original->clone());
        ASSERT_TRUE(copy);
        EXPECT_EQ(typeid(*copy), typeid(*original));
        EXPECT_TRUE(c.equal(*copy, *original));
        for (const change_t& change : c.changes) {
            SCOPED_TRACE(change.field);
            std::unique_ptr<vertex_data_t> changed(original->clone());
            change.apply(*changed);
            EXPECT_EQ(!c.equal(*changed, *original), change.differs);
        }
    }
}

TEST(user_node_copies, clearing_identifiers)
{
    node_pilka_multi_user_t pilka(L"Hall", nullptr, L"1234");
    pilka.id_ = 4;
    pilka.clear_identifier();
    EXPECT_EQ(pilka.get_name(), L"Hall");
    EXPECT_EQ(pilka.id_, 4u);
    EXPECT_EQ(pilka.get_identifier(), L"");

    node_user_marlo_t unit(L"Flat", nullptr);
    EXPECT_EQ(unit.exchange_call_code(L"0012"), L"");
    EXPECT_EQ(unit.get_identifier(), L"");
    unit.clear_identifier();
    EXPECT_EQ(unit.call_code_, L"");

    node_camera_selector_t selector(L"CS", nullptr, L"A1B2C3");
    static_cast<node_named_t&>(selector).clear_identifier();
    EXPECT_EQ(selector.get_identifier(), L"");
}

TEST(user_node_copies, ip_camera_address_text_grows_with_its_urls)
{
    node_ip_camera_t camera(L"IP", nullptr);
    camera.url_camera_ = L"rtsp://10.0.0.1/main";
    EXPECT_EQ(camera.get_url(), L"rtsp://10.0.0.1/main");
    camera.url_camera_secondary_ = L"rtsp://10.0.0.1/sub";
    EXPECT_EQ(camera.get_url(), L"rtsp://10.0.0.1/main rtsp://10.0.0.1/sub");
    // No fixed buffer: long addresses are joined whole.
    camera.url_camera_ = std::wstring(600, L'a');
    camera.url_camera_secondary_ = std::wstring(600, L'b');
    EXPECT_EQ(camera.get_url(), std::wstring(600, L'a') + L" " + std::wstring(600, L'b'));
}

// ---- the connection pass ---------------------------------------------------------------------

namespace {

// A document with a camera selector at 1.2.8 whose camera input (4 places) is filled in
// order; built directly in the plant, so that only on_inserted runs commands.
struct user_nodes_cameras_t {
    test::test_document_t document;
    test::doc_builder_t build{document};
    plant_t& plant = document.plant_;
    vertex_handle_t selector = nullptr;
    vertex_handle_t input = nullptr;
    std::vector<vertex_handle_t> cameras;

    user_nodes_cameras_t()
    {
        auto data = boost::make_shared<node_camera_selector_t>(L"CS", nullptr, L"A1B2C3");
        data->set_address(0x010208);
        selector = plant.add_vertex(data);
        input = build.pad(selector, plimcamera_in_e, 4);
    }
    vertex_handle_t camera(vertex_handle_t pad, std::uint32_t address = 0)
    {
        auto data = boost::make_shared<node_camera_t>(L"Camera " + std::to_wstring(cameras.size() + 1), nullptr);
        data->set_address(address);
        vertex_handle_t v = plant.add_vertex(data);
        if (pad)
            build.attach(v, pad);
        cameras.push_back(v);
        return v;
    }
    // The connection pass over the cameras still in the plant, as one undo step.
    void pass()
    {
        for (vertex_handle_t v : cameras)
            if (plant.contains(v))
                dynamic_cast<node_named_t&>(plant.data(v)).on_inserted(document, v);
        document.end_transaction(document, true, true);
    }
    std::wstring address(vertex_handle_t v) const
    {
        return format_address(dynamic_cast<node_addressable_t&>(plant.data(v)).get_address());
    }
    std::vector<std::wstring> addresses() const
    {
        std::vector<std::wstring> out;
        for (vertex_handle_t v : cameras)
            if (plant.contains(v))
                out.push_back(address(v));
        return out;
    }
};

} // namespace

TEST(user_node_insertion, cameras_of_a_selector_number_on_from_its_address_in_attachment_order)
{
    user_nodes_cameras_t fx;
    // A side link on the input, made before the cameras, is no camera of it.
    fx.build.attach(fx.build.node(L"Linked", nullptr), fx.input, side_link_color_e);
    for (int i = 0; i < 3; ++i)
        fx.camera(fx.input);
    const node_physical_t& selector = dynamic_cast<node_physical_t&>(fx.plant.data(fx.selector));
    EXPECT_EQ(selector.camera_input_count(fx.plant, fx.selector), 4) << "every edge of the input but its owner's";

    const std::size_t undo_before = fx.document.get_undo_list().size();
    fx.pass();
    EXPECT_EQ(fx.addresses(), (std::vector<std::wstring>{L"1.2.8", L"1.2.9", L"1.2.10"}));
    EXPECT_EQ(fx.document.get_undo_list().size(), undo_before + 1);
    fx.document.undo(fx.document);
    EXPECT_EQ(fx.addresses(), (std::vector<std::wstring>{L"Unassigned", L"Unassigned", L"Unassigned"}));
    fx.document.redo(fx.document);
    EXPECT_EQ(fx.addresses(), (std::vector<std::wstring>{L"1.2.8", L"1.2.9", L"1.2.10"}));

    // The first camera leaves the input: the others move up.
    edge_handle_t edge;
    ASSERT_TRUE(find_edge(fx.plant, fx.input, fx.cameras[0], edge));
    fx.document.remove_edge(edge);
    fx.document.end_transaction(fx.document, true, true);
    fx.pass();
    EXPECT_EQ(fx.address(fx.cameras[1]), L"1.2.8");
    EXPECT_EQ(fx.address(fx.cameras[2]), L"1.2.9");
    EXPECT_EQ(fx.address(fx.cameras[0]), L"1.2.8") << "a camera on no input keeps its address";

    // A pass that changes nothing records nothing.
    const std::size_t settled = fx.document.get_undo_list().size();
    fx.pass();
    EXPECT_EQ(fx.document.get_undo_list().size(), settled);
}

TEST(user_node_insertion, a_camera_takes_the_address_of_the_panel_whose_input_it_is_on_and_keeps_its_own_elsewhere)
{
    struct owner_case_t {
        const char* name;
        std::function<vertex_handle_t(user_nodes_cameras_t&)> input;  // null: no camera input
        const wchar_t* address;
    };
    const owner_case_t cases[] = {
        {"entrance panel",
         [](user_nodes_cameras_t& fx) {
             auto panel = boost::make_shared<node_plate_t>(L"Panel", nullptr, L"AB0001");
             panel->set_address(0x0A0000);
             return fx.build.pad(fx.plant.add_vertex(panel), plimcamera_in_e, 4);
         },
         L"10.0.0"},
        {"other addressable owner",
         [](user_nodes_cameras_t& fx) {
             auto other = boost::make_shared<node_addressable_t>(L"Other", nullptr);
             other->set_address(0x0B0000);
             return fx.build.pad(fx.plant.add_vertex(other), plimcamera_in_e, 4);
         },
         L"0.0.85"},
        {"a pad of another category", [](user_nodes_cameras_t& fx) { return fx.build.pad(fx.selector, video_in_e); },
         L"0.0.85"},
        {"no pad", [](user_nodes_cameras_t&) { return vertex_handle_t(nullptr); }, L"0.0.85"},
    };
    for (const owner_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        user_nodes_cameras_t fx;
        const vertex_handle_t camera = fx.camera(c.input(fx), 0x55);
        fx.pass();
        EXPECT_EQ(fx.address(camera), c.address);
    }
}

TEST(user_node_insertion, units_ask_for_call_keys_unless_their_tree_parent_is_an_ip_user)
{
    test::test_type_t ip_users(L"user-ip", 0), users(L"users", 0), block(L"block_tarn", 0), unit_type(L"user_marlo", 0);
    struct parent_case_t {
        const char* name;
        doc::device_type_info_t* parent;  // null: no tree parent
        bool asked;
    };
    const parent_case_t cases[] = {
        {"under an ip user", &ip_users, false},
        {"under a users group", &users, true},
        {"under a block", &block, true},
        {"without parent", nullptr, true},
    };
    for (const parent_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        test::test_document_t document;
        test::doc_builder_t build(document);
        const vertex_handle_t unit =
            document.plant_.add_vertex(boost::make_shared<node_user_marlo_t>(L"Flat", &unit_type));
        if (c.parent)
            build.attach(unit, build.pad(build.node(L"Parent", c.parent), tarnusers_e));
        std::vector<vertex_handle_t> asked;
        test::restore_t hook(node_services().call_keys_of_linked_plates,
                             [&](doc::document_t& d, vertex_handle_t user) {
                                 EXPECT_EQ(&d, &document);
                                 asked.push_back(user);
                                 return false;  // the outcome is not used
                             });
        dynamic_cast<node_named_t&>(document.plant_.data(unit)).on_inserted(document, unit);
        EXPECT_EQ(asked, c.asked ? std::vector<vertex_handle_t>{unit} : std::vector<vertex_handle_t>{});
    }

    // Without the entrance panels' step nothing happens.
    test::restore_t none(node_services().call_keys_of_linked_plates, nullptr);
    test::test_document_t document;
    const vertex_handle_t unit = document.plant_.add_vertex(boost::make_shared<node_user_marlo_t>(L"Flat", nullptr));
    EXPECT_NO_THROW(dynamic_cast<node_named_t&>(document.plant_.data(unit)).on_inserted(document, unit));
    EXPECT_TRUE(assign_call_keys_of_linked_plates(document, unit));
}

// ---- document errors -------------------------------------------------------------------------

TEST(user_node_errors, a_custom_exception_keeps_its_wide_text_and_rolls_back_like_any_document_error)
{
    const std::wstring text = L"SCP: \u00e8rror \U0001F600";
    test::test_document_t document;
    test::doc_builder_t build(document);
    const vertex_handle_t device = build.device(L"D", nullptr, L"", false);
    document.set_edited(device, &document.plant_.data(device), true);
    try {
        doc::throw_custom_exception(text);
        ADD_FAILURE() << "nothing thrown";
    } catch (const doc::custom_exception& error) {
        EXPECT_EQ(error.wide_message(), text);
        EXPECT_EQ(std::string(error.what()), to_utf8(text));
        EXPECT_EQ(error.message(document), text);
    }
    EXPECT_FALSE(build.edited(device)) << "the open transaction was rolled back";
    EXPECT_THROW(doc::throw_custom_exception(L"x"), doc::document_exception_simple_t);
}

// ---- plant files -----------------------------------------------------------------------------

namespace {

// A Plim plant holding one node of every user and camera class, each away from its
// defaults, the cameras on the selector's input.
struct user_nodes_plant_t {
    // `keep`: the export keys of the classes to add (empty: all).
    explicit user_nodes_plant_t(std::vector<std::string> keep = {})
        : keep_(std::move(keep)), document(doc::document_plim_t::create(false))
    {
        auto alias = boost::make_shared<node_alias_t>(L"Door \u00e8", &panel_type, 42);
        add("node_alias_t", alias);

        auto badge = boost::make_shared<node_badge_user_t>(L"Badge 1", &badge_type, L"1234\t0A1B2C3D");
        badge->exchange_ircode(encrypt_code(L"AB\U0001F600"));
        badge->id_ = 7;
        add("node_badge_user_t", badge);

        auto code = boost::make_shared<node_gsm_code_user_t>(L"Code user", &code_type);
        code->code_ = L"01234";
        code->group_ = L"258";
        code->open_door_ = true;
        add("node_gsm_code_user_t", code);

        auto phone = boost::make_shared<node_gsm_phone_user_t>(L"Phone user", &phone_type);
        phone->phone_ = L"+39333000111";
        phone->order_ = L"3";
        phone->aux_ = true;
        add("node_gsm_phone_user_t", phone);

        auto ip = boost::make_shared<node_ip_camera_t>(L"IP camera", &ipcam_type);
        ip->url_camera_ = L"rtsp://10.0.0.9/m\u00e4in";
        ip->url_camera_secondary_ = L"rtsp://10.0.0.9/sub";
        add("node_ip_camera_t", ip);

        auto pilka = boost::make_shared<node_pilka_multi_user_t>(L"Hall \U0001F600", &pilka_type, L"1234");
        pilka->id_ = 3;
        add("node_pilka_multi_user_t", pilka);

        auto unit = boost::make_shared<node_user_marlo_t>(L"Flat 1", &unit_type);
        unit->set_address(0x000105);
        unit->exchange_call_code(L"0012");
        add("node_user_marlo_t", unit);

        auto selector = boost::make_shared<node_camera_selector_t>(L"CS", &selector_type, L"A1B2C3");
        selector->set_address(0x010208);
        selector->edited_ = false;
        const vertex_handle_t s = add("node_camera_selector_t", selector);

        auto camera = boost::make_shared<node_camera_t>(L"Camera 1", &camera_type);
        camera->set_address(0x010209);
        camera->aux_ = 48;
        const vertex_handle_t c = add("node_camera_t", camera);
        if (s && c) {
            const vertex_handle_t input = add_own_pad(document->plant_, s, boost::make_shared<pad_t>(plimcamera_in_e, 4));
            document->plant_.add_edge(input, c, 0, attach_color_e);
        }
    }

    vertex_handle_t add(const std::string& key, boost::shared_ptr<vertex_data_t> node)
    {
        if (!keep_.empty() && std::find(keep_.begin(), keep_.end(), key) == keep_.end())
            return nullptr;
        originals.push_back(node);
        return document->plant_.add_vertex(std::move(node));
    }

    std::vector<std::string> keep_;
    user_nodes_type_t panel_type{L"plate_plim_a"}, badge_type{L"badge"}, code_type{L"gsm_user_code"},
        phone_type{L"gsm_user_telephone"}, ipcam_type{L"ip_camera"}, pilka_type{L"pilka_multi_user"},
        unit_type{L"user_marlo"}, selector_type{L"camerasel"}, camera_type{L"camera"};
    std::vector<boost::shared_ptr<vertex_data_t>> originals;
    std::unique_ptr<doc::document_t> document;
};

template <class Node>
const Node* user_nodes_find(const plant_t& plant)
{
    const Node* found = nullptr;
    for_each_vertex(plant, [&](vertex_handle_t v) {
        if (!found && typeid(plant.data(v)) == typeid(Node))
            found = static_cast<const Node*>(&plant.data(v));
    });
    return found;
}

// Every node of the loaded plant equal to its original, with its type key and the fields
// that equality leaves out.
void user_nodes_expect_reloaded(const plant_t& original, const plant_t& loaded)
{
    auto same = [&](auto* typed) -> decltype(typed) {
        using node_t = std::remove_cv_t<std::remove_pointer_t<decltype(typed)>>;
        const node_t* before = user_nodes_find<node_t>(original);
        const node_t* after = user_nodes_find<node_t>(loaded);
        EXPECT_NE(after, nullptr) << typeid(node_t).name();
        if (!before || !after)
            return nullptr;
        EXPECT_TRUE(*after == *before) << typeid(node_t).name();
        EXPECT_EQ(after->type_name_, before->type_name_);
        return after;
    };
    const auto* alias = same(static_cast<const node_alias_t*>(nullptr));
    EXPECT_EQ(alias ? alias->vertex_ : 0u, 42u);
    const auto* badge = same(static_cast<const node_badge_user_t*>(nullptr));
    EXPECT_EQ(badge ? badge->id_ : 0u, 7u);
    EXPECT_EQ(badge ? badge->get_identifier() : L"", L"0A1B2C3D 1234 AB\U0001F600");
    same(static_cast<const node_gsm_code_user_t*>(nullptr));
    same(static_cast<const node_gsm_phone_user_t*>(nullptr));
    same(static_cast<const node_ip_camera_t*>(nullptr));
    const auto* pilka = same(static_cast<const node_pilka_multi_user_t*>(nullptr));
    EXPECT_EQ(pilka ? pilka->id_ : 0u, 3u);
    same(static_cast<const node_user_marlo_t*>(nullptr));
    same(static_cast<const node_camera_t*>(nullptr));
    const auto* selector = same(static_cast<const node_camera_selector_t*>(nullptr));
    EXPECT_FALSE(selector && selector->edited_);
}

std::wstring user_nodes_golden(const std::string& name)
{
    return from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + name);
}

} // namespace

TEST(user_node_files, a_plant_with_every_class_is_written_as_stored_and_read_back_to_the_same_bytes)
{
    gui::headless::environment_t env;
    user_nodes_key_t key;
    test::temp_folder_t temp;
    user_nodes_plant_t fx;
    for (const std::string name : {"users.quor-zefra", "users.txt"}) {
        SCOPED_TRACE(name);
        fx.document->file_ = from_utf8("/plants/" + name);
        const std::string written = temp.path(name);
        doc::save_document_file(*fx.document, from_utf8(written));
        const std::string golden = test::read_bytes(to_utf8(user_nodes_golden(name)));
        ASSERT_FALSE(golden.empty()) << "no stored file; the written one is " << written;
        EXPECT_EQ(test::read_bytes(written), golden);

        // The stored file reads back to the same nodes, and saves to the same bytes.
        const std::string stored = temp.path("stored_" + name);
        test::write_bytes(stored, golden);
        std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(stored));
        ASSERT_TRUE(loaded) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
        user_nodes_expect_reloaded(fx.document->plant_, loaded->plant_);
        const test::record_round_trip_t trip = test::record_round_trip(*loaded, temp.path("again_" + name));
        ASSERT_TRUE(trip.again);
        EXPECT_EQ(trip.first, trip.second);
        user_nodes_expect_reloaded(fx.document->plant_, trip.again->plant_);
    }
}

// A node whose type key this program does not know (a damaged byte, a file of a later
// version) is kept with its whole record and written back as read: the plant saved from the
// changed file is the plant saved from the golden one with that key changed, in both kinds.
TEST(user_node_files, a_node_of_an_unknown_type_key_is_kept_and_saved_unchanged)
{
    gui::headless::environment_t env;
    user_nodes_key_t key;
    test::temp_folder_t temp;
    const struct {
        const char* file;
        std::string from, to;
    } cases[] = {
        {"users.txt", "9 camerasel ", "9 camerasUl "},
        {"users.txt", "7 devroot ", "7 devroo{ "},
        {"users.quor-zefra", "<type_name_>camerasel<", "<type_name_>camerasUl<"},
        {"users.quor-zefra", "<type_name_>devroot<", "<type_name_>devroo{<"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // The root's key decides what the load rebuilds below it: a root of another type than its
        // plant's root type is refused, and the file kept as it is.
        const bool root = c.from.find("devroot") != std::string::npos;
        const std::string golden = test::read_bytes(to_utf8(user_nodes_golden(c.file)));
        const auto at = golden.find(c.from);
        ASSERT_NE(at, std::string::npos);
        std::string changed = golden;
        changed.replace(at, c.from.size(), c.to);

        // Each file read and saved under the same path, so that the stored paths agree.
        const std::string path = temp.path(c.file);
        auto resave = [&](const std::string& bytes) {
            test::write_bytes(path, bytes);
            std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(path));
            EXPECT_TRUE(loaded);
            if (loaded)
                doc::save_document_file(*loaded, from_utf8(path));
            return loaded ? test::read_bytes(path) : std::string();
        };
        std::string expected = resave(golden);
        if (root) {
            test::write_bytes(path, changed);
            EXPECT_FALSE(doc::open_document_file(from_utf8(path)));
            EXPECT_EQ(test::read_bytes(path), changed);
            continue;
        }
        const std::string saved = resave(changed);
        ASSERT_FALSE(saved.empty());
        const auto expected_at = expected.find(c.from);
        ASSERT_NE(expected_at, std::string::npos);
        expected.replace(expected_at, c.from.size(), c.to);
        EXPECT_EQ(saved, expected);
        EXPECT_EQ(resave(saved), saved);
    }
}

TEST(user_node_files, each_class_writes_its_base_element_then_its_own_in_order)
{
    gui::headless::environment_t env;
    user_nodes_key_t key;
    test::temp_folder_t temp;
    user_nodes_plant_t fx;
    doc::save_document_file(*fx.document, from_utf8(temp.path("plant.quor-zefra")));
    const std::string xml = test::read_bytes(temp.path("plant.quor-zefra"));
    struct order_case_t {
        std::string key;
        std::string version;
        std::vector<std::string> elements;
    };
    const order_case_t cases[] = {
        {"node_alias_t", "0", {"node_named_t", "vertex_"}},
        {"node_badge_user_t", "2", {"node_named_t", "rfid_", "manual_", "id_", "ircode_"}},
        {"node_gsm_code_user_t", "0", {"node_named_t", "code_", "group_", "open_door_", "aux_"}},
        {"node_gsm_phone_user_t", "0", {"node_named_t", "phone_", "order_", "open_door_", "aux_"}},
        {"node_ip_camera_t", "1", {"node_named_t", "url_camera_", "url_camera_secondary_"}},
        {"node_pilka_multi_user_t", "1", {"node_named_t", "id_"}},
        {"node_camera_t", "2", {"node_addressable_t", "aux_"}},
        {"node_user_marlo_t", "1", {"node_addressable_t", "call_code_"}},
        {"node_camera_selector_t", "0", {"node_physical_t"}},
    };
    for (const order_case_t& c : cases)
        test::expect_record(xml, c.key, c.version, c.elements);
    // Codes are in the file as cipher text; call codes, GSM codes and numbers in clear.
    EXPECT_EQ(xml.find("0A1B2C3D"), std::string::npos);
    EXPECT_NE(xml.find("<manual_>" + to_utf8(vfs::encrypt_text(L"1234")) + "</manual_>"), std::string::npos);
    EXPECT_NE(xml.find("<call_code_>0012</call_code_>"), std::string::npos);
    EXPECT_NE(xml.find("<code_>01234</code_>"), std::string::npos);
    EXPECT_NE(xml.find("<phone_>+39333000111</phone_>"), std::string::npos);
}

TEST(user_node_files, older_records_read_with_loading_defaults_and_newer_ones_are_refused)
{
    gui::headless::environment_t env;
    user_nodes_key_t key;
    test::temp_folder_t temp;
    struct version_case_t {
        const char* name;
        test::record_edit_t edit;
        bool pi_bug_fix;
        bool loads;
        std::function<void(const plant_t&)> check;
    };
    const version_case_t cases[] = {
        {"badge 0", {"node_badge_user_t", "0", {"id_", "ircode_"}}, false, true,
         [](const plant_t& p) {
             const auto* n = user_nodes_find<node_badge_user_t>(p);
             EXPECT_EQ(n->id_, 0u);
             EXPECT_EQ(n->ircode_, L"");
             EXPECT_EQ(n->get_identifier(), L"0A1B2C3D 1234 ");
         }},
        {"badge 1", {"node_badge_user_t", "1", {"ircode_"}}, false, true,
         [](const plant_t& p) {
             const auto* n = user_nodes_find<node_badge_user_t>(p);
             EXPECT_EQ(n->id_, 7u);
             EXPECT_EQ(n->ircode_, L"");
         }},
        {"camera 0", {"node_camera_t", "0", {"aux_"}}, false, true,
         [](const plant_t& p) {
             const auto* n = user_nodes_find<node_camera_t>(p);
             EXPECT_EQ(n->aux_, 0u);
             EXPECT_EQ(n->get_address(), 0x010209u);
         }},
        {"camera 0 with the switch", {"node_camera_t", "0", {"aux_"}}, true, true,
         [](const plant_t& p) { EXPECT_EQ(user_nodes_find<node_camera_t>(p)->aux_, 0u); }},
        {"camera 1 with its aux", {"node_camera_t", "1"}, false, true,
         [](const plant_t& p) { EXPECT_EQ(user_nodes_find<node_camera_t>(p)->aux_, 48u); }},
        {"camera 1 of release 3.1.4 with the switch", {"node_camera_t", "1", {"aux_"}}, true, true,
         [](const plant_t& p) {
             const auto* n = user_nodes_find<node_camera_t>(p);
             EXPECT_EQ(n->aux_, 0u);
             EXPECT_EQ(n->get_name(), L"Camera 1");
         }},
        {"camera 2 with the switch", {"node_camera_t", "2"}, true, true,
         [](const plant_t& p) { EXPECT_EQ(user_nodes_find<node_camera_t>(p)->aux_, 48u); }},
        {"ip camera 0", {"node_ip_camera_t", "0", {"url_camera_secondary_"}}, false, true,
         [](const plant_t& p) {
             const auto* n = user_nodes_find<node_ip_camera_t>(p);
             EXPECT_EQ(n->url_camera_secondary_, L"");
             EXPECT_EQ(n->get_url(), L"rtsp://10.0.0.9/m\u00e4in");
         }},
        {"pilka 0", {"node_pilka_multi_user_t", "0", {"id_"}}, false, true,
         [](const plant_t& p) {
             const auto* n = user_nodes_find<node_pilka_multi_user_t>(p);
             EXPECT_EQ(n->id_, 0u);
             EXPECT_EQ(n->get_name(), L"Hall \U0001F600");
         }},
        {"unit 0", {"node_user_marlo_t", "0", {"call_code_"}}, false, true,
         [](const plant_t& p) {
             const auto* n = user_nodes_find<node_user_marlo_t>(p);
             EXPECT_EQ(n->call_code_, L"");
             EXPECT_EQ(n->get_address(), 0x000105u);
         }},
        {"alias 1", {"node_alias_t", "1"}, false, false, nullptr},
        {"badge 3", {"node_badge_user_t", "3"}, false, false, nullptr},
        {"code user 1", {"node_gsm_code_user_t", "1"}, false, false, nullptr},
        {"phone user 1", {"node_gsm_phone_user_t", "1"}, false, false, nullptr},
        {"ip camera 2", {"node_ip_camera_t", "2"}, false, false, nullptr},
        {"pilka 2", {"node_pilka_multi_user_t", "2"}, false, false, nullptr},
        {"camera 3", {"node_camera_t", "3"}, false, false, nullptr},
        {"unit 2", {"node_user_marlo_t", "2"}, false, false, nullptr},
        {"selector 1", {"node_camera_selector_t", "1"}, false, false, nullptr},
    };
    for (const version_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        test::restore_t fix(opt::pi_bug_fix.value, c.pi_bug_fix);
        // A class's version is stored with its first object: the plant holds only the
        // edited class (and the selector with the camera).
        std::vector<std::string> keep{c.edit.key};
        if (c.edit.key == "node_camera_t")
            keep.push_back("node_camera_selector_t");
        user_nodes_plant_t fx(keep);
        doc::save_document_file(*fx.document, from_utf8(temp.path("plant.quor-zefra")));
        const std::string xml = test::read_bytes(temp.path("plant.quor-zefra"));
        std::unique_ptr<doc::document_t> loaded =
            test::open_edited_record(env, temp.path("edited.quor-zefra"), xml, c.edit, c.loads);
        if (!loaded)
            continue;
        c.check(loaded->plant_);
        // Saved again: the current version with every element.
        doc::save_document_file(*loaded, from_utf8(temp.path("saved.quor-zefra")));
        const std::string again = test::read_bytes(temp.path("saved.quor-zefra"));
        const test::record_span_t span = test::record_object(again, c.edit.key);
        EXPECT_EQ(test::record_children(again, span), test::record_children(xml, test::record_object(xml, c.edit.key)));
    }
}
