#include "core/root_node.hpp"

#include <gtest/gtest.h>

#include "archive_test_util.hpp"
#include "core/archive_errors.hpp"
#include "family_fixture.hpp"
#include "support/param_name.hpp"

namespace {

using plant::node_root_t;

// Installs a recognisable encryption for the duration of a test.
struct encryptor_scope_t {
    encryptor_scope_t()
    {
        previous = plant::root_key_encryptor();
        plant::root_key_encryptor() = [this](const std::wstring& clear) {
            ++calls;
            return L"ENC(" + clear + L")";
        };
    }
    ~encryptor_scope_t() { plant::root_key_encryptor() = previous; }

    std::function<std::wstring(const std::wstring&)> previous;
    int calls = 0;
};

struct flags_case_t {
    const wchar_t* title;
    bool server;
};

class root_defaults_test : public ::testing::TestWithParam<flags_case_t> {};

TEST_P(root_defaults_test, flags_follow_the_plant_type)
{
    const flags_case_t& c = GetParam();
    std::unique_ptr<node_root_t> root(plant::new_root_node(translate(c.title)));
    EXPECT_EQ(root->name_, translate(c.title));
    EXPECT_EQ(root->get_type_name(), L"devroot");
    EXPECT_EQ(root->enable_transfert_call_mode_, c.server);
    EXPECT_EQ(root->enable_parallel_calls_, c.server);
    EXPECT_EQ(root->enable_remote_commands_, c.server);
    EXPECT_FALSE(root->enable_app_remote_cmd_configurations_);
    // The rest is the same for every plant type.
    EXPECT_EQ(root->size_, 8);
    EXPECT_TRUE(root->prefixes_.empty());
    EXPECT_TRUE(root->call_strings_.empty());
    EXPECT_FALSE(root->alnum_codes_);
    EXPECT_FALSE(root->enable_privacy_mode_);
    EXPECT_FALSE(root->enable_encrypted_mifare_);
    EXPECT_TRUE(root->keya_.empty());
    EXPECT_EQ(root->sector_, 0);
}

INSTANTIATE_TEST_SUITE_P(plant_types, root_defaults_test,
                         ::testing::Values(flags_case_t{L"Zefra Multi server", true},
                                           flags_case_t{L"Plate IP serverless", true},
                                           flags_case_t{L"Zefra/LAN plant", false},
                                           flags_case_t{L"GSM block Plant", false},
                                           flags_case_t{L"Plant Tarn", false},
                                           flags_case_t{L"Zefra Multi server ", false}),
                         [](const auto& info) { return test::name_part(info.param.title); });

TEST(root_node, new_root_takes_the_registered_device_type)
{
    std::unique_ptr<node_root_t> root(plant::new_root_node(L"x"));
    ASSERT_NE(root->get_device_type_info(), nullptr);
    EXPECT_EQ(root->get_device_type_info(), test::family_type(L"devroot"));
}

TEST(root_node, key_text_is_encrypted_up_to_the_first_tab)
{
    encryptor_scope_t scope;
    node_root_t root(L"r", nullptr, L"0123456789AB\tcomment\tmore");
    EXPECT_EQ(root.keya_, L"ENC(0123456789AB)");

    node_root_t plain(L"r", nullptr, L"A1B2C3D4E5F6");
    EXPECT_EQ(plain.keya_, L"ENC(A1B2C3D4E5F6)");

    node_root_t none(L"r", nullptr, L"");
    EXPECT_TRUE(none.keya_.empty());
    EXPECT_EQ(scope.calls, 2);
}

TEST(root_node, a_key_is_never_kept_in_clear_text)
{
    auto previous = plant::root_key_encryptor();
    plant::root_key_encryptor() = nullptr;
    EXPECT_THROW(node_root_t(L"r", nullptr, L"0123456789AB"), std::logic_error);
    plant::root_key_encryptor() = previous;
}

TEST(root_node, copy_keeps_every_field)
{
    node_root_t root(translate(L"Zefra Multi server"), test::family_type(L"devroot"), L"");
    root.size_ = 3;
    root.prefixes_ = {{L"1", L"10"}};
    root.call_strings_ = {{L"A", L"B"}};
    root.keya_ = L"0011";
    root.sector_ = 5;
    std::unique_ptr<plant::vertex_data_t> copy(root.clone());
    auto* typed = dynamic_cast<node_root_t*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->name_, root.name_);
    EXPECT_EQ(typed->size_, 3);
    EXPECT_EQ(typed->prefixes_, root.prefixes_);
    EXPECT_EQ(typed->call_strings_, root.call_strings_);
    EXPECT_EQ(typed->keya_, L"0011");
    EXPECT_EQ(typed->sector_, 5);
    EXPECT_TRUE(typed->enable_parallel_calls_);
}

node_root_t filled_root()
{
    node_root_t root(L"Pl\u00e4nt \U0001F600", test::family_type(L"devroot"), L"");
    root.mask_.set(plant::user_group_e);
    root.size_ = 4;
    root.prefixes_ = {{L"0039", L"9"}, {L"\U00010348", L"\u00e9"}};
    root.alnum_codes_ = true;
    root.call_strings_ = {{L"ABC", L"123"}};
    root.enable_privacy_mode_ = true;
    root.enable_transfert_call_mode_ = true;
    root.enable_parallel_calls_ = false;
    root.enable_app_remote_cmd_configurations_ = true;
    root.enable_remote_commands_ = true;
    root.enable_encrypted_mifare_ = true;
    root.keya_ = L"9F8E7D6C5B4A39281706F5E4D3C2B1A0";
    root.sector_ = 15;
    return root;
}

void expect_same_root(const node_root_t& a, const node_root_t& b)
{
    EXPECT_EQ(a.name_, b.name_);
    EXPECT_EQ(a.type_name_, b.type_name_);
    EXPECT_TRUE(a.mask_ == b.mask_);
    EXPECT_EQ(a.size_, b.size_);
    EXPECT_EQ(a.prefixes_, b.prefixes_);
    EXPECT_EQ(a.alnum_codes_, b.alnum_codes_);
    EXPECT_EQ(a.call_strings_, b.call_strings_);
    EXPECT_EQ(a.enable_privacy_mode_, b.enable_privacy_mode_);
    EXPECT_EQ(a.enable_transfert_call_mode_, b.enable_transfert_call_mode_);
    EXPECT_EQ(a.enable_parallel_calls_, b.enable_parallel_calls_);
    EXPECT_EQ(a.enable_app_remote_cmd_configurations_, b.enable_app_remote_cmd_configurations_);
    EXPECT_EQ(a.enable_remote_commands_, b.enable_remote_commands_);
    EXPECT_EQ(a.enable_encrypted_mifare_, b.enable_encrypted_mifare_);
    EXPECT_EQ(a.keya_, b.keya_);
    EXPECT_EQ(a.sector_, b.sector_);
}

TEST(root_node_record, round_trip_in_both_archives)
{
    const node_root_t root = filled_root();
    {
        node_root_t loaded;
        test::load_xml(test::save_xml(root, "root"), loaded, "root");
        expect_same_root(loaded, root);
    }
    {
        node_root_t loaded;
        test::load_text(test::save_text(root), loaded);
        expect_same_root(loaded, root);
    }
}

TEST(root_node_record, version_7_writes_the_twelve_keys_in_order)
{
    const std::wstring xml = test::compact(test::save_xml(filled_root(), "root"));
    const std::size_t root_at = xml.find(L"<root ");
    const std::wstring head = xml.substr(root_at, xml.find(L'>', root_at) - root_at);
    EXPECT_NE(head.find(L"version=\"7\""), std::wstring::npos) << to_utf8(head);
    const wchar_t* keys[] = {L"<node_named_t",
                             L"<size_>",
                             L"<prefixes_",
                             L"<alnum_codes_>",
                             L"<call_strings_",
                             L"<enable_privacy_mode_>",
                             L"<enable_transfert_call_mode_>",
                             L"<enable_parallel_calls_>",
                             L"<enable_app_remote_cmd_configurations_>",
                             L"<enable_remote_commands_>",
                             L"<enable_encrypted_mifare_>",
                             L"<keya_>",
                             L"<sector_>"};
    std::size_t at = 0;
    for (const wchar_t* key : keys) {
        const std::size_t pos = xml.find(key, at);
        ASSERT_NE(pos, std::wstring::npos) << "missing or out of order: " << to_utf8(key);
        at = pos;
    }
}

// The same record stored at an older class version: the items after "size_" cut away.
std::wstring as_version_0(const node_root_t& root)
{
    std::wstring xml = test::save_xml(root, "root");
    EXPECT_TRUE(test::replace_once(xml, L"version=\"7\"", L"version=\"0\""));
    const std::size_t from = xml.find(L"<prefixes_");
    const std::size_t to = xml.find(L"</root>");
    EXPECT_NE(from, std::wstring::npos);
    xml.erase(from, to - from);
    return xml;
}

TEST(root_node_record, version_0_reads_only_the_size)
{
    node_root_t loaded;
    test::load_xml(as_version_0(filled_root()), loaded, "root");
    EXPECT_EQ(loaded.size_, 4);
    EXPECT_EQ(loaded.name_, filled_root().name_);
    EXPECT_TRUE(loaded.prefixes_.empty());
    EXPECT_FALSE(loaded.alnum_codes_);
    EXPECT_FALSE(loaded.enable_transfert_call_mode_);
    EXPECT_FALSE(loaded.enable_remote_commands_);
    EXPECT_TRUE(loaded.keya_.empty());
}

TEST(root_node_record, a_newer_version_is_refused)
{
    std::wstring xml = test::save_xml(filled_root(), "root");
    ASSERT_TRUE(test::replace_once(xml, L"version=\"7\"", L"version=\"8\""));
    node_root_t loaded;
    EXPECT_THROW(test::load_xml(xml, loaded, "root"), plant::archive_version_error_t);
}

TEST(root_node, alnum_codes_are_read_from_a_root_of_the_right_class)
{
    {
        plant::plant_t plant;
        auto root = boost::make_shared<node_root_t>(L"r", nullptr, L"");
        root->alnum_codes_ = true;
        test::family_builder_t b(plant);
        b.pad(plant.add_vertex(root), plant::plimplant_e, 1);
        EXPECT_TRUE(plant::is_alnum_codes_enabled(plant));
        root->alnum_codes_ = false;
        EXPECT_FALSE(plant::is_alnum_codes_enabled(plant));
    }
    {
        plant::plant_t plant;
        test::family_builder_t b(plant);
        b.pad(b.named(L"devroot"), plant::plimplant_e, 1);  // a root of another class
        EXPECT_FALSE(plant::is_alnum_codes_enabled(plant));
    }
    plant::plant_t empty;
    EXPECT_FALSE(plant::is_alnum_codes_enabled(empty));
}

} // namespace
