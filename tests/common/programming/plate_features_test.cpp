// The feature list of IP devices read from "features.xml" over SFTP, against OpenSSH's sshd
// started on 127.0.0.1 by the test, and the per-document cache of the short records.
#include "programming/plate_features.hpp"

#include "common/core/doc_fixture.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "core/commands.hpp"
#include "core/nodes.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "programming/plant_password.hpp"
#include "shell/settings.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

namespace plant {

// Readable records in failure messages: the flags that are set and the limit.
void PrintTo(const plate_info_t::features_t& f, std::ostream* os)
{
    const std::pair<const char*, bool> flags[] = {
        {"basic", f.basic_},       {"aux", f.aux_},
        {"asteriskmd5secret", f.asteriskmd5secret_}, {"callcode", f.callcode_},
        {"l3siplut", f.l3siplut_}, {"sqlite3", f.sqlite3_},
        {"quibip", f.quibip_},     {"extcamera", f.extcamera_},
        {"wrkipac", f.wrkipac_},   {"videoconf", f.videoconf_},
        {"master", f.master_},     {"tones_io_rele", f.tones_io_rele_},
        {"multishortnumber", f.multishortnumber_}, {"sn", f.sn_},
        {"callmode", f.callmode_}, {"kestromasterstatic2", f.kestromasterstatic2_},
        {"appremotecmds", f.appremotecmds_}};
    *os << "{";
    for (const auto& [name, set] : flags)
        if (set)
            *os << name << " ";
    *os << "limit " << f.limit_ << "}";
}

void PrintTo(const plate_info_t::device_info_t& d, std::ostream* os)
{
    const std::pair<const char*, bool> flags[] = {
        {"read_failed", d.read_failed}, {"wrkipac", d.wrkipac},
        {"serverless", d.serverless},   {"tones_io_rele", d.tones_io_rele},
        {"videoconf", d.videoconf},     {"master", d.master},
        {"multishortnumber", d.multishortnumber}, {"sn", d.sn},
        {"alphanumericcodes", d.alphanumericcodes}, {"callmode", d.callmode},
        {"kestromasterstatic2", d.kestromasterstatic2}, {"appremotecmds", d.appremotecmds}};
    *os << "{";
    for (const auto& [name, set] : flags)
        if (set)
            *os << name << " ";
    *os << "bitmask " << d.bitmask << "}";
}

} // namespace plant

namespace {

using namespace std::chrono_literals;
using plant::plate_info_t;
using features_t = plate_info_t::features_t;
using device_info_t = plate_info_t::device_info_t;

TEST(plate_features_key, is_the_vertex_id_in_upper_case_hexadecimal)
{
    EXPECT_EQ(plate_info_t::cache_key(0x1a2b), L"FEATURES-1A2B");
    EXPECT_EQ(plate_info_t::cache_key(7), L"FEATURES-7");
    EXPECT_EQ(plate_info_t::cache_key(0xFFFFFFFFu), L"FEATURES-FFFFFFFF");
}

TEST(plate_features_defaults, set_every_flag_and_the_limit_or_mark_the_record_unread)
{
    const features_t f;
    for (bool flag : {f.basic_, f.aux_, f.asteriskmd5secret_, f.callcode_, f.l3siplut_, f.sqlite3_, f.quibip_,
                      f.extcamera_, f.wrkipac_, f.videoconf_, f.master_, f.tones_io_rele_, f.multishortnumber_, f.sn_,
                      f.callmode_, f.kestromasterstatic2_, f.appremotecmds_})
        EXPECT_TRUE(flag);
    EXPECT_EQ(f.limit_, 50u);

    const device_info_t d;
    EXPECT_TRUE(d.read_failed);
    EXPECT_TRUE(d.callmode);
    EXPECT_EQ(d.bitmask, 50u);
    for (bool flag : {d.wrkipac, d.serverless, d.tones_io_rele, d.videoconf, d.master, d.multishortnumber, d.sn,
                      d.alphanumericcodes, d.kestromasterstatic2, d.appremotecmds})
        EXPECT_FALSE(flag);
}

// ---- a plant with IP devices -----------------------------------------------------------

test::test_type_t* features_type(const std::wstring& key)
{
    static std::map<std::wstring, std::unique_ptr<test::test_type_t>> types;
    auto& type = types[key];
    if (!type)
        type = std::make_unique<test::test_type_t>(key, doc::kind_plim_e);
    return type.get();
}

plant::vertex_handle_t add_features_node(doc::document_t& document, const std::wstring& key, std::uint32_t id = 0)
{
    return document.plant_.add_vertex(boost::make_shared<plant::node_named_t>(key, features_type(key)), id);
}

// ---- against sshd ----------------------------------------------------------------------

class plate_features_test : public test::sshd_suite_t<shell_test::user_folders_fixture> {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        if (!server_)
            GTEST_SKIP() << why_not_;
        test::use_as_service_account(*server_);
        trust_server();
        remove_list();
        previous_hook_ = plate_info_t::set_address_hook([this](const doc::document_t&, plant::vertex_handle_t v) {
            ++address_calls_;
            if (address_error_)
                throw doc::custom_exception(*address_error_);
            return v == no_address_ ? std::string() : address_;
        });
    }

    void TearDown() override
    {
        if (server_) {
            plate_info_t::set_address_hook(std::move(previous_hook_));
            remove_list();
        }
        user_folders_fixture::TearDown();
    }

    void trust_server() { test::trust_host_key(*server_); }

    std::string list_path() const { return server_->home() + "/features.xml"; }
    void write_list(const std::string& text) { std::ofstream(list_path(), std::ios::binary) << text; }
    void remove_list() { std::filesystem::remove(list_path()); }

    std::unique_ptr<ssh2::session_t> connected()
    {
        auto session = ssh2::session_t::make_sftp();
        session->connect("127.0.0.1", server_->port(), server_->user(), server_->password(), 10s);
        return session;
    }

    plate_info_t::address_hook_t previous_hook_;
    std::atomic<int> address_calls_{0};
    std::string address_ = "127.0.0.1";
    plant::vertex_handle_t no_address_ = nullptr;
    std::optional<std::wstring> address_error_;
};

// What a list that cannot be read leaves: only `wrkipac_` of the flags, and the limit.
features_t features_unread()
{
    features_t f;
    f.basic_ = f.aux_ = f.asteriskmd5secret_ = f.callcode_ = f.l3siplut_ = f.sqlite3_ = f.quibip_ = f.extcamera_ =
        f.videoconf_ = f.master_ = f.tones_io_rele_ = f.multishortnumber_ = f.sn_ = f.callmode_ =
            f.kestromasterstatic2_ = f.appremotecmds_ = false;
    return f;
}

// A list that was read and named only the given features.
features_t features_read(std::initializer_list<bool features_t::*> present)
{
    features_t f = features_unread();
    f.basic_ = true;
    f.wrkipac_ = false;
    for (auto flag : present)
        f.*flag = true;
    return f;
}

device_info_t info_read(std::initializer_list<bool device_info_t::*> present)
{
    device_info_t d;
    d.read_failed = false;
    d.callmode = false;
    for (auto flag : present)
        d.*flag = true;
    return d;
}

// A list of `size` bytes that names "<aux/>".
std::string features_padded_list(std::size_t size)
{
    const std::string head = "<features><aux/><!--", tail = "--></features>";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

struct list_case_t {
    const char* name;
    std::optional<std::string> text; // none: no file
    features_t features;             // read_features without a document
    device_info_t info;              // get_features, `master` false
};

void PrintTo(const list_case_t& c, std::ostream* os)
{
    *os << c.name;
}

class plate_features_list : public plate_features_test, public ::testing::WithParamInterface<list_case_t> {};

TEST_P(plate_features_list, sets_exactly_the_flags_of_the_elements_it_names)
{
    const auto& c = GetParam();
    if (c.text)
        write_list(*c.text);

    features_t features;
    features.limit_ = 7;
    plate_info_t::read_features(features, connected().get(), nullptr);
    EXPECT_EQ(features, c.features);

    test::test_document_t document;
    auto panel = add_features_node(document, L"ip_panel");
    EXPECT_EQ(plate_info_t::get_features(document, panel), c.info);
    EXPECT_EQ(document.has_cache_data(plate_info_t::cache_key(document.plant_.get_vertex_id(panel))),
              !c.info.read_failed)
        << "a record read is cached, a failed read is not";
}

list_case_t features_tag_case(const char* name, const char* element, bool features_t::*flag,
                              bool device_info_t::*info_flag)
{
    const std::string text = std::string("<features>\n  ") + element + "\n</features>\n";
    return {name, text, flag ? features_read({flag}) : features_read({}),
            info_flag ? info_read({info_flag}) : info_read({})};
}

const std::string features_all_elements =
    "<?xml version=\"1.0\"?>\n<features><aux/><asteriskmd5secret/><callcode/><l3siplut/><sqlite3/><quibip/>"
    "<extcamera/><wrkipac/><videoconf/><tones-io-rele/><multishortnumber/><sn/><callmode/><kestromasterstatic2/>"
    "<appremotecmds/><serverless/><alphanumericcodes/></features>\n";

INSTANTIATE_TEST_SUITE_P(
    table, plate_features_list,
    ::testing::Values(
        features_tag_case("aux", "<aux/>", &features_t::aux_, nullptr),
        features_tag_case("asteriskmd5secret", "<asteriskmd5secret/>", &features_t::asteriskmd5secret_, nullptr),
        features_tag_case("callcode", "<callcode/>", &features_t::callcode_, nullptr),
        features_tag_case("l3siplut", "<l3siplut/>", &features_t::l3siplut_, nullptr),
        features_tag_case("sqlite3", "<sqlite3/>", &features_t::sqlite3_, nullptr),
        features_tag_case("quibip", "<quibip/>", &features_t::quibip_, nullptr),
        features_tag_case("extcamera", "<extcamera/>", &features_t::extcamera_, nullptr),
        features_tag_case("wrkipac", "<wrkipac/>", &features_t::wrkipac_, &device_info_t::wrkipac),
        features_tag_case("videoconf", "<videoconf/>", &features_t::videoconf_, &device_info_t::videoconf),
        features_tag_case("tones_io_rele", "<tones-io-rele/>", &features_t::tones_io_rele_,
                          &device_info_t::tones_io_rele),
        features_tag_case("multishortnumber", "<multishortnumber/>", &features_t::multishortnumber_,
                          &device_info_t::multishortnumber),
        features_tag_case("sn", "<sn/>", &features_t::sn_, &device_info_t::sn),
        features_tag_case("callmode", "<callmode/>", &features_t::callmode_, &device_info_t::callmode),
        features_tag_case("kestromasterstatic2", "<kestromasterstatic2/>", &features_t::kestromasterstatic2_,
                          &device_info_t::kestromasterstatic2),
        features_tag_case("appremotecmds", "<appremotecmds/>", &features_t::appremotecmds_,
                          &device_info_t::appremotecmds),
        features_tag_case("serverless", "<serverless/>", nullptr, &device_info_t::serverless),
        features_tag_case("alphanumericcodes", "<alphanumericcodes/>", nullptr, &device_info_t::alphanumericcodes),
        features_tag_case("underscore_is_not_the_tones_element", "<tones_io_rele/>", nullptr, nullptr),
        features_tag_case("a_name_inside_another_element_is_no_element", "<note>sn callmode</note>", nullptr,
                          nullptr),
        list_case_t{"every_element", features_all_elements,
                    [] {
                        features_t f;
                        f.master_ = false;
                        return f;
                    }(),
                    [] {
                        device_info_t d;
                        d = {false, true, true, 50, true, true, false, true, true, true, true, true, true};
                        return d;
                    }()},
        list_case_t{"empty_list", std::string(), features_read({}), info_read({})},
        list_case_t{"no_file", std::nullopt, features_unread(), device_info_t{}},
        list_case_t{"not_well_formed", std::string("<features><aux/><sn/>"), features_unread(), device_info_t{}},
        list_case_t{"at_the_64_kib_limit", features_padded_list(64 * 1024), features_read({&features_t::aux_}),
                    info_read({})},
        list_case_t{"one_byte_above_the_limit", features_padded_list(64 * 1024 + 1), features_unread(),
                    device_info_t{}},
        list_case_t{"far_above_the_limit", features_padded_list(4 * 1024 * 1024), features_unread(),
                    device_info_t{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(plate_features_test, without_a_session_gives_the_default_set_without_sqlite3)
{
    features_t expected;
    expected.sqlite3_ = false;
    test::test_document_t document; // no master in its plant
    for (const doc::document_t* d : {static_cast<const doc::document_t*>(nullptr),
                                     static_cast<const doc::document_t*>(&document)}) {
        features_t features = features_unread();
        plate_info_t::read_features(features, nullptr, d);
        EXPECT_EQ(features, expected);
    }
}

TEST_F(plate_features_test, master_comes_from_the_plant_read_or_not)
{
    struct master_case_t {
        const wchar_t* key; // null: no document
        bool master;
    };
    const master_case_t cases[] = {
        {nullptr, false}, {L"ip_panel", false}, {L"kestro_7_ip_master", true}, {L"voskel_ip_wifi_master", true}};
    for (bool list_present : {true, false}) {
        if (list_present)
            write_list("<features><sn/></features>");
        else
            remove_list();
        for (const auto& c : cases) {
            test::test_document_t document;
            if (c.key)
                add_features_node(document, c.key);
            features_t features;
            plate_info_t::read_features(features, connected().get(), c.key ? &document : nullptr);
            EXPECT_EQ(features.master_, c.master) << (c.key ? to_utf8(c.key) : "no document");
            EXPECT_EQ(features.sn_, list_present);
        }
    }
}

// A cancel of the run while the list is read or the device's session opens ends the read as
// cancelled: it is neither taken for a device without a list (its flags cleared, the run going
// on over a session the cancel has ended) nor cached.
TEST_F(plate_features_test, a_cancel_is_not_taken_for_a_device_without_a_list)
{
    write_list("<features><videoconf/></features>");
    auto session = connected();
    test::test_document_t document;
    auto panel = add_features_node(document, L"ip_panel");
    ssh2::cancel_scope_t cancel([] { return true; });
    features_t features;
    EXPECT_THROW(plate_info_t::read_features(features, session.get(), nullptr), ssh2::cancelled_error_t);
    EXPECT_THROW(plate_info_t::get_features(document, panel), ssh2::cancelled_error_t);
    EXPECT_FALSE(document.has_cache_data(plate_info_t::cache_key(document.plant_.get_vertex_id(panel))));
}

TEST_F(plate_features_test, a_cached_record_is_used_without_connecting_and_master_follows_the_plant)
{
    write_list("<features><videoconf/><callmode/></features>");
    test::test_document_t document;
    auto panel = add_features_node(document, L"ip_panel", 0x1A2B);

    device_info_t expected = info_read({&device_info_t::videoconf, &device_info_t::callmode});
    EXPECT_EQ(plate_info_t::get_features(document, panel), expected);
    EXPECT_EQ(address_calls_, 1);
    device_info_t cached;
    ASSERT_TRUE(document.find_cache_data(std::wstring(L"FEATURES-1A2B"), cached));
    EXPECT_EQ(cached, expected);

    // The device could no longer be read: the list is gone and the password refused.
    remove_list();
    cfg::set_device_secret(L"console-password", L"not-the-password");
    document.flush_changes(); // the entry survives changes of the plant

    auto master = add_features_node(document, L"kestro_7_ip_master");
    expected.master = true;
    EXPECT_EQ(plate_info_t::get_features(document, panel), expected);
    document.plant_.remove_vertex(master);
    expected.master = false;
    EXPECT_EQ(plate_info_t::get_features(document, panel), expected);
    EXPECT_EQ(address_calls_, 1) << "no second connection";

    // Another vertex is another entry.
    auto other = add_features_node(document, L"ip_panel");
    EXPECT_THROW(plate_info_t::get_features(document, other), ssh2::session_t::pass_fail_exception_t);
    EXPECT_EQ(address_calls_, 2);
}

TEST_F(plate_features_test, a_refused_password_is_thrown_and_nothing_is_cached)
{
    write_list("<features><sn/></features>");
    cfg::set_device_secret(L"console-password", L"not-the-password");
    test::test_document_t document;
    auto panel = add_features_node(document, L"ip_panel");
    EXPECT_THROW(plate_info_t::get_features(document, panel), ssh2::session_t::pass_fail_exception_t);
    EXPECT_FALSE(document.has_cache_data(plate_info_t::cache_key(document.plant_.get_vertex_id(panel))));

    cfg::set_device_secret(L"console-password", from_utf8(server_->password()));
    EXPECT_EQ(plate_info_t::get_features(document, panel), info_read({&device_info_t::sn}));
}

TEST_F(plate_features_test, a_failed_read_is_returned_uncached_and_tried_again)
{
    struct failure_case_t {
        const char* name;
        std::function<void(plant::vertex_handle_t)> prepare;
    };
    const failure_case_t cases[] = {
        {"no_list", [this](plant::vertex_handle_t) { remove_list(); }},
        {"no_address", [this](plant::vertex_handle_t v) { no_address_ = v; }},
        {"nothing_listens",
         [](plant::vertex_handle_t) {
             cfg::set_device_setting(L"console-port", std::to_wstring(test::free_loopback_port()));
         }},
        {"unknown_host_key",
         [](plant::vertex_handle_t) { std::filesystem::remove(ssh2::default_known_hosts_path()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_list("<features><serverless/></features>");
        test::test_document_t document;
        add_features_node(document, L"kestro_7_ip_master");
        auto panel = add_features_node(document, L"ip_panel");
        c.prepare(panel);

        device_info_t failed;
        failed.master = true;
        EXPECT_EQ(plate_info_t::get_features(document, panel), failed);
        EXPECT_FALSE(document.has_cache_data(plate_info_t::cache_key(document.plant_.get_vertex_id(panel))));

        // Back to a readable device: the next call reads it.
        write_list("<features><serverless/></features>");
        no_address_ = nullptr;
        cfg::set_device_setting(L"console-port", std::to_wstring(server_->port()));
        trust_server();
        device_info_t read = info_read({&device_info_t::serverless});
        read.master = true;
        EXPECT_EQ(plate_info_t::get_features(document, panel), read);
    }
}

TEST_F(plate_features_test, a_document_error_while_reading_is_thrown_again_with_its_text)
{
    test::test_document_t document;
    auto panel = add_features_node(document, L"ip_panel");
    address_error_ = L"No IP address for \u00c9tage 2 \U0001F600";
    try {
        plate_info_t::get_features(document, panel);
        ADD_FAILURE() << "no error";
    } catch (const doc::custom_exception& e) {
        EXPECT_EQ(e.wide_message(), *address_error_);
    }
    EXPECT_FALSE(document.has_cache_data(plate_info_t::cache_key(document.plant_.get_vertex_id(panel))));
}

} // namespace
