// The I/O nodes as the plant file holds them: a golden plant with every I/O class saved,
// reloaded and saved to the same bytes (XML and text), records of older class versions read
// with their defaults, numberless relays numbered per file read and moved off a number an
// input holds, and the relay versions that refuse to load.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <typeinfo>

#include "base/text.hpp"
#include "common/core/file_test_util.hpp"
#include "common/io/ionodes_fixture.hpp"
#include "core/document_plim.hpp"
#include "core/graph_queries.hpp"
#include "gui/headless_factory.hpp"
#include "support/record_round_trip.hpp"
#include "support/record_xml.hpp"

using namespace ionodes_test;
using namespace plant;

namespace {

template <class Node>
std::vector<vertex_handle_t> vertices_of(const plant_t& plant)
{
    std::vector<vertex_handle_t> found;
    for_each_vertex(plant, [&](vertex_handle_t v) {
        if (typeid(plant.data(v)) == typeid(Node))
            found.push_back(v);
    });
    return found;
}

template <class Node>
Node& first_of(const plant_t& plant, std::size_t index = 0)
{
    return dynamic_cast<Node&>(plant.data(vertices_of<Node>(plant).at(index)));
}

template <class Node, class... Args>
Node& add_typed(io_builder_t& b, const wchar_t* key, vertex_handle_t pad, vertex_handle_t* vertex, Args&&... args)
{
    auto node = boost::make_shared<Node>(std::forward<Args>(args)...);
    node->type_name_ = key;
    *vertex = b.plant.add_vertex(node);
    if (pad)
        b.attach(*vertex, pad);
    return *node;
}

// A Plim plant with a node of every I/O class: a Gresk3 module with a relay, a numbered relay and
// the three kinds of input, the four events on the relay, and a TSN08 module with a jw16e.
std::unique_ptr<doc::document_t> io_plant(const std::wstring& path)
{
    std::unique_ptr<doc::document_t> document(doc::document_plim_mb_t::create(false));
    document->set_new_document(true);
    document->file_ = path;
    io_builder_t b(*document);
    const vertex_handle_t top = b.pad(find_root_node(document->plant_), plimplates_e);

    vertex_handle_t gresk3 = nullptr, tsn08 = nullptr, v = nullptr;
    auto& module = add_typed<node_gresk3plim_t>(b, L"plimgresk3", top, &gresk3, L"Gresk3 \u00E8", nullptr, L"00AbC9");
    module.set_address(0x010200);
    module.edited_ = true;
    const vertex_handle_t outputs = b.pad(gresk3, code_input_e);
    const vertex_handle_t inputs = b.pad(gresk3, rfid_input_e);

    auto& relay = add_typed<node_relay_t>(b, L"relay", outputs, &v, L"1", nullptr);
    relay.address_ = 1;
    relay.time_ = 133;
    relay.publish_ = 2;
    const vertex_handle_t events = b.pad(v, plimevent_e, 25);
    auto& numbered = add_typed<node_relay2_t>(b, L"plate-mod-relay", outputs, &v, L"Output", nullptr, 19u);
    numbered.time_ = 4;

    vertex_handle_t plain_input = nullptr;
    auto& input = add_typed<node_input_t>(b, L"digitalinput", inputs, &plain_input, L"2", nullptr);
    input.input_ = 2;
    input.publish_ = 4;
    auto& code = add_typed<node_input_code_t>(b, L"codeinput", inputs, &v, L"3", nullptr);
    code.input_ = 3;
    code.code_ = L"1234";
    auto& badge = add_typed<node_input_rfid_t>(b, L"rfid-input", inputs, &v, L"Badge \U0001F511", nullptr);
    badge.input_ = 4;
    badge.code_ = L"0A1B2C3D4E5F";

    vertex_handle_t event = nullptr;
    add_typed<node_relay_event_aux_t>(b, L"relayevent", events, &event, L"Aux 16", nullptr, 48u);
    b.attach(gresk3, b.pad(event, plimevent_target_e, 1));
    add_typed<node_relay_event_door_t>(b, L"relayevent", events, &event, L"Plate door open", nullptr, 32u);
    b.pad(event, plimevent_target_e, 1);
    add_typed<node_relay_event_input_t>(b, L"relayevent", events, &event, L"Input event", nullptr, 34u);
    b.attach(plain_input, b.pad(event, plimevent_target_e, 1));
    add_typed<node_relay_event_intercom_t>(b, L"gsm_relayevent", events, &event, L"Intercom 4", nullptr, 20u);
    b.pad(event, plimevent_target_e, 1);

    auto& relays = add_typed<node_module_tsn08_t>(b, L"module-tsn08", top, &tsn08, L"TSN08", nullptr, L"123456");
    relays.set_address(0x100);
    auto& jw16e = add_typed<node_module_jw16e_t>(b, L"module-ojw16e", b.pad(tsn08, access_ctrl_jw16e_e, 4), &v,
                                                 L"jw16e", nullptr);
    jw16e.set_address(0x100);
    jw16e.identifier_ = L"16777215";
    jw16e.aux_ = 81;
    b.pad(v, plate_jw16e_e, 1);
    return document;
}

// Every I/O node of `loaded` equals the original's, class by class in vertex order, the
// numbers the equality leaves out included.
void expect_same_io_nodes(const plant_t& original, const plant_t& loaded)
{
    auto same = [&](auto* typed, auto&& extra) {
        using node_t = std::remove_pointer_t<decltype(typed)>;
        const std::vector<vertex_handle_t> before = vertices_of<node_t>(original);
        const std::vector<vertex_handle_t> after = vertices_of<node_t>(loaded);
        ASSERT_EQ(before.size(), after.size()) << typeid(node_t).name();
        EXPECT_FALSE(before.empty()) << typeid(node_t).name();
        for (std::size_t i = 0; i < before.size(); ++i) {
            const auto& a = static_cast<const node_t&>(original.data(before[i]));
            const auto& b = static_cast<const node_t&>(loaded.data(after[i]));
            EXPECT_TRUE(a == b) << typeid(node_t).name() << " " << i;
            EXPECT_TRUE(extra(a, b)) << typeid(node_t).name() << " " << i;
            EXPECT_EQ(a.type_name_, b.type_name_);
        }
    };
    auto none = [](const auto&, const auto&) { return true; };
    auto numbers = [](const node_input_t& a, const node_input_t& b) { return a.input_ == b.input_; };
    same(static_cast<node_input_t*>(nullptr), numbers);
    same(static_cast<node_input_code_t*>(nullptr), numbers);
    same(static_cast<node_input_rfid_t*>(nullptr), numbers);
    same(static_cast<node_relay_t*>(nullptr), none);
    same(static_cast<node_relay2_t*>(nullptr), none);
    same(static_cast<node_relay_event_aux_t*>(nullptr), none);
    same(static_cast<node_relay_event_door_t*>(nullptr), none);
    same(static_cast<node_relay_event_input_t*>(nullptr), none);
    same(static_cast<node_relay_event_intercom_t*>(nullptr), none);
    same(static_cast<node_module_jw16e_t*>(nullptr), none);
    same(static_cast<node_module_tsn08_t*>(nullptr), none);
    same(static_cast<node_gresk3plim_t*>(nullptr), none);
}

struct IoRecords : ::testing::Test {
    layers_t layers;
    gui::headless::environment_t env;
    test::temp_folder_t temp;
};

TEST_F(IoRecords, GoldenPlantSavesReloadsAndSavesToTheSameBytes)
{
    for (const char* file : {"io_nodes.quor-zefra", "io_nodes.txt"}) {
        SCOPED_TRACE(file);
        std::unique_ptr<doc::document_t> document = io_plant(from_utf8(std::string("/plants/") + file));
        test::expect_golden_plant_file(env, temp, *document, file, expect_same_io_nodes);
    }
    EXPECT_TRUE(env.messages().empty()) << to_utf8(env.messages().front().text);
}

// The saved XML with the class written at an older version: every object of the class loses
// the elements the older version lacks. The first object names the class (and carries the
// version); the later ones refer to its class id.
std::string downgraded(std::string xml, const std::string& key, const std::string& version,
                       const std::vector<std::string>& removed)
{
    const std::size_t named = xml.find("class_name=\"" + key + "\"");
    EXPECT_NE(named, std::string::npos) << key;
    const std::size_t tag = xml.rfind('<', named);
    const std::size_t tag_end = xml.find('>', tag);
    const std::size_t id_at = xml.find("class_id=\"", tag) + 10;
    EXPECT_LT(id_at, tag_end);
    const std::string id = xml.substr(id_at, xml.find('"', id_at) - id_at);
    const std::size_t version_at = xml.find(" version=\"", tag) + 10;
    EXPECT_LT(version_at, tag_end);
    xml.replace(version_at, xml.find('"', version_at) - version_at, version);

    for (const std::string& marker : {"class_name=\"" + key + "\"", "class_id_reference=\"" + id + "\""}) {
        for (std::size_t at = xml.find(marker); at != std::string::npos; at = xml.find(marker, at + 1)) {
            const std::size_t body = xml.find('>', at) + 1;
            for (auto item = removed.rbegin(); item != removed.rend(); ++item) {
                const test::record_span_t element = test::record_element(xml, *item, body, test::record_close(xml, body));
                if (element.end != std::string::npos)
                    xml.erase(element.start, element.end + item->size() + 3 - element.start);
            }
        }
    }
    return xml;
}

// A Plim plant of a digital input, a numbered relay and two relays, saved as XML.
std::string old_records_plant(doc::document_t& document, std::uint32_t input_number, const std::string& path)
{
    io_builder_t b(document);
    const vertex_handle_t top = b.pad(find_root_node(document.plant_), plimplates_e);
    vertex_handle_t v = nullptr;
    auto& input = add_typed<node_input_t>(b, L"digitalinput", top, &v, L"1", nullptr);
    input.input_ = input_number;
    input.publish_ = 2;
    add_typed<node_relay2_t>(b, L"plate-mod-relay", top, &v, L"Output", nullptr, 18u).time_ = 9;
    for (std::uint32_t number : {7u, 8u}) {
        auto& relay = add_typed<node_relay_t>(b, L"relay", top, &v, std::to_wstring(number), nullptr);
        relay.address_ = number;
        relay.publish_ = 1;
        b.pad(v, plimevent_e, 10);
    }
    doc::save_document_file(document, from_utf8(path));
    return test::read_bytes(path);
}

TEST_F(IoRecords, OlderVersionsLoadWithTheirDefaults)
{
    struct case_t {
        const char* what;
        std::uint32_t input_number;
        std::uint32_t first_relay, second_relay;
    };
    const case_t cases[] = {
        {"numbers of the read", 5, 1, 2},
        {"an input holds the first relay's number", 1, 3, 2},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<doc::document_t> document(doc::document_plim_mb_t::create(false));
        std::string xml = old_records_plant(*document, c.input_number, temp.path("new.quor-zefra"));
        xml = downgraded(xml, "node_input_t", "0", {"publish_"});
        xml = downgraded(xml, "node_relay2_t", "0", {"time_"});
        xml = downgraded(xml, "node_relay_t", "2", {"publish_", "address_"});
        const std::string path = temp.path("old.quor-zefra");
        test::write_bytes(path, xml);
        // Each file read counts again from 1.
        for (int read = 0; read < 2; ++read) {
            std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(path));
            ASSERT_TRUE(loaded) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
            const plant_t& plant = loaded->plant_;
            EXPECT_EQ(first_of<node_input_t>(plant).publish_, 0u);
            EXPECT_EQ(first_of<node_input_t>(plant).input_, c.input_number);
            EXPECT_EQ(first_of<node_relay2_t>(plant).time_, 1u);
            EXPECT_EQ(first_of<node_relay2_t>(plant).number_, 18u);
            EXPECT_EQ(first_of<node_relay_t>(plant, 0).address_, c.first_relay);
            EXPECT_EQ(first_of<node_relay_t>(plant, 1).address_, c.second_relay);
            EXPECT_EQ(first_of<node_relay_t>(plant, 0).publish_, 0u);
            EXPECT_TRUE(loaded->is_saved()) << "the renumbering joins the first edit";
        }
    }
}

TEST_F(IoRecords, RelaysOfVersionZeroAndOneAreRefused)
{
    std::unique_ptr<doc::document_t> document(doc::document_plim_mb_t::create(false));
    const std::string xml = old_records_plant(*document, 1, temp.path("new.quor-zefra"));
    for (const char* version : {"0", "1"}) {
        const std::string path = temp.path("refused.quor-zefra");
        test::write_bytes(path, downgraded(xml, "node_relay_t", version, {"publish_", "address_"}));
        env.clear_messages();
        EXPECT_FALSE(doc::open_document_file(from_utf8(path))) << version;
        ASSERT_EQ(env.messages().size(), 1u) << version;
        EXPECT_NE(env.messages().back().text.find(L"Cannot load Gresk3 data."), std::wstring::npos)
            << to_utf8(env.messages().back().text);
    }
}

} // namespace
