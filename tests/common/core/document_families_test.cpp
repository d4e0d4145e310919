#include <regex>

#include <gtest/gtest.h>

#include "base/text.hpp"
#include "core/document_file.hpp"
#include "core/document_gsm.hpp"
#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "core/document_upgrade.hpp"
#include "core/root_node.hpp"
#include "family_fixture.hpp"
#include "file_test_util.hpp"

namespace {

using namespace plant;

// ---- default plants ---------------------------------------------------------------------------------

struct expected_pad_t {
    category_t category;
    std::uint32_t degree;
    int bits_per_block;  // -1: a plain pad
    int bits_per_level;
};

struct default_plant_case_t {
    const char* name;
    doc::document_factory_t factory;
    const wchar_t* root_name;
    bool display_categories;  // root mask gains 16, 21, 24, 39
    std::vector<expected_pad_t> pads;
};

std::vector<default_plant_case_t> default_plant_cases()
{
    const expected_pad_t addr_88{address_alloc_e, 256, 8, 8};
    const expected_pad_t addr_35{address_alloc_e, 32, 3, 5};
    const expected_pad_t addr_03{address_alloc_e, 8, 0, 3};
    return {
        {"gsm", doc::document_gsm_t::create, L"GSM block Plant", true,
         {{plimplate_e, 1, -1, 0}, {plimplant_e, 1, -1, 0}, {video_in_e, 1, -1, 0}, {fastel_transl_e, 1, -1, 0},
          addr_88, addr_35, addr_03, {tarnsubline_e, 1000, -1, 0}}},
        {"plim", doc::document_plim_t::create, L"Zefra/Single block Plant", false,
         {{plimplant_e, 1, -1, 0}, {video_in_e, 1, -1, 0}, {fastel_transl_e, 1, -1, 0}, addr_88, addr_35, addr_03,
          {cvgroup_e, 16, -1, 0}}},
        {"plim_mb", doc::document_plim_mb_t::create, L"Zefra/Multi block Plant", false,
         {{plimplant_e, 1, -1, 0}, {video_in_e, 1, -1, 0}, {fastel_transl_e, 1, -1, 0}, addr_88, addr_35, addr_03,
          {cvgroup_e, 16, -1, 0}}},
        {"tarn", doc::document_tarn_t::create, L"Plant Tarn", false,
         {{tarnplant_e, 1, -1, 0}, addr_88, {fastel_transl_e, 1, -1, 0}}},
        {"single_plate", doc::document_single_plate_tarn_t::create, L"Single plate Tarn plant", true,
         {{tarnplates_e, 1, -1, 0}, {tarnplate_e, 1, -1, 0}, {tarnupline_e, 108, -1, 0}, addr_88, addr_35, addr_03}},
    };
}

class default_plant_test : public ::testing::TestWithParam<default_plant_case_t> {};

TEST_P(default_plant_test, ids_pads_and_edges)
{
    const default_plant_case_t& c = GetParam();
    std::unique_ptr<doc::document_t> document(c.factory(false));
    ASSERT_NE(document, nullptr);
    const plant_t& plant = document->plant_;

    EXPECT_EQ(plant.num_vertices(), c.pads.size() + 1);
    EXPECT_EQ(plant.num_edges(), c.pads.size());
    EXPECT_EQ(plant.get_next_id(), c.pads.size() + 2);
    EXPECT_FALSE(document->can_undo());
    EXPECT_FALSE(document->has_open_transaction());
    EXPECT_TRUE(document->is_saved());

    vertex_handle_t root = plant.find_vertex(1);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(find_root_node(plant), root);
    auto* node = dynamic_cast<const node_root_t*>(&plant.data(root));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name_, translate(c.root_name));
    EXPECT_EQ(node->get_type_name(), L"devroot");
    category_mask_t display = make_mask({user_group_e, selfact_e, badge_reader_e, user_visible_e});
    EXPECT_EQ(node->mask_ == display, c.display_categories);
    if (!c.display_categories) {
        EXPECT_TRUE(node->mask_.empty());
    }

    for (std::uint32_t i = 0; i < c.pads.size(); ++i) {
        SCOPED_TRACE(i);
        const expected_pad_t& e = c.pads[i];
        vertex_handle_t pad = plant.find_vertex(i + 2);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(plant.data(pad).category(), e.category);
        EXPECT_EQ(plant.data(pad).degree(), e.degree);
        auto* address = dynamic_cast<const pad_address_t*>(&plant.data(pad));
        EXPECT_EQ(address != nullptr, e.bits_per_block >= 0);
        if (address) {
            EXPECT_EQ(address->bits_per_block_, std::uint32_t(e.bits_per_block));
            EXPECT_EQ(address->bits_per_level_, std::uint32_t(e.bits_per_level));
            EXPECT_EQ(address->start_, 0u);
        }
        edge_handle_t edge;
        ASSERT_TRUE(find_edge(plant, root, pad, edge));
        EXPECT_EQ(plant.graph()[edge].color, own_pad_color_e);
        EXPECT_EQ(plant.graph()[edge].extra, 0);
        EXPECT_EQ(plant.get_pad_owner(pad), root);
    }
}

INSTANTIATE_TEST_SUITE_P(families, default_plant_test, ::testing::ValuesIn(default_plant_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- filters, titles, views ------------------------------------------------------------------------------

struct text_docs_scope_t {
    explicit text_docs_scope_t(bool on) : hook(doc::family_services().text_documents_enabled, [on] { return on; }) {}
    lz::scoped_hook<lz::hook_t<bool()>> hook;
};

TEST(family_documents, file_filters_and_titles)
{
    doc::document_gsm_t gsm;
    doc::document_tarn_t tarn;
    doc::document_plim_t plim;
    {
        text_docs_scope_t off(false);
        EXPECT_EQ(gsm.get_file_filter(), L"GSM block Plant files (*.quor-zefra)|*.quor-zefra|Quor generic files (*.xml)|*.xml");
        EXPECT_EQ(tarn.get_file_filter(), L"Plant Tarn files (*.quor-tarn)|*.quor-tarn|Quor generic files (*.xml)|*.xml");
    }
    {
        text_docs_scope_t on(true);
        EXPECT_EQ(gsm.get_file_filter(), L"GSM block Plant files (*.quor-zefra)|*.quor-zefra|Text file files "
                                         L"(*.txt)|*.txt|Quor generic files (*.xml)|*.xml");
    }
    EXPECT_EQ(gsm.get_system_title(), L"GSM block Plant");
    EXPECT_EQ(plim.get_system_title(), L"Zefra/Single block Plant");
    EXPECT_EQ(doc::document_single_plate_tarn_t().get_system_title(), L"Single plate Tarn plant");
    EXPECT_EQ(std::wstring(plim.get_document_type().subtitle), L"TL08");
}

class fake_view_t : public doc::view_t {
public:
    explicit fake_view_t(std::wstring name) : name_(std::move(name)) {}
    std::wstring get_name() const override { return name_; }
    std::wstring name_;
};

struct view_factory_scope_t {
    view_factory_scope_t()
    {
        previous = doc::view_services();
        doc::view_services().make_tree_view = [](doc::document_t&, doc::caption_sink_t*) {
            return std::make_shared<fake_view_t>(L"tree");
        };
        doc::view_services().make_users_view = [](doc::document_t&, doc::caption_sink_t*) {
            return std::make_shared<fake_view_t>(L"users");
        };
    }
    ~view_factory_scope_t() { doc::view_services() = previous; }
    doc::view_services_t previous;
};

TEST(family_documents, views_per_family)
{
    view_factory_scope_t views;
    auto names = [](doc::document_t& document) {
        std::vector<std::wstring> out;
        for (const auto& view : document.get_views())
            out.push_back(view->get_name());
        return out;
    };
    doc::document_gsm_t gsm;
    gsm.create_views(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(names(gsm), (std::vector<std::wstring>{L"tree", L"users"}));
    ASSERT_NE(gsm.get_active_view(), nullptr);
    EXPECT_EQ(gsm.get_active_view()->get_name(), L"tree");

    doc::document_plim_mb_t plim;
    plim.create_views(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(names(plim), (std::vector<std::wstring>{L"tree", L"users"}));
    doc::document_tarn_t tarn;
    tarn.create_views(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(names(tarn), (std::vector<std::wstring>{L"tree", L"users"}));
    doc::document_single_plate_tarn_t single_plate;
    single_plate.create_views(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(names(single_plate), (std::vector<std::wstring>{L"tree"}));
}

// ---- connect --------------------------------------------------------------------------------------------------

struct protocol_factory_scope_t {
    protocol_factory_scope_t()
    {
        previous = doc::family_services();
        doc::family_services().configured_port = [this] { return port; };
        doc::family_services().make_device_protocol = [this](const std::wstring& name) {
            ports.push_back(name);
            // A stand-in stack: the document only holds and compares the pointer.
            auto owner = std::make_shared<int>(0);
            return std::shared_ptr<net::protocol_t>(owner, reinterpret_cast<net::protocol_t*>(owner.get()));
        };
    }
    ~protocol_factory_scope_t() { doc::family_services() = previous; }
    doc::family_services_t previous;
    std::wstring port = L"/dev/ttyUSB0";
    std::vector<std::wstring> ports;
};

template <class Document>
void check_connect()
{
    protocol_factory_scope_t factory;
    Document document;
    auto first = document.connect();
    auto second = document.connect();
    EXPECT_EQ(first, second);
    EXPECT_EQ(factory.ports, std::vector<std::wstring>{L"/dev/ttyUSB0"});
    first.reset();
    second.reset();
    factory.port = L"/dev/ttyS1";
    auto third = document.connect();
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(factory.ports, (std::vector<std::wstring>{L"/dev/ttyUSB0", L"/dev/ttyS1"}));
}

TEST(family_documents, connect_keeps_the_stack_only_while_it_is_held)
{
    check_connect<doc::document_gsm_t>();
    check_connect<doc::document_plim_t>();
    check_connect<doc::document_tarn_t>();
    check_connect<doc::document_single_plate_tarn_t>();
}

TEST(family_documents, connect_without_a_device_link_is_an_error)
{
    auto previous = doc::family_services();
    doc::family_services().make_device_protocol = nullptr;
    doc::document_gsm_t gsm;
    EXPECT_THROW(gsm.connect(), doc::document_exception_t);
    doc::family_services() = previous;
}

// ---- gateways ---------------------------------------------------------------------------------------------------

TEST(family_documents, top_devices_of_plants_without_gateways)
{
    // Nothing qualifies: one null entry stands for the plant's gateway, appended after what the
    // list held; the first top device is null.
    for (doc::document_factory_t factory : {doc::document_gsm_t::create, doc::document_plim_t::create,
                                            doc::document_plim_mb_t::create, doc::document_tarn_t::create}) {
        std::unique_ptr<doc::document_t> document(factory(false));
        SCOPED_TRACE(to_utf8(document->get_system_title()));
        vertex_handle_t root = document->plant_.find_vertex(1);
        doc::vertex_list_t out;
        EXPECT_EQ(document->collect_top_devices(nullptr, out), 1u);
        EXPECT_EQ(out, doc::vertex_list_t{nullptr});
        out = {root};
        EXPECT_EQ(document->collect_top_devices(nullptr, out), 2u);
        EXPECT_EQ(out, (doc::vertex_list_t{root, nullptr}));
        // A vertex whose parents do not reach the root.
        vertex_handle_t loose = document->plant_.add_vertex(boost::make_shared<node_plate_t>(L"loose", nullptr, L"0A"));
        out.clear();
        EXPECT_EQ(document->collect_top_devices(loose, out), 1u);
        EXPECT_EQ(out, doc::vertex_list_t{nullptr});
        EXPECT_EQ(document->first_top_device(nullptr), nullptr);
        EXPECT_EQ(document->first_top_device(loose), nullptr);
    }

    // The single plate: the root for any vertex, but no first top device.
    std::unique_ptr<doc::document_t> single_plate(doc::document_single_plate_tarn_t::create(false));
    vertex_handle_t root = single_plate->plant_.find_vertex(1);
    doc::vertex_list_t out;
    EXPECT_EQ(single_plate->collect_top_devices(nullptr, out), 1u);
    EXPECT_EQ(out, doc::vertex_list_t{root});
    EXPECT_EQ(single_plate->collect_top_devices(single_plate->plant_.find_vertex(3), out), 2u);
    EXPECT_EQ(single_plate->first_top_device(nullptr), nullptr);
    EXPECT_EQ(single_plate->first_top_device(root), nullptr);
}

TEST(family_documents, gateway_of_a_gsm_plant)
{
    std::unique_ptr<doc::document_t> document(doc::document_gsm_t::create(false));
    test::family_builder_t b(document->plant_);
    vertex_handle_t panel = document->plant_.add_vertex(
        boost::make_shared<node_plate_t>(L"panel", nullptr, L"00A1B2C3"));
    b.attach(panel, document->plant_.find_pad(document->plant_.find_vertex(1), plimplate_e));
    EXPECT_EQ(document->first_top_device(panel), panel);
    EXPECT_EQ(document->first_top_device(nullptr), panel);
    doc::vertex_list_t out;
    EXPECT_EQ(document->collect_top_devices(nullptr, out), 1u);
    EXPECT_EQ(out, doc::vertex_list_t{panel});
}

// ---- factories with devices ---------------------------------------------------------------------------------------

TEST(family_documents, single_block_reload_reads_the_backup)
{
    auto previous = doc::family_services();
    doc::document_t* produced = nullptr;
    std::size_t temporary_vertices = 0;
    doc::family_services().read_plant_backup = [&](doc::document_t& temporary) {
        temporary_vertices = temporary.plant_.num_vertices();
        produced = doc::document_plim_t::create(false);
        return produced;
    };
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(true));
    EXPECT_EQ(document.get(), produced);
    EXPECT_EQ(temporary_vertices, 8u);

    doc::family_services().read_plant_backup = [](doc::document_t&) -> doc::document_t* { return nullptr; };
    EXPECT_EQ(doc::document_plim_t::create(true), nullptr);
    doc::family_services().read_plant_backup = nullptr;
    EXPECT_EQ(doc::document_plim_t::create(true), nullptr);
    doc::family_services() = previous;

    // Multi block ignores the flag.
    std::unique_ptr<doc::document_t> multi(doc::document_plim_mb_t::create(true));
    EXPECT_EQ(multi->plant_.num_vertices(), 8u);
}

TEST(family_documents, gsm_reload_rebuilds_through_the_programming_layer)
{
    auto previous = doc::family_services();
    doc::document_t* rebuilt = nullptr;
    doc::family_services().rebuild_gsm_plant = [&](doc::document_t& document) { rebuilt = &document; };
    std::unique_ptr<doc::document_t> document(doc::document_gsm_t::create(true));
    EXPECT_EQ(document->plant_.num_vertices(), 9u);
    document->reload_from_devices();
    EXPECT_EQ(rebuilt, document.get());
    doc::family_services() = previous;
}

// ---- after a load ------------------------------------------------------------------------------------------------

// Reading a new Plim plant back: the upgrade adds the root's pads of the other address
// categories and keeps its three pads of category 0.
std::unique_ptr<doc::document_t> read_back(doc::document_t& written)
{
    return doc::load_document_from_bytes(doc::save_document_to_bytes(written));
}

TEST(family_documents, upgrade_after_load_stays_in_the_open_transaction)
{
    doc::document_plim_t plim;
    plim.build_default_plant();
    const auto category_0 = test::address_pads_of(plim.plant_, plim.plant_.find_vertex(1));
    auto document = read_back(plim);
    vertex_handle_t root = document->plant_.find_vertex(1);
    const auto upgraded = test::address_pads_of(document->plant_, root);
    ASSERT_EQ(upgraded.size(), 3u + 23u);
    EXPECT_EQ(std::vector<test::pad_spec_t>(upgraded.begin(), upgraded.begin() + 3), category_0);

    // Unmodified, no undo step, nothing the user could undo; the changes wait, carried over.
    EXPECT_TRUE(document->is_saved());
    EXPECT_TRUE(document->get_undo_list().empty());
    EXPECT_TRUE(document->has_carried_changes());
    EXPECT_FALSE(document->has_open_transaction());
    document->end_transaction(*document, true, true);
    EXPECT_TRUE(document->get_undo_list().empty());
    EXPECT_TRUE(document->is_saved());
    {
        test::message_recorder_t boxes;
        document->undo(*document);
        EXPECT_EQ(boxes.texts, std::vector<std::wstring>{L"Nothing to undo"});
    }
    EXPECT_EQ(test::address_pads_of(document->plant_, root).size(), upgraded.size());

    // A failed user action rolls back only what it did.
    const std::size_t vertices = document->plant_.num_vertices();
    document->add_vertex(boost::make_shared<pad_t>(cvgroup_e, 1));
    EXPECT_TRUE(document->has_open_transaction());
    document->end_transaction(*document, false, true);
    EXPECT_EQ(document->plant_.num_vertices(), vertices);
    EXPECT_EQ(test::address_pads_of(document->plant_, root).size(), upgraded.size());
    EXPECT_TRUE(document->has_carried_changes());
    EXPECT_TRUE(document->is_saved());

    // The first user action takes the upgrade along: one undo step, the document modified;
    // undoing it returns to the plant as the file holds it.
    document->add_vertex(boost::make_shared<pad_t>(cvgroup_e, 1));
    document->end_transaction(*document, true, true);
    EXPECT_FALSE(document->has_carried_changes());
    EXPECT_EQ(document->get_undo_list().size(), 1u);
    EXPECT_FALSE(document->is_saved());
    document->undo(*document);
    EXPECT_TRUE(document->is_saved());
    EXPECT_EQ(document->plant_.num_vertices(), plim.plant_.num_vertices());
    EXPECT_EQ(test::address_pads_of(document->plant_, root), category_0);

    // A plant that is already up to date carries nothing.
    document->redo(*document);
    auto again = read_back(*document);
    EXPECT_FALSE(again->has_carried_changes());
    EXPECT_TRUE(again->is_saved());
}

TEST(family_documents, upgrade_after_load_runs_for_gsm_and_plim_only)
{
    const struct {
        doc::document_t* (*create)(bool);
        bool upgraded;
    } cases[] = {
        {doc::document_gsm_t::create, true},
        {doc::document_plim_t::create, true},
        {doc::document_plim_mb_t::create, true},
        {doc::document_tarn_t::create, false},
        {doc::document_single_plate_tarn_t::create, false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<doc::document_t> written(c.create(false));
        SCOPED_TRACE(to_utf8(written->get_system_title()));
        auto document = read_back(*written);
        EXPECT_EQ(document->has_carried_changes(), c.upgraded);
        EXPECT_EQ(document->plant_.num_vertices() > written->plant_.num_vertices(), c.upgraded);
        EXPECT_TRUE(document->is_saved());
        EXPECT_TRUE(document->get_undo_list().empty());
    }
}

// ---- plant queries ---------------------------------------------------------------------------------------------

class family_coded_type_t : public test::test_type_t {
public:
    family_coded_type_t(const wchar_t* key, int code) : test_type_t(key, doc::system_kind_plim), code_(code) {}
    int get_product_code() const override { return code_; }
    int code_;
};

TEST(family_documents, find_node_by_product_code)
{
    static family_coded_type_t code_24(L"family-coded-24", 24);
    static family_coded_type_t code_30(L"family-coded-30", 30);
    plant_t plant;
    plant.add_vertex(boost::make_shared<node_named_t>(L"named", &code_24));  // not a physical node
    vertex_handle_t first = plant.add_vertex(boost::make_shared<node_physical_t>(L"a", &code_24, L""));
    plant.add_vertex(boost::make_shared<node_physical_t>(L"b", &code_24, L""));
    vertex_handle_t other = plant.add_vertex(boost::make_shared<node_physical_t>(L"c", &code_30, L""));
    EXPECT_EQ(find_node_by_product_code(plant, 24), first);
    EXPECT_EQ(find_node_by_product_code(plant, 30), other);
    EXPECT_EQ(find_node_by_product_code(plant, 7), nullptr);
}

// ---- stored records ---------------------------------------------------------------------------------------------

struct record_case_t {
    const char* name;
    doc::document_factory_t factory;
    const char* class_name;
    unsigned version;
};

class family_record_test : public ::testing::TestWithParam<record_case_t> {
protected:
    std::unique_ptr<doc::document_t> make() const
    {
        std::unique_ptr<doc::document_t> document(GetParam().factory(false));
        document->set_new_document(true);
        return document;
    }
    // The document written as an XML plant file, read back as text.
    std::string saved_xml(doc::document_t& document)
    {
        const std::wstring path = folder.wpath("plant.xml");
        doc::save_document_file(document, path);
        return test::read_bytes(folder.path("plant.xml"));
    }
    // The file's record of the family class stored at another version.
    std::string with_version(std::string xml, unsigned version, bool drop_history)
    {
        const std::string marker = std::string("class_name=\"") + GetParam().class_name + "\"";
        const std::size_t at = xml.find(marker);
        EXPECT_NE(at, std::string::npos);
        const std::string from = "version=\"" + std::to_string(GetParam().version) + "\"";
        const std::size_t pos = xml.find(from, at);
        EXPECT_NE(pos, std::string::npos);
        xml.replace(pos, from.size(), "version=\"" + std::to_string(version) + "\"");
        if (drop_history) {
            const std::size_t begin = xml.find("<software_version");
            const std::size_t end = xml.find("</software_version>");
            EXPECT_NE(begin, std::string::npos);
            std::smatch id;
            const std::string tag = xml.substr(begin, xml.find('>', begin) - begin);
            EXPECT_TRUE(std::regex_search(tag, id, std::regex("class_id=\"([0-9]+)\"")));
            const int removed = std::stoi(id[1]);
            xml.erase(begin, end + std::string("</software_version>").size() - begin);
            // The class numbers after the removed record move down by one, as a writer of
            // that version would have numbered them.
            std::string renumbered;
            const std::regex number("(class_id(?:_reference)?=\")([0-9]+)\"");
            auto last = xml.cbegin();
            for (std::sregex_iterator it(xml.begin(), xml.end(), number), stop; it != stop; ++it) {
                renumbered.append(last, (*it)[0].first);
                const int n = std::stoi((*it)[2]);
                renumbered += (*it)[1].str() + std::to_string(n > removed ? n - 1 : n) + "\"";
                last = (*it)[0].second;
            }
            renumbered.append(last, xml.cend());
            xml = renumbered;
        }
        return xml;
    }
    std::unique_ptr<doc::document_t> read_xml(const std::string& xml)
    {
        test::write_bytes(folder.path("edited.xml"), xml);
        return doc::make_serialization_helper(folder.wpath("edited.xml"))->load(folder.wpath("edited.xml"));
    }

    test::temp_folder_t folder;
};

TEST_P(family_record_test, class_version_and_history_round_trip)
{
    auto document = make();
    const std::string xml = saved_xml(*document);
    const std::string marker = std::string("class_name=\"") + GetParam().class_name + "\"";
    const std::size_t at = xml.find(marker);
    ASSERT_NE(at, std::string::npos);
    const std::string head = xml.substr(at, xml.find('>', at) - at);
    EXPECT_NE(head.find("version=\"" + std::to_string(GetParam().version) + "\""), std::string::npos) << head;
    EXPECT_NE(xml.find("<item>7.1.0</item>"), std::string::npos);
    EXPECT_EQ(document->software_version_, std::vector<std::wstring>{L"7.1.0"});

    // The stream form gives the same class and history back.
    auto copy = doc::load_document_from_bytes(doc::save_document_to_bytes(*document));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(typeid(*copy), typeid(*document));
    EXPECT_EQ(copy->software_version_, std::vector<std::wstring>{L"7.1.0"});
    EXPECT_EQ(copy->plant_.find_vertex(1) != nullptr, true);
}

TEST_P(family_record_test, older_records_carry_no_history_and_newer_ones_are_refused)
{
    auto document = make();
    const std::string xml = saved_xml(*document);

    auto old = read_xml(with_version(xml, GetParam().version - 1, true));
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->software_version_.empty());
    EXPECT_EQ(old->plant_.num_vertices(), document->plant_.num_vertices());

    EXPECT_THROW(read_xml(with_version(xml, GetParam().version + 1, false)), std::exception);
}

INSTANTIATE_TEST_SUITE_P(families, family_record_test,
                         ::testing::Values(record_case_t{"gsm", doc::document_gsm_t::create, "document_gsm_t", 2},
                                           record_case_t{"plim", doc::document_plim_t::create, "document_plim_t", 2},
                                           record_case_t{"plim_mb", doc::document_plim_mb_t::create,
                                                         "document_plim_mb_t", 1},
                                           record_case_t{"tarn", doc::document_tarn_t::create, "document_tarn_t", 1},
                                           record_case_t{"single_plate", doc::document_single_plate_tarn_t::create,
                                                         "document_sp_tarn_t", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
