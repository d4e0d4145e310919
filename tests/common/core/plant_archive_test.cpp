// The plant archive: archive kinds by path, export keys, the version-11 header, the bytes on
// disk, large plants through both archive kinds, progress steps and the structural check.
#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include <boost/archive/text_woarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/extended_type_info_typeid.hpp>

#include "archive_test_util.hpp"
#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "core/export_key.hpp"
#include "core/pad_value.hpp"
#include "core/plant_archive.hpp"
#include "core/plant_archive_io.hpp"
#include "core/root_node.hpp"
#include "file_test_util.hpp"
#include "plant_generator.hpp"

namespace {

using plant::archive_kind_e;

TEST(plant_archive, archive_kind_follows_the_last_extension_exactly)
{
    const struct {
        const wchar_t* path;
        archive_kind_e kind;
    } cases[] = {
        {L"plant.txt", archive_kind_e::text_e},
        {L"/home/u/my.plant.v2.txt", archive_kind_e::text_e},
        {L"plant.TXT", archive_kind_e::xml_e},
        {L"plant.Txt", archive_kind_e::xml_e},
        {L"plant.txt.bak", archive_kind_e::xml_e},
        {L"plant.quor-zefra", archive_kind_e::xml_e},
        {L"plant", archive_kind_e::xml_e},
        {L"/data/folder.txt/plant", archive_kind_e::xml_e},
        {L"C:\\plants.txt\\plant", archive_kind_e::xml_e},
        {L".txt", archive_kind_e::text_e},
        {L"plant.txtx", archive_kind_e::xml_e},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plant::archive_kind_for_path(c.path), c.kind) << to_utf8(c.path);
}

TEST(plant_archive, export_keys_are_the_format_table_and_name_the_core_classes)
{
    const auto table = plant::export_key_table();
    ASSERT_EQ(table.size(), 85u);
    std::set<std::string> keys(table.begin(), table.end());
    EXPECT_EQ(keys.size(), 85u);
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](const char* a, const char* b) { return std::strcmp(a, b) < 0; }));
    plant::prepare_archives();
    // The classes of the core are registered under their keys, and a class's key is the one
    // its type information carries (the same in every translation unit).
    const struct {
        const char* key;
        const boost::serialization::extended_type_info& info;
    } core[] = {
        {"pad_t", boost::serialization::singleton<boost::serialization::extended_type_info_typeid<plant::pad_t>>::get_const_instance()},
        {"pad_numbered_t", boost::serialization::singleton<boost::serialization::extended_type_info_typeid<plant::pad_numbered_t>>::get_const_instance()},
        {"pad_plate_key_t", boost::serialization::singleton<boost::serialization::extended_type_info_typeid<plant::pad_plate_key_t>>::get_const_instance()},
        {"pad_address_t", boost::serialization::singleton<boost::serialization::extended_type_info_typeid<plant::pad_address_t>>::get_const_instance()},
        {"pad_value_signature_t", boost::serialization::singleton<boost::serialization::extended_type_info_typeid<plant::pad_value_signature_t>>::get_const_instance()},
        {"node_root_t", boost::serialization::singleton<boost::serialization::extended_type_info_typeid<plant::node_root_t>>::get_const_instance()},
    };
    for (const auto& c : core) {
        EXPECT_TRUE(keys.count(c.key)) << c.key;
        EXPECT_TRUE(plant::is_export_key_registered(c.key)) << c.key;
        ASSERT_NE(c.info.get_key(), nullptr) << c.key;
        EXPECT_STREQ(c.info.get_key(), c.key);
    }
    EXPECT_FALSE(plant::is_export_key_registered("node_nonexistent_t"));
}

// A small plant: a root node with one pad of each kind.
void build_small_plant(plant::plant_t& plant)
{
    auto root = boost::make_shared<plant::node_root_t>(L"R\u00f6\U0001F600t", nullptr, L"");
    auto root_vertex = plant.add_vertex(root);
    auto add_pad = [&](boost::shared_ptr<plant::vertex_data_t> pad) {
        plant.add_edge(root_vertex, plant.add_vertex(pad), 0, plant::own_pad_color_e);
    };
    add_pad(boost::make_shared<plant::pad_t>(plant::plimplant_e, 1));
    add_pad(boost::make_shared<plant::pad_numbered_t>(plant::numbered_e, 3, 7));
    add_pad(boost::make_shared<plant::pad_address_t>(8, 8, 0));
    add_pad(boost::make_shared<plant::pad_plate_key_t>(1, plant::pad_plate_key_t::type_e(12), 2));
    add_pad(boost::make_shared<plant::pad_value_signature_t>());
}

// Boost's own output of the same item, with its header version.
template <class Archive>
std::wstring boost_output(const plant::plant_t& plant)
{
    std::wostringstream out;
    {
        Archive archive(out, boost::archive::no_codecvt);
        archive << boost::serialization::make_nvp("plant_", plant);
    }
    return out.str();
}

TEST(plant_archive, header_declares_library_version_11_and_the_rest_is_boosts_own_output)
{
    plant::plant_t plant;
    build_small_plant(plant);
    plant::prepare_archives();
    const std::wstring version = std::to_wstring(boost::archive::BOOST_ARCHIVE_VERSION());

    std::wostringstream xml;
    plant::save_plant(xml, archive_kind_e::xml_e, plant);
    std::wstring expected = boost_output<boost::archive::xml_woarchive>(plant);
    const std::wstring attribute = L"version=\"" + version + L"\">";
    ASSERT_NE(expected.find(attribute), std::wstring::npos);
    expected.replace(expected.find(attribute), attribute.size(), L"version=\"11\">");
    EXPECT_EQ(xml.str(), expected);
    EXPECT_EQ(xml.str().rfind(L"</boost_serialization>\n"), xml.str().size() - 23);

    std::wostringstream text;
    plant::save_plant(text, archive_kind_e::text_e, plant);
    expected = boost_output<boost::archive::text_woarchive>(plant);
    const std::wstring signature = L"22 serialization::archive " + version + L" ";
    ASSERT_EQ(expected.rfind(signature, 0), 0u);
    expected.replace(0, signature.size(), L"22 serialization::archive 11 ");
    EXPECT_EQ(text.str(), expected);
}

// The XML archive of plant files writes what the library's XML archive writes, both with the
// program's own registrations.
template <class Archive>
std::wstring xml_archive_bytes(const plant::plant_t& plant)
{
    std::wostringstream out;
    {
        Archive archive(out, boost::archive::no_header | boost::archive::no_codecvt);
        test::register_node_classes();
        archive << boost::serialization::make_nvp("plant_", plant);
    }
    return out.str();
}

TEST(plant_archive, xml_writer_writes_the_bytes_of_the_library_archive_and_reads_them_back)
{
    plant::plant_t plant;
    test::generate_plant(plant, 2000, 11);
    // Texts that XML escapes, the control characters XML carries (tab and line ends),
    // characters beyond ASCII and outside the basic plane; integers at the ends of their types.
    auto node = boost::make_shared<plant::node_root_t>(L"a&b<c>d\"e'f \u00e9\U0001F600\t\n\r&amp;", nullptr, L"");
    node->type_name_ = L"it's";
    node->size_ = std::numeric_limits<std::int32_t>::min();
    const auto node_vertex = plant.add_vertex(node);
    auto key = boost::make_shared<plant::pad_plate_key_t>(std::numeric_limits<std::uint32_t>::max(),
                                                          plant::pad_plate_key_t::type_e(3), 4);
    key->layout_config_ = L"\"quoted\" <&>";
    key->layout_type_ = std::numeric_limits<std::int32_t>::max();
    const auto pad = plant.add_vertex(key);
    plant.add_edge(node_vertex, pad, std::numeric_limits<std::int32_t>::min(), plant::own_pad_color_e);
    plant.add_edge(pad, plant.find_vertex(1), -1, plant::side_link_color_e);

    plant::prepare_archives();
    const std::wstring ours = xml_archive_bytes<plant::plant_xml_oarchive_t>(plant);
    const std::wstring library = xml_archive_bytes<boost::archive::xml_woarchive>(plant);
    // The place of the first difference (a full diff of texts this long takes too much memory).
    const auto at = static_cast<std::size_t>(std::mismatch(ours.begin(), ours.end(), library.begin(), library.end()).first -
                                             ours.begin());
    EXPECT_TRUE(ours == library) << "first difference at " << at << ": ours \"" << to_utf8(ours.substr(at, 60))
                                 << "\", the library's \"" << to_utf8(library.substr(at, 60)) << "\"";
    EXPECT_NE(ours.find(L"a&amp;b&lt;c&gt;d&quot;e&apos;f"), std::wstring::npos);

    // Read back by the plant file reader, through a file (UTF-8 on disk).
    test::temp_folder_t folder;
    const std::wstring path = folder.wpath("escaped.quor-zefra");
    {
        auto out = plant::open_archive_output(path, archive_kind_e::xml_e);
        ASSERT_TRUE(out);
        plant::save_plant(*out, archive_kind_e::xml_e, plant);
    }
    auto in = plant::open_archive_input(path, archive_kind_e::xml_e);
    ASSERT_TRUE(in);
    plant::plant_t read;
    plant::load_plant(*in, archive_kind_e::xml_e, read);
    EXPECT_TRUE(test::same_plant(test::take_snapshot(plant, test::file_round_trip()),
                                 test::take_snapshot(read, test::file_round_trip()), test::file_round_trip()));
    const auto* read_node =
        dynamic_cast<const plant::node_root_t*>(&read.data(read.find_vertex(plant.get_vertex_id(node_vertex))));
    ASSERT_NE(read_node, nullptr);
    EXPECT_EQ(read_node->name_, node->name_);
    EXPECT_EQ(read_node->type_name_, node->type_name_);
}

TEST(plant_archive, empty_and_edgeless_plants_keep_ids_and_counter)
{
    for (auto kind : {archive_kind_e::xml_e, archive_kind_e::text_e}) {
        plant::plant_t empty;
        std::wstringstream stream;
        plant::save_plant(stream, kind, empty);
        plant::plant_t read;
        plant::load_plant(stream, kind, read);
        EXPECT_EQ(read.num_vertices(), 0u);
        EXPECT_EQ(read.get_next_id(), 1u);

        plant::plant_t single;
        single.add_vertex(boost::make_shared<plant::node_root_t>(L"only", nullptr, L""), 41);
        std::wstringstream stream2;
        plant::save_plant(stream2, kind, single);
        if (kind == archive_kind_e::xml_e) {
            EXPECT_NE(stream2.str().find(L"<E>0</E>"), std::wstring::npos);
        }
        plant::plant_t read2;
        plant::load_plant(stream2, kind, read2);
        ASSERT_EQ(read2.num_vertices(), 1u);
        EXPECT_NE(read2.find_vertex(41), nullptr);
        EXPECT_EQ(read2.get_next_id(), 42u);
    }
}

TEST(plant_archive, a_large_plant_survives_both_archive_kinds_in_files)
{
    plant::plant_t plant;
    test::generate_plant(plant, 3000, 7);
    const auto before = test::take_snapshot(plant, test::file_round_trip());
    test::temp_folder_t folder;
    for (const char* name : {"large.quor-zefra", "large.txt"}) {
        const std::wstring path = folder.wpath(name);
        const auto kind = plant::archive_kind_for_path(path);
        {
            auto out = plant::open_archive_output(path, kind);
            ASSERT_TRUE(out);
            plant::save_plant(*out, kind, plant);
        }
        // UTF-8 on disk: the node names' characters outside the basic plane are 4-byte
        // sequences, never raw 32-bit units.
        const std::string file = test::read_bytes(folder.path(name));
        EXPECT_NE(file.find("\xF0\x9F\x98\x80"), std::string::npos) << name;
        EXPECT_EQ(file.find(std::string("\0\0", 2)), std::string::npos) << name;

        auto in = plant::open_archive_input(path, kind);
        ASSERT_TRUE(in);
        plant::plant_t read;
        plant::load_plant(*in, kind, read);
        EXPECT_TRUE(test::same_plant(before, test::take_snapshot(read, test::file_round_trip()), test::file_round_trip()))
            << name;
    }
}

// The reader bounds lengths by what is left of the stream from where the archive begins, and
// leaves the stream where the archive ended.
TEST(plant_archive, archives_read_one_after_the_other_from_one_stream)
{
    plant::plant_t first;
    build_small_plant(first);
    plant::plant_t second;
    test::generate_plant(second, 40, 11);
    std::wstringstream stream;
    plant::save_plant(stream, archive_kind_e::text_e, first);
    plant::save_plant(stream, archive_kind_e::text_e, second);
    for (const plant::plant_t* expected : {&first, &second}) {
        plant::plant_t read;
        plant::load_plant(stream, archive_kind_e::text_e, read);
        EXPECT_TRUE(test::same_plant(test::take_snapshot(*expected, test::file_round_trip()),
                                     test::take_snapshot(read, test::file_round_trip()), test::file_round_trip()));
    }
}

TEST(plant_archive, text_archives_in_utf16le_are_read_too)
{
    plant::plant_t plant;
    test::generate_plant(plant, 200, 3);
    std::wostringstream text;
    plant::save_plant(text, archive_kind_e::text_e, plant);
    test::temp_folder_t folder;
    test::write_bytes(folder.path("sixteen.txt"), to_utf16le(text.str()));
    auto in = plant::open_archive_input(folder.wpath("sixteen.txt"), archive_kind_e::text_e);
    ASSERT_TRUE(in);
    plant::plant_t read;
    plant::load_plant(*in, archive_kind_e::text_e, read);
    EXPECT_TRUE(test::same_plant(test::take_snapshot(plant, test::file_round_trip()),
                                 test::take_snapshot(read, test::file_round_trip()), test::file_round_trip()));
}

TEST(plant_archive, progress_reports_one_zero_per_vertex_then_one_one_per_edge)
{
    plant::plant_t plant;
    test::generate_plant(plant, 60, 5);
    const std::size_t vertices = plant.num_vertices();
    const std::size_t edges = plant.num_edges();
    std::vector<int> expected(vertices, 0);
    expected.insert(expected.end(), edges, 1);
    for (auto kind : {archive_kind_e::xml_e, archive_kind_e::text_e}) {
        std::wstringstream stream;
        {
            test::progress_recorder_t recorder;
            doc::run_with_progress(L"save", [&] { plant::save_plant(stream, kind, plant); }, [](int) { return 0LL; });
            EXPECT_EQ(recorder.steps, expected);
        }
        test::progress_recorder_t recorder;
        plant::plant_t read;
        doc::run_with_progress(L"load", [&] { plant::load_plant(stream, kind, read); }, [](int) { return 0LL; });
        EXPECT_EQ(recorder.steps, expected);
    }
}

TEST(plant_archive, structural_check_refuses_what_no_plant_may_hold)
{
    plant::plant_t good;
    build_small_plant(good);
    EXPECT_NO_THROW(plant::check_loaded_plant(good));

    plant::plant_t bad_category;
    bad_category.add_vertex(boost::make_shared<plant::pad_t>(static_cast<plant::category_t>(78), 1));
    try {
        plant::check_loaded_plant(bad_category);
        ADD_FAILURE() << "category 78 accepted";
    } catch (const plant::archive_content_error_t& e) {
        EXPECT_STREQ(e.what(), "Data corrupted.");
    }
    plant::plant_t last_category;
    last_category.add_vertex(boost::make_shared<plant::pad_t>(static_cast<plant::category_t>(77), 1));
    EXPECT_NO_THROW(plant::check_loaded_plant(last_category));
}

} // namespace
