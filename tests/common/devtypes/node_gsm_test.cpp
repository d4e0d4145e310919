// The GSM entrance panel: a new panel and its pads, its stored form and class versions, its
// programming values and the packets they are sent in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/document_file.hpp"
#include "devtypes/dragndrop.hpp"
#include "gsm_fixture.hpp"
#include "gui/headless_factory.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/user_nodes.hpp"
#include "support/param_name.hpp"
#include "support/restore.hpp"

using namespace gsm_test;
using plant::node_gsm_t;

namespace {

// The values of a new panel without modules, users or relays.
std::vector<value_t> new_panel_values()
{
    return {{6, {0x02, 0x00}},
            {52, {0xFF}},
            {80, {0x05}},
            {81, {0x00, 0x00}},
            {7, {0x10, 0x00}},
            {8, {0x3C, 0x00}},
            {26, {0x01, 0x00, 0x00, 0x00}},
            {16420, {}},
            {16470, {}},
            {16400, {}},
            {87, {0x28, 0x0A}}};
}

std::vector<value_t> with_id(const std::vector<value_t>& values, std::uint16_t id)
{
    std::vector<value_t> out;
    for (const auto& v : values)
        if (v.id == id)
            out.push_back(v);
    return out;
}

// A temporary folder removed with the object.
struct temp_folder_t {
    temp_folder_t()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gsm_test.XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        path = pattern;
    }
    ~temp_folder_t()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;
};

std::string read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

plant::vertex_handle_t find_panel(const plant::plant_t& plant)
{
    plant::vertex_handle_t found = nullptr;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) {
        if (!found && dynamic_cast<node_gsm_t*>(&plant.data(v)))
            found = v;
    });
    return found;
}

} // namespace

// ---- a new panel ----------------------------------------------------------------------------------

TEST(gsm_panel, a_new_panel_has_its_start_values_pads_and_attach_categories)
{
    gsm_plant_t fx;
    const node_gsm_t& n = fx.node();
    EXPECT_EQ(n.get_type_name(), L"plate-gsm");
    EXPECT_EQ(n.name_, L"GSM 1");
    EXPECT_EQ(n.aux_time_, 1u);
    EXPECT_EQ(n.volume_mic_, 10u);
    EXPECT_EQ(n.volume_, 40u);
    EXPECT_EQ(n.language_, 9);
    EXPECT_TRUE(n.forward_sms_num_.empty());
    EXPECT_EQ(n.ring_time_, 15);
    EXPECT_EQ(n.call_time_, 60);
    EXPECT_EQ(n.color_, 1u);
    EXPECT_EQ(n.intensity_, 2u);
    EXPECT_EQ(n.tunes_, 0u);
    EXPECT_EQ(n.tunes_extra_, 63u);
    EXPECT_EQ(n.address_, 0u);
    EXPECT_EQ(n.door_open_time_, 2);
    EXPECT_FALSE(n.intercom_enabled_);

    std::vector<int> categories;
    std::uint32_t numbered = 0;
    for (plant::typed_neighbour_iterator_t<plant::pad_t> it(fx.plant(), fx.panel, plant::own_pad_color_e); it; ++it) {
        categories.push_back(it->category());
        if (auto* pad = dynamic_cast<plant::pad_numbered_t*>(&*it))
            numbered = pad->number_;
    }
    EXPECT_EQ(categories, (std::vector<int>{29, 30, 71, 16, 21, 24, 63, 64, 65, 66, 62, 17, 26}));
    EXPECT_EQ(numbered, 1u);
    EXPECT_EQ(n.attach_categories(),
              plant::make_mask({plant::plimplate_e, plant::address_alloc_e, plant::osselchild_e, plant::inclusion_e}));
}

TEST(gsm_panel, registered_type_describes_the_panel_and_drops_only_on_a_free_category_3_pad)
{
    doc::device_type_factory_t factory = nullptr;
    ASSERT_TRUE(doc::find_device_type(L"plate-gsm", factory));
    doc::device_type_info_t* type = factory();
    EXPECT_EQ(type, gsm_type());
    EXPECT_EQ(type->get_icon(), L"platea.ico");
    EXPECT_EQ(type->get_display_name(), L"GSM");
    EXPECT_EQ(type->get_product_code(), 24);
    EXPECT_TRUE(type->is_valid_identifier(L"A1B2C3", nullptr));
    EXPECT_FALSE(type->is_valid_identifier(L"A1B2C3D4", nullptr));
    EXPECT_TRUE(type->get_system_kind().test(doc::kind_plim_e));

    std::unique_ptr<doc::document_t> empty(doc::document_gsm_t::create(false));
    std::unique_ptr<doc::dragndrop_handler_t> free_pad(type->make_dragndrop_handler(*empty));
    EXPECT_EQ(free_pad->accepts(plant::find_root_node(empty->plant_)), plant::plimplate_e);
    gsm_plant_t fx;  // its root's category-3 pad holds a panel already
    std::unique_ptr<doc::dragndrop_handler_t> full_pad(type->make_dragndrop_handler(*fx.document));
    EXPECT_EQ(full_pad->accepts(fx.root), 0);
}

TEST(gsm_panel, clone_copies_every_field_and_the_copy_is_independent)
{
    gsm_plant_t fx;
    fx.node().forward_sms_num_ = L"1234567";
    fx.node().open_door_ = 2;
    fx.node().tunes_extra_ = 5;
    std::unique_ptr<plant::vertex_data_t> copy(fx.node().clone());
    auto& clone = dynamic_cast<node_gsm_t&>(*copy);
    EXPECT_TRUE(clone == fx.node());
    EXPECT_EQ(clone.tunes_extra_, 5u);
    clone.forward_sms_num_ = L"7654321";
    EXPECT_EQ(fx.node().forward_sms_num_, L"1234567");
    EXPECT_FALSE(clone == fx.node());
}

TEST(gsm_panel, context_menu_ends_with_firmware_update_of_the_panel)
{
    gsm_plant_t fx;
    doc::document_t* updated_document = nullptr;
    plant::vertex_handle_t updated = nullptr;
    test::restore_t hook(plant::node_firmware_update(),
                         [&](doc::document_t& d, plant::vertex_handle_t v) { updated_document = &d, updated = v; });
    std::vector<plant::node_menu_item_t> items;
    fx.node().fill_context_menu(*fx.document, items, fx.panel);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().caption, L"Firmware update");
    EXPECT_EQ(items.back().image, L"firmware.png");
    ASSERT_TRUE(items.back().action);
    items.back().action();
    EXPECT_EQ(updated_document, fx.document.get());
    EXPECT_EQ(updated, fx.panel);
}

// ---- programming values -----------------------------------------------------------------------------

TEST(gsm_programming, a_new_panel_programs_its_values_in_order_and_sends_them_in_48_byte_packets)
{
    gsm_plant_t fx;
    EXPECT_EQ(fx.program_values(), new_panel_values());

    sender_scope_t scope;
    helper_t helper(*fx.document);
    EXPECT_TRUE(fx.node().program(helper, fx.panel));
    EXPECT_TRUE(fx.node().program(helper, fx.panel));
    ASSERT_EQ(scope.sender.sent.size(), 2u);
    EXPECT_EQ(scope.sender.sent[0], new_panel_values());
    EXPECT_EQ(scope.sender.sent[1], scope.sender.sent[0]);
    EXPECT_EQ(scope.sender.packet_sizes, (std::vector<std::uint32_t>{48, 48}));
}

struct program_case_t {
    const char* name;
    std::function<void(gsm_plant_t&)> edit;
    std::uint16_t id;                 // the parameter looked at
    std::vector<value_t> expected;    // every value of that id, in order
};

void PrintTo(const program_case_t& c, std::ostream* os) { *os << c.name; }

class gsm_program_values : public ::testing::TestWithParam<program_case_t> {};

TEST_P(gsm_program_values, edited_settings_give_their_bytes)
{
    gsm_plant_t fx;
    GetParam().edit(fx);
    EXPECT_EQ(with_id(fx.program_values(), GetParam().id), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    cases, gsm_program_values,
    ::testing::Values(
        program_case_t{"short_forward_number_sends_nothing", [](gsm_plant_t& f) { f.node().forward_sms_num_ = L"123456"; },
                       88, {}},
        program_case_t{"forward_number_of_7_digits", [](gsm_plant_t& f) { f.node().forward_sms_num_ = L"1234567"; }, 88,
                       {{88, {0x00, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x00}}}},
        // One byte per UTF-16 unit, its low byte: U+20AC gives 0xAC, U+1F600 the surrogates' 0x3D 0x00.
        program_case_t{"forward_number_keeps_low_bytes_of_utf16_units",
                       [](gsm_plant_t& f) { f.node().forward_sms_num_ = L"123456\u20AC\U0001F600"; }, 88,
                       {{88, {0x00, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0xAC, 0x3D, 0x00, 0x00}}}},
        program_case_t{"volume_300_is_cut_to_its_low_byte", [](gsm_plant_t& f) { f.node().volume_ = 300; }, 87,
                       {{87, {0x2C, 0x0A}}}},
        program_case_t{"door_open_time_is_16_bit", [](gsm_plant_t& f) { f.node().door_open_time_ = 0x11234; }, 6,
                       {{6, {0x34, 0x12}}}},
        program_case_t{"aux_time_is_32_bit", [](gsm_plant_t& f) { f.node().aux_time_ = 3600; }, 26,
                       {{26, {0x10, 0x0E, 0x00, 0x00}}}},
        program_case_t{"tones_are_the_complement_of_tunes", [](gsm_plant_t& f) { f.node().tunes_ = 0x31; }, 52,
                       {{52, {0xCE}}}},
        program_case_t{"led_is_intensity_then_colour", [](gsm_plant_t& f) { f.node().color_ = 0, f.node().intensity_ = 4; },
                       80, {{80, {0x08}}}},
        program_case_t{"input_uses_are_packed_in_nibbles",
                       [](gsm_plant_t& f) { f.node().door_status_ = 2, f.node().plate_active_ = 1; }, 81,
                       {{81, {0x12, 0x00}}}},
        program_case_t{"ring_time_is_sent_plus_one", [](gsm_plant_t& f) { f.node().ring_time_ = 90; }, 7,
                       {{7, {0x5B, 0x00}}}},
        program_case_t{"call_time_is_sent_as_is", [](gsm_plant_t& f) { f.node().call_time_ = 600; }, 8,
                       {{8, {0x58, 0x02}}}},
        program_case_t{"no_language_without_modules", [](gsm_plant_t& f) { f.node().language_ = 25; }, 74, {}},
        program_case_t{"language_once_per_display_or_button_module",
                       [](gsm_plant_t& f) {
                           f.node().language_ = 0x119;
                           f.hang(plant::module_dy_e, keyed_type_t<display_key>::instance(), L"Display");
                           f.hang(plant::module_bf_e, keyed_type_t<buttons_key>::instance(), L"Buttons");
                       },
                       74, {{74, {0x19}}, {74, {0x19}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stored form ----------------------------------------------------------------------------------

namespace {

// Sets every stored field of the panel to a value other than its start value.
void edit_stored_fields(node_gsm_t& n)
{
    n.door_open_time_ = 7;
    n.intercom_enabled_ = true;
    n.ring_time_ = 30;
    n.call_time_ = 120;
    n.door_status_ = 2;
    n.plate_active_ = 3;
    n.color_ = 0;
    n.intensity_ = 4;
    n.tunes_ = 0x17;
    n.aux_time_ = 600;
    n.volume_ = 55;
    n.volume_mic_ = 12;
    n.language_ = 170;
    n.forward_sms_num_ = L"393331234567";
    n.set_identifier(L"00AB12");
}

// Stored fields and their values, compared one by one for readable failures.
void expect_stored_fields_equal(const node_gsm_t& a, const node_gsm_t& b)
{
    EXPECT_EQ(a.name_, b.name_);
    EXPECT_EQ(a.identifier_, b.identifier_);
    EXPECT_EQ(a.door_open_time_, b.door_open_time_);
    EXPECT_EQ(a.intercom_enabled_, b.intercom_enabled_);
    EXPECT_EQ(a.ring_time_, b.ring_time_);
    EXPECT_EQ(a.call_time_, b.call_time_);
    EXPECT_EQ(a.door_status_, b.door_status_);
    EXPECT_EQ(a.plate_active_, b.plate_active_);
    EXPECT_EQ(a.color_, b.color_);
    EXPECT_EQ(a.intensity_, b.intensity_);
    EXPECT_EQ(a.tunes_, b.tunes_);
    EXPECT_EQ(a.aux_time_, b.aux_time_);
    EXPECT_EQ(a.volume_, b.volume_);
    EXPECT_EQ(a.volume_mic_, b.volume_mic_);
    EXPECT_EQ(a.language_, b.language_);
    EXPECT_EQ(a.forward_sms_num_, b.forward_sms_num_);
}

enum class store_e { stream_e, xml_file_e, text_file_e };

struct store_case_t {
    const char* name;
    store_e store;
};

std::unique_ptr<doc::document_t> save_and_reload(doc::document_t& document, store_e store, const temp_folder_t& temp)
{
    if (store == store_e::stream_e)
        return doc::load_document_from_bytes(doc::save_document_to_bytes(document));
    const std::filesystem::path path = temp.path / (store == store_e::xml_file_e ? "plant.quor-zefra" : "plant.txt");
    doc::save_document_file(document, path.wstring());
    return doc::open_document_file(path.wstring());
}

} // namespace

namespace {
void PrintTo(const store_case_t& c, std::ostream* os) { *os << c.name; }
} // namespace

class gsm_store : public ::testing::TestWithParam<store_case_t> {};

TEST_P(gsm_store, edit_save_reload_keeps_stored_fields_and_programs_the_same_bytes)
{
    gui::headless::environment_t env;
    temp_folder_t temp;
    gsm_plant_t fx;
    edit_stored_fields(fx.node());
    const std::vector<value_t> before = fx.program_values();
    // Not stored at the panel's class version: back at their start values after a reload.
    fx.node().open_door_ = 2;
    fx.node().standby_ = true;
    fx.node().tunes_extra_ = 9;

    std::unique_ptr<doc::document_t> loaded = save_and_reload(*fx.document, GetParam().store, temp);
    ASSERT_TRUE(loaded) << env.messages().size();
    plant::vertex_handle_t panel = find_panel(loaded->plant_);
    ASSERT_NE(panel, nullptr);
    auto& n = dynamic_cast<node_gsm_t&>(loaded->plant_.data(panel));
    expect_stored_fields_equal(n, fx.node());
    EXPECT_EQ(n.open_door_, 0);
    EXPECT_FALSE(n.standby_);
    EXPECT_EQ(n.tunes_extra_, 63u);
    EXPECT_EQ(n.get_device_type_info(), gsm_type());

    helper_t helper(*loaded);
    net::prog_pool_t pool;
    n.build_program(helper, panel, pool);
    EXPECT_EQ(values_of(pool.values_), before);
}

INSTANTIATE_TEST_SUITE_P(cases, gsm_store,
                         ::testing::Values(store_case_t{"backup_stream", store_e::stream_e},
                                           store_case_t{"xml_file", store_e::xml_file_e},
                                           store_case_t{"text_file", store_e::text_file_e}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

const std::string version_2_record = "class_name=\"node_gsm_t\" tracking_level=\"1\" version=\"2\"";

// The panel's XML file with its class version and items replaced.
std::string edited_file(const std::string& file, const std::string& version,
                        const std::vector<std::string>& removed_items)
{
    std::string text = file;
    const auto at = text.find(version_2_record);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos)
        return text;
    text.replace(at, version_2_record.size(),
                 "class_name=\"node_gsm_t\" tracking_level=\"1\" version=\"" + version + "\"");
    for (const std::string& item : removed_items) {
        const auto start = text.find("<" + item + ">");
        const auto end = text.find("</" + item + ">", start);
        EXPECT_NE(end, std::string::npos) << item;
        if (end != std::string::npos)
            text.erase(start, end + item.size() + 3 - start);
    }
    return text;
}

} // namespace

TEST(gsm_store_versions, older_versions_keep_the_start_values_of_missing_items_and_newer_ones_are_refused)
{
    gui::headless::environment_t env;
    temp_folder_t temp;
    gsm_plant_t fx;
    edit_stored_fields(fx.node());
    const std::filesystem::path path = temp.path / "plant.quor-zefra";
    doc::save_document_file(*fx.document, path.wstring());
    const std::string file = read_bytes(path);

    struct version_case_t {
        std::string version;
        std::vector<std::string> removed;
        bool loads;
        std::int32_t language;
        std::wstring forward;
    };
    const version_case_t cases[] = {
        {"0", {"language_", "forward_sms_num_"}, true, 9, L""},
        {"1", {"forward_sms_num_"}, true, 170, L""},
        {"2", {}, true, 170, L"393331234567"},
        {"3", {}, false, 0, L""},
    };
    for (const version_case_t& c : cases) {
        SCOPED_TRACE("version " + c.version);
        const std::filesystem::path edited = temp.path / ("v" + c.version + ".quor-zefra");
        write_bytes(edited, edited_file(file, c.version, c.removed));
        const std::size_t messages = env.messages().size();
        std::unique_ptr<doc::document_t> loaded = doc::open_document_file(edited.wstring());
        if (!c.loads) {
            EXPECT_FALSE(loaded);
            ASSERT_EQ(env.messages().size(), messages + 1);
            EXPECT_NE(env.messages().back().text.find(from_utf8(doc::invalid_content_text())), std::wstring::npos);
            continue;
        }
        ASSERT_TRUE(loaded);
        auto& n = dynamic_cast<node_gsm_t&>(loaded->plant_.data(find_panel(loaded->plant_)));
        EXPECT_EQ(n.language_, c.language);
        EXPECT_EQ(n.forward_sms_num_, c.forward);
        EXPECT_EQ(n.volume_mic_, 12u);
        EXPECT_EQ(n.tunes_, 0x17u);
    }
}

// ---- a plant with users, codes and relays -----------------------------------------------------------

namespace {

constexpr wchar_t gsm_user_key[] = L"gsm_user";
constexpr wchar_t keyboard_key[] = L"plate-mod-kb";
const doc::device_type_registrar_t register_gsm_user(gsm_user_key, &keyed_type_t<gsm_user_key>::instance);
const doc::device_type_registrar_t register_keyboard(keyboard_key, &keyed_type_t<keyboard_key>::instance);

template <class T>
plant::vertex_handle_t add_on(plant::plant_t& plant, plant::vertex_handle_t pad, boost::shared_ptr<T> data)
{
    plant::vertex_handle_t vertex = plant.add_vertex(data);
    if (pad)
        plant.add_edge(pad, vertex, 0, plant::attach_color_e);
    return vertex;
}

plant::vertex_handle_t own_pad(plant::plant_t& plant, plant::vertex_handle_t owner, plant::category_t category)
{
    return plant::add_own_pad(plant, owner, boost::make_shared<plant::pad_t>(category, 16));
}

// A Marlo user of the panel (type "gsm_user") with its address, call code and a pad for its
// telephone and code users.
plant::vertex_handle_t add_marlo(gsm_plant_t& fx, const std::wstring& name, std::uint32_t address,
                                 const std::wstring& call_code)
{
    auto user = boost::make_shared<plant::node_user_marlo_t>(name, keyed_type_t<gsm_user_key>::instance());
    user->set_address(address);
    user->call_code_ = call_code;
    plant::vertex_handle_t vertex = add_on(fx.plant(), fx.plant().find_pad(fx.panel, plant::user_group_e), user);
    own_pad(fx.plant(), vertex, plant::plimaccessories_e);
    return vertex;
}

plant::vertex_handle_t add_phone(gsm_plant_t& fx, plant::vertex_handle_t parent, const std::wstring& phone,
                                 const std::wstring& order, bool open_door, bool aux)
{
    auto user = boost::make_shared<plant::node_gsm_phone_user_t>(L"Phone " + phone, nullptr);
    user->phone_ = phone;
    user->order_ = order;
    user->open_door_ = open_door;
    user->aux_ = aux;
    return add_on(fx.plant(), parent ? fx.plant().find_pad(parent, plant::plimaccessories_e) : nullptr, user);
}

plant::vertex_handle_t add_code(gsm_plant_t& fx, plant::vertex_handle_t parent, const std::wstring& code,
                                const std::wstring& group, bool open_door, bool aux)
{
    auto user = boost::make_shared<plant::node_gsm_code_user_t>(L"Code " + code, nullptr);
    user->code_ = code;
    user->group_ = group;
    user->open_door_ = open_door;
    user->aux_ = aux;
    return add_on(fx.plant(), parent ? fx.plant().find_pad(parent, plant::plimaccessories_e) : nullptr, user);
}

// A relay with its event pad on the panel's numbered pad 1.
void add_relay(gsm_plant_t& fx, std::uint32_t time)
{
    plant::vertex_handle_t pad = nullptr;
    for (plant::typed_neighbour_iterator_t<plant::pad_numbered_t> it(fx.plant(), fx.panel, plant::own_pad_color_e); it;
         ++it)
        if (it->number_ == 1)
            pad = it.vertex();
    auto relay = boost::make_shared<plant::node_relay_t>(L"1", nullptr);
    relay->time_ = time;
    plant::vertex_handle_t vertex = add_on(fx.plant(), pad, relay);
    own_pad(fx.plant(), vertex, plant::plimevent_e);
}

// The panel with a keyboard, two Marlo users (Bob added first), a telephone and a code
// user, and a relay.
void populate(gsm_plant_t& fx)
{
    // The keyboard's own class comes with the modular panels: a stored class of this layer
    // stands in for it under the keyboard's type key.
    add_on(fx.plant(), fx.plant().find_pad(fx.panel, plant::module_kb_e),
           boost::make_shared<plant::node_user_marlo_t>(L"Keyboard", keyed_type_t<keyboard_key>::instance()));
    plant::vertex_handle_t bob = add_marlo(fx, L"Bob", 5, L"3");
    plant::vertex_handle_t alice = add_marlo(fx, L"Alice", 0x0102, L"12");
    add_phone(fx, alice, L"+39", L"3", true, false);
    add_code(fx, bob, L"1234", L"258", false, false);
    add_relay(fx, 5);
}

std::vector<value_t> populated_values()
{
    return {{6, {0x02, 0x00}},
            {52, {0xFF}},
            {80, {0x05}},
            {81, {0x00, 0x00}},
            {24, {0x01}},
            {57, {0x00, 0x00, 0x00, 0x00}},
            {26, {0x05, 0x00, 0x00, 0x00}},
            {0x4019, {}},
            {7, {0x10, 0x00}},
            {8, {0x3C, 0x00}},
            {26, {0x01, 0x00, 0x00, 0x00}},
            {16420, {}},
            {16470, {}},
            {36, {0x05, 0x02, 0x01, 0x00, 0x00, 0x31, 0x32, 0x00}},  // Alice before Bob: by name
            {36, {0x05, 0x05, 0x00, 0x00, 0x00, 0x33, 0x00}},
            {85, {0x01, 0x03, 0x02, 0x01, 0x2B, 0x33, 0x39, 0x00}},
            {86, {0x00, 0x00, 0x02, 0x01, 0x31, 0x32, 0x33, 0x34}},
            {16400, {}},
            {87, {0x28, 0x0A}}};
}

} // namespace

TEST(gsm_plant_programming, users_codes_and_relays_give_the_same_bytes_built_twice_and_after_a_reload)
{
    gsm_plant_t first;
    populate(first);
    gsm_plant_t second;
    populate(second);
    EXPECT_EQ(first.program_values(), populated_values());
    EXPECT_EQ(second.program_values(), first.program_values());

    std::unique_ptr<doc::document_t> loaded = doc::load_document_from_bytes(doc::save_document_to_bytes(*first.document));
    ASSERT_TRUE(loaded);
    plant::vertex_handle_t panel = find_panel(loaded->plant_);
    ASSERT_NE(panel, nullptr);
    sender_scope_t scope;
    helper_t helper(*loaded);
    EXPECT_TRUE(dynamic_cast<node_gsm_t&>(loaded->plant_.data(panel)).program(helper, panel));
    ASSERT_EQ(scope.sender.sent.size(), 1u);
    EXPECT_EQ(scope.sender.sent[0], populated_values());
    EXPECT_EQ(scope.sender.packet_sizes, std::vector<std::uint32_t>{48});
}

TEST(gsm_plant_programming, a_user_number_that_is_not_a_number_stops_the_programming_before_anything_is_sent)
{
    gsm_plant_t fx;
    add_phone(fx, nullptr, L"+39", L"first", false, false);
    sender_scope_t scope;
    helper_t helper(*fx.document);
    try {
        fx.node().program(helper, fx.panel);
        ADD_FAILURE() << "programmed with an order of \"first\"";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Phone +39: Order \"first\" is not a number");
    }
    EXPECT_TRUE(scope.sender.sent.empty());
}

// ---- golden files -------------------------------------------------------------------------------

// A GSM plant holding a panel with edited settings, users, a code user and a relay, in both
// plant file forms. The stored files pin the panel's record and those of its neighbours;
// when a written file differs it is kept in the test's temporary folder for a look.
TEST(gsm_golden_files, a_gsm_plant_with_a_panel_is_written_as_stored_and_read_back)
{
    gui::headless::environment_t env;
    gsm_plant_t fx;
    edit_stored_fields(fx.node());
    plant::vertex_handle_t alice = add_marlo(fx, L"Alice", 0x0102, L"12");
    add_phone(fx, alice, L"+39", L"3", true, false);
    add_code(fx, alice, L"1234", L"258", false, true);
    add_relay(fx, 5);
    const std::vector<value_t> values = fx.program_values();
    for (const std::string name : {"gsm_panel.quor-zefra", "gsm_panel.txt"}) {
        SCOPED_TRACE(name);
        fx.document->file_ = from_utf8("/plants/" + name);
        const std::filesystem::path written = std::filesystem::path(::testing::TempDir()) / name;
        doc::save_document_file(*fx.document, written.wstring());
        const std::string golden = read_bytes(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + name);
        ASSERT_FALSE(golden.empty()) << "no stored file; the written one is " << written;
        EXPECT_EQ(read_bytes(written), golden) << "the written file is " << written;

        const std::filesystem::path stored = std::filesystem::path(::testing::TempDir()) / ("stored_" + name);
        write_bytes(stored, golden);
        std::unique_ptr<doc::document_t> loaded = doc::open_document_file(stored.wstring());
        ASSERT_TRUE(loaded);
        plant::vertex_handle_t panel = find_panel(loaded->plant_);
        ASSERT_NE(panel, nullptr);
        expect_stored_fields_equal(dynamic_cast<node_gsm_t&>(loaded->plant_.data(panel)), fx.node());
        helper_t helper(*loaded);
        net::prog_pool_t pool;
        dynamic_cast<node_gsm_t&>(loaded->plant_.data(panel)).build_program(helper, panel, pool);
        EXPECT_EQ(values_of(pool.values_), values);
        std::filesystem::remove(stored);
        if (!HasFailure())
            std::filesystem::remove(written);
    }
}

// ---- the built-in keys module -------------------------------------------------------------------

namespace {

// Stands for the keys module's type while `active` is set (other tests keep panels without it).
struct keys_module_type_t : doc::device_type_info_t {
    std::wstring get_type_key() const override { return L"plate-mod-ch0"; }
    plant::vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        if (!active)
            return nullptr;
        number = init.value;
        return document.add_vertex(boost::make_shared<plant::node_named_t>(init.name, this));
    }
    static keys_module_type_t* instance()
    {
        static keys_module_type_t type;
        return &type;
    }
    bool active = false;
    int number = 0;
};
doc::device_type_info_t* keys_module_type() { return keys_module_type_t::instance(); }
const doc::device_type_registrar_t register_keys_module(L"plate-mod-ch0", &keys_module_type);

} // namespace

TEST(gsm_panel, a_new_panel_holds_its_built_in_keys_module_on_the_buttons_pad)
{
    test::restore_t active(keys_module_type_t::instance()->active, true);
    gsm_plant_t fx;
    const std::vector<plant::vertex_handle_t> modules =
        plant::get_child_nodes(fx.plant(), fx.panel, plant::make_mask({plant::module_buttons_e}));
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(fx.plant().data(modules[0]).get_name(), L"Built-in keys");
    EXPECT_EQ(keys_module_type_t::instance()->number, 9);
    // The numbered pad is made after the module.
    EXPECT_GT(fx.plant().get_vertex_id(fx.plant().find_pad(fx.panel, plant::numbered_e)),
              fx.plant().get_vertex_id(modules[0]));
}
