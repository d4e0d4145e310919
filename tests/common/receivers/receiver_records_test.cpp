// The receivers' nodes as the plant file holds them: the golden plants saved, reloaded and
// saved to the same bytes (XML and text), the elements each class writes, older and newer
// class versions, and what never reaches the file but survives a clone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "base/text.hpp"
#include "common/core/file_test_util.hpp"
#include "common/receivers/receivers_fixture.hpp"
#include "core/document_file.hpp"
#include "gui/headless_factory.hpp"
#include "receivers/receiver_nodes.hpp"
#include "support/record_round_trip.hpp"
#include "support/record_xml.hpp"

using namespace receivers_test;
using namespace plant;

namespace {

std::string records_save(doc::document_t& document, const std::string& path)
{
    doc::save_document_file(document, from_utf8(path));
    return test::read_bytes(path);
}

// Every receiver-layer node of `loaded` equals the original's, class by class, in order.
void expect_same_receivers(const plant_t& original, const plant_t& loaded)
{
    auto same = [&](auto* typed, auto&& equal) {
        using node_t = std::remove_pointer_t<decltype(typed)>;
        const std::vector<vertex_handle_t> before = vertices_of<node_t>(original);
        const std::vector<vertex_handle_t> after = vertices_of<node_t>(loaded);
        ASSERT_EQ(before.size(), after.size()) << typeid(node_t).name();
        for (std::size_t i = 0; i < before.size(); ++i) {
            const auto& a = static_cast<const node_t&>(original.data(before[i]));
            const auto& b = static_cast<const node_t&>(loaded.data(after[i]));
            EXPECT_TRUE(equal(a, b)) << typeid(node_t).name() << " " << i;
            EXPECT_EQ(a.type_name_, b.type_name_);
            EXPECT_TRUE(a.mask_ == b.mask_);
            EXPECT_EQ(a.edited_, b.edited_);
        }
    };
    auto physical = [](const node_physical_t& a, const node_physical_t& b) { return a == b; };
    same(static_cast<node_receiver_simple_t*>(nullptr), physical);
    same(static_cast<node_receiver_ct_t*>(nullptr), [](auto& a, auto& b) { return a.equals(b); });
    same(static_cast<node_receiver_callprog_t*>(nullptr), [](auto& a, auto& b) { return a.equals(b); });
    same(static_cast<node_receiver_intercom_t*>(nullptr), [](auto& a, auto& b) { return a.equals(b); });
    same(static_cast<node_receiver_interc_labels_t*>(nullptr), [](auto& a, auto& b) { return a.equals(b); });
    same(static_cast<node_receiver_halvex_fenn_t*>(nullptr),
         [](auto& a, auto& b) { return a.equals(b) && a.ip_ == b.ip_; });
    same(static_cast<node_receiver_vosk_wifi_t*>(nullptr),
         [](auto& a, auto& b) { return a.equals(b) && a.ip_ == b.ip_; });
    same(static_cast<node_drassa_sb_t*>(nullptr), physical);
    same(static_cast<node_nuvel_t*>(nullptr), [](auto& a, auto& b) { return a.equals(b); });
    same(static_cast<node_oqf_wze_t*>(nullptr), [](const node_plate_t& a, const node_plate_t& b) { return a == b; });
}

struct receiver_records : ::testing::Test {
    layers_t layers;
    gui::headless::environment_t env;
    test::temp_folder_t temp;
};

} // namespace

TEST_F(receiver_records, golden_plants_save_reload_and_save_to_the_same_bytes)
{
    const struct {
        const char* file;
        bool plim;
    } cases[] = {{"receivers.quor-tarn", false}, {"receivers.txt", false},
                 {"receivers_plim.quor-zefra", true}, {"receivers_plim.txt", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<doc::document_t> document = golden_plant(c.plim, from_utf8(std::string("/plants/") + c.file));
        ASSERT_EQ(vertices_of<node_receiver_halvex_fenn_t>(document->plant_).size(), 2u);
        test::expect_golden_plant_file(env, temp, *document, c.file, expect_same_receivers);
    }
    EXPECT_TRUE(env.messages().empty()) << to_utf8(env.messages().front().text);
}

TEST_F(receiver_records, each_class_writes_its_elements_in_order)
{
    std::unique_ptr<doc::document_t> document = golden_plant(false, L"/plants/receivers.quor-tarn");
    const std::string xml = records_save(*document, temp.path("plant.quor-tarn"));
    test::expect_record(xml, "node_receiver_simple_t", "0", {"node_physical_t"});
    test::expect_record(xml, "node_receiver_ct_t", "0", {"node_physical_t"});
    test::expect_record(xml, "node_receiver_callprog_t", "3",
                        {"node_physical_t", "latch_enabled_", "address_latch_", "party_mode_"});
    test::expect_record(xml, "node_receiver_intercom_t", "0", {"node_receiver_callprog_t", "intercom_"});
    test::expect_record(xml, "node_receiver_interc_labels_t", "0", {"node_receiver_intercom_t", "send_names_"});
    test::expect_record(xml, "node_receiver_halvex_fenn_t", "0",
                        {"node_receiver_callprog_t", "intercom_", "ip_", "master_"});
    test::expect_record(xml, "node_receiver_vosk_wifi_t", "0", {"node_receiver_callprog_t", "intercom_", "ip_"});
    test::expect_record(xml, "node_drassa_sb_t", "0", {"node_physical_t"});
    test::expect_record(xml, "node_nuvel_t", "0", {"node_physical_t"});
    test::expect_record(xml, "node_oqf_wze_t", "0", {"node_plate_t"});
    // The callprog part inside an intercom receiver is the full version-3 record.
    const test::record_span_t intercom = test::record_object(xml, "node_receiver_intercom_t");
    const test::record_span_t part = test::record_element(xml, "node_receiver_callprog_t", intercom.body, intercom.end);
    EXPECT_EQ(test::record_children(xml, part),
              (std::vector<std::string>{"node_physical_t", "latch_enabled_", "address_latch_", "party_mode_"}));
    EXPECT_EQ(xml.find("values_"), std::string::npos);
    EXPECT_EQ(xml.find("data_file_"), std::string::npos);
}

TEST_F(receiver_records, older_callprog_records_load_defaults_and_newer_ones_are_refused)
{
    // One receiver of the callprog family: the stored class version holds for every record of
    // the class in the file.
    tarn_plant_t plant = make_tarn_plant();
    doc::document_t& document = *plant.document;
    auto& yr301 = node_at<node_receiver_callprog_t>(document, add_under(document, L"yr301", plant.units[0], L"Hall"));
    yr301.latch_enabled_ = true;
    yr301.address_latch_ = 0x0201;
    yr301.party_mode_ = true;
    yr301.identifier_ = L"60ABCDEF";
    add_under(document, L"oqf-wze", plant.units[0], L"Entrance");
    add_under(document, L"ro300", plant.units[0], L"Phone");
    document.end_transaction(document, true, false);
    const std::string xml = records_save(document, temp.path("plant.quor-tarn"));
    struct version_case_t {
        const char* name;
        test::record_edit_t edit;
        bool loads;
        std::function<void(const plant_t&)> check;
    };
    auto callprog = [](const plant_t& p) -> const node_receiver_callprog_t& {
        return static_cast<const node_receiver_callprog_t&>(p.data(vertices_of<node_receiver_callprog_t>(p).front()));
    };
    const version_case_t cases[] = {
        {"callprog 1: no latch, no door opener",
         {"node_receiver_callprog_t", "1", {"latch_enabled_", "address_latch_", "party_mode_"}}, true,
         [&](const plant_t& p) {
             EXPECT_FALSE(callprog(p).latch_enabled_);
             EXPECT_EQ(callprog(p).address_latch_, 0u);
             EXPECT_FALSE(callprog(p).party_mode_);
             EXPECT_EQ(callprog(p).identifier_, L"60ABCDEF");
         }},
        {"callprog 2: the latch kept, no door opener", {"node_receiver_callprog_t", "2", {"party_mode_"}}, true,
         [&](const plant_t& p) {
             EXPECT_TRUE(callprog(p).latch_enabled_);
             EXPECT_EQ(callprog(p).address_latch_, 0x0201u);
             EXPECT_FALSE(callprog(p).party_mode_);
         }},
        {"callprog 4", {"node_receiver_callprog_t", "4"}, false, nullptr},
        {"simple 1", {"node_receiver_simple_t", "1"}, false, nullptr},
        {"oqf-wze 1", {"node_oqf_wze_t", "1"}, false, nullptr},
    };
    for (const version_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<doc::document_t> loaded =
            test::open_edited_record(env, temp.path("edited.quor-tarn"), xml, c.edit, c.loads);
        if (!loaded)
            continue;
        c.check(loaded->plant_);
        const std::string again = records_save(*loaded, temp.path("saved.quor-tarn"));
        test::expect_record(again, "node_receiver_callprog_t", "3",
                            {"node_physical_t", "latch_enabled_", "address_latch_", "party_mode_"});
    }
}

TEST_F(receiver_records, runtime_members_survive_a_clone_but_never_the_file)
{
    std::unique_ptr<doc::document_t> document = golden_plant(false, L"/plants/receivers.quor-tarn");
    plant_t& p = document->plant_;
    auto& halvex = static_cast<node_receiver_halvex_fenn_t&>(p.data(vertices_of<node_receiver_halvex_fenn_t>(p)[0]));
    auto& wifi = static_cast<node_receiver_vosk_wifi_t&>(p.data(vertices_of<node_receiver_vosk_wifi_t>(p)[0]));
    auto& sb = static_cast<node_drassa_sb_t&>(p.data(vertices_of<node_drassa_sb_t>(p)[0]));
    halvex.add_value("k", "first");
    halvex.add_value("k", "second");
    wifi.add_value("ssid", "home");
    sb.data_file_ = L"/tmp/sb_data.tarn";

    std::unique_ptr<node_receiver_halvex_fenn_t> halvex_copy(static_cast<node_receiver_halvex_fenn_t*>(halvex.clone()));
    std::unique_ptr<node_receiver_vosk_wifi_t> wifi_copy(static_cast<node_receiver_vosk_wifi_t*>(wifi.clone()));
    std::unique_ptr<node_drassa_sb_t> sb_copy(static_cast<node_drassa_sb_t*>(sb.clone()));
    EXPECT_EQ(halvex_copy->get_value("k"), "first");
    EXPECT_EQ(halvex_copy->values_.size(), 2u);
    EXPECT_EQ(halvex_copy->get_ip(), L"192.0.2.7");
    EXPECT_TRUE(halvex_copy->equals(halvex));
    EXPECT_EQ(wifi_copy->get_value("ssid"), "home");
    EXPECT_EQ(wifi_copy->get_value("other"), "");
    EXPECT_EQ(sb_copy->data_file_, L"/tmp/sb_data.tarn");

    const test::record_round_trip_t trip = test::record_round_trip(*document, temp.path("runtime.quor-tarn"));
    ASSERT_TRUE(trip.loaded);
    const plant_t& q = trip.loaded->plant_;
    EXPECT_TRUE(static_cast<const node_receiver_halvex_fenn_t&>(q.data(vertices_of<node_receiver_halvex_fenn_t>(q)[0]))
                    .values_.empty());
    EXPECT_TRUE(
        static_cast<const node_receiver_vosk_wifi_t&>(q.data(vertices_of<node_receiver_vosk_wifi_t>(q)[0])).values_.empty());
    EXPECT_TRUE(static_cast<const node_drassa_sb_t&>(q.data(vertices_of<node_drassa_sb_t>(q)[0])).data_file_.empty());
}

TEST_F(receiver_records, values_ip_and_equality_per_class)
{
    // Values only in the two network receivers; the first pair of a key wins.
    node_receiver_intercom_t intercom(L"I", nullptr, L"");
    intercom.add_value("k", "v");
    EXPECT_EQ(intercom.get_value("k"), "");
    EXPECT_EQ(intercom.get_ip(), L"");
    node_receiver_halvex_fenn_t halvex(L"H", nullptr, L"");
    halvex.add_value("k", "1");
    halvex.add_value("k", "2");
    EXPECT_EQ(halvex.get_value("k"), "1");
    EXPECT_EQ(halvex.get_value("K"), "");
    halvex.clear_values();
    EXPECT_EQ(halvex.get_value("k"), "");
    // master_ 2 counts as master; set_master hands back the old value.
    halvex.master_ = 2;
    EXPECT_TRUE(halvex.is_master());
    EXPECT_EQ(halvex.set_master(0), 2u);
    EXPECT_FALSE(halvex.is_master());

    // Each dialog's commit test sees the members it edits.
    struct edit_t {
        const char* name;
        std::function<bool()> differs;
    };
    auto differs = [](auto node, auto&& change) {
        auto copy = node;
        change(copy);
        return !copy.equals(node);
    };
    const node_receiver_callprog_t callprog(L"C", nullptr, L"60000001");
    const node_receiver_intercom_t in(L"I", nullptr, L"40000001");
    const node_receiver_interc_labels_t labels(L"L", nullptr, L"47000001");
    const node_receiver_halvex_fenn_t hx(L"H", nullptr, L"4C000001");
    const node_receiver_vosk_wifi_t vw(L"V", nullptr, L"4C800001");
    const edit_t edits[] = {
        {"callprog latch", [&] { return differs(callprog, [](auto& n) { n.latch_enabled_ = true; }); }},
        {"callprog latch address", [&] { return differs(callprog, [](auto& n) { n.address_latch_ = 5; }); }},
        {"callprog door opener", [&] { return differs(callprog, [](auto& n) { n.party_mode_ = true; }); }},
        {"callprog identifier", [&] { return differs(callprog, [](auto& n) { n.identifier_ = L"60000002"; }); }},
        {"intercom number", [&] { return differs(in, [](auto& n) { n.intercom_ = 3; }); }},
        {"labels number", [&] { return differs(labels, [](auto& n) { n.intercom_ = 3; }); }},
        {"labels flag", [&] { return differs(labels, [](auto& n) { n.send_names_ = true; }); }},
        {"halvex number", [&] { return differs(hx, [](auto& n) { n.intercom_ = 3; }); }},
        {"halvex master", [&] { return differs(hx, [](auto& n) { n.master_ = 1; }); }},
        {"wifi number", [&] { return differs(vw, [](auto& n) { n.intercom_ = 10; }); }},
    };
    for (const edit_t& e : edits)
        EXPECT_TRUE(e.differs()) << e.name;
    // Runtime members and the network address are not part of the test.
    EXPECT_FALSE(differs(hx, [](auto& n) { n.add_value("a", "b"); }));
    EXPECT_FALSE(differs(vw, [](auto& n) { n.ip_ = L"x"; }));
}
