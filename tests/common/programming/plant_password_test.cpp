// The plant password: its device form, where it is kept, the prompts, the set-password
// mode and the exchanges that write it, with the trace masking it.
#include "base/msg_box.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/document_gsm.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "link/protocol_tracer.hpp"
#include "link/trace_decode.hpp"
#include "link/trace_log.hpp"
#include "programming/fake_helper.hpp"
#include "programming/plant_password.hpp"
#include "programming/pool_sender.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/tarn_transfer.hpp"
#include "shell/encryption.hpp"
#include "shell/options.hpp"
#include "support/plant_password_stand_ins.hpp"
#include "support/restore.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>

namespace {

using test::bytes_t;

std::string ff(std::size_t n)
{
    return std::string(n, '\xFF');
}

// ---- device form -----------------------------------------------------------------------

struct form_case_t {
    const char* name;
    std::wstring password;
    bool raw;
    std::string bytes;
};

class password_form : public ::testing::TestWithParam<form_case_t> {};

TEST_P(password_form, is_the_first_twelve_bytes_padded_with_ff)
{
    EXPECT_EQ(net::details::password_to_bytes(GetParam().password, GetParam().raw), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    table, password_form,
    ::testing::Values(form_case_t{"short", L"abcde", false, "abcde" + ff(7)},
                      form_case_t{"long", L"abcdefghijklmno", false, "abcdefghijkl"},
                      form_case_t{"exact", L"abcdefghijkl", false, "abcdefghijkl"},
                      form_case_t{"empty", L"", false, ff(12)},
                      form_case_t{"two_byte_character_at_the_cut", L"abcdefghijk\u00e9", false, "abcdefghijk\xC3"},
                      form_case_t{"two_byte_character_fits", L"abcdefghij\u00e9", false, "abcdefghij\xC3\xA9"},
                      form_case_t{"character_outside_the_basic_plane", L"abcdefghi\U0001F600", false,
                                  "abcdefghi\xF0\x9F\x98"},
                      form_case_t{"short_with_characters_outside_the_basic_plane", L"\U0001F600\u00e9", false,
                                  "\xF0\x9F\x98\x80\xC3\xA9" + ff(6)},
                      form_case_t{"raw_short", L"abcde", true, "abcde"},
                      form_case_t{"raw_long", L"abcdefghijklmno", true, "abcdefghijklmno"},
                      form_case_t{"raw_multibyte", L"\u00e9\U0001F600", true, "\xC3\xA9\xF0\x9F\x98\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- keys, defaults and the cache ------------------------------------------------------

struct test_type_t : doc::device_type_info_t {
    test_type_t(std::wstring key, doc::system_kind_e kind) : key_(std::move(key)), kind_(kind) {}
    std::wstring get_type_key() const override { return key_; }
    doc::system_kind_t get_system_kind() const override { return doc::system_kind_t(kind_); }
    std::wstring key_;
    doc::system_kind_e kind_;
};

test_type_t* type_of(const std::wstring& key)
{
    static std::map<std::wstring, std::unique_ptr<test_type_t>> types;
    auto& type = types[key];
    if (!type)
        type = std::make_unique<test_type_t>(key, key.find(L"tarn") != std::wstring::npos ? doc::kind_tarn_e
                                                                                            : doc::kind_plim_e);
    return type.get();
}

struct plant_fixture_t {
    plant_fixture_t() : document(doc::document_gsm_t::create(false)) {}

    plant::vertex_handle_t add(const std::wstring& name, const std::wstring& key, const std::wstring& identifier = L"")
    {
        return document->plant_.add_vertex(boost::make_shared<plant::node_physical_t>(name, type_of(key), identifier));
    }

    std::unique_ptr<doc::document_t> document;
};

struct key_case_t {
    const char* name;
    const wchar_t* node_name; // null: no node
    const wchar_t* type_key;
    const wchar_t* key;
    bool service_default;
};

class password_key : public ::testing::TestWithParam<key_case_t> {};

TEST_P(password_key, names_the_node_and_its_default)
{
    plant_fixture_t fx;
    const auto& c = GetParam();
    auto vertex = c.node_name ? fx.add(c.node_name, c.type_key) : nullptr;
    std::wstring default_password;
    EXPECT_EQ(net::details::plant_password_key(fx.document->plant_, vertex, default_password), c.key);
    EXPECT_EQ(default_password, c.service_default ? net::details::get_service_password() : std::wstring());
    if (c.service_default) {
        EXPECT_FALSE(default_password.empty());
        // Nothing cached: the default is the password.
        EXPECT_EQ(net::get_plant_password(*fx.document, vertex, true), to_utf8(default_password));
    }
}

INSTANTIATE_TEST_SUITE_P(table, password_key,
                         ::testing::Values(key_case_t{"plant", nullptr, L"", L"plant-info", false},
                                           key_case_t{"block", L"Block 1", L"block_plim", L"Block 1", false},
                                           key_case_t{"unnamed", L"", L"block_tarn", L"", false},
                                           key_case_t{"call_server", L"Server", L"server_sip", L"Server", true},
                                           key_case_t{"brakka_loc", L"B1", L"brakka-loc", L"B1", true},
                                           key_case_t{"brakka_sip", L"B2", L"brakka-sip", L"B2", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(plant_password, the_cached_password_wins_over_the_default)
{
    plant_fixture_t fx;
    auto server = fx.add(L"Server", L"server_sip");
    fx.document->store_cache_data(std::wstring(L"Server"), vfs::encrypt_text(L"s\u00e9cret"), false);
    EXPECT_EQ(net::get_plant_password(*fx.document, server, false), "s\xC3\xA9" "cret" + ff(5));
    EXPECT_EQ(net::get_plant_password(*fx.document, nullptr, false), ff(12)) << "the plant's own password is not set";
}

// ---- prompts ---------------------------------------------------------------------------

struct prompt_script_t {
    std::deque<std::optional<std::wstring>> entries; // clear texts; none: cancel
    std::vector<std::wstring> prompts;
    std::vector<std::wstring> boxes;

    net::details::password_prompt_t prompt()
    {
        return [this](std::wstring& out, const std::wstring& text, bool) {
            prompts.push_back(text);
            if (entries.empty() || !entries.front()) {
                if (!entries.empty())
                    entries.pop_front();
                return false;
            }
            out = vfs::encrypt_text(*entries.front());
            entries.pop_front();
            return true;
        };
    }
};

struct password_prompt : ::testing::Test {
    password_prompt()
        : prompt_hook(net::details::set_password_prompt(script.prompt())),
          box_hook(gui::set_message_box_hook([this](int, const std::wstring& text, const std::wstring&) {
              script.boxes.push_back(text);
              return static_cast<int>(mb_result_ok_e);
          }))
    {
    }
    ~password_prompt() override
    {
        net::details::set_password_prompt(std::move(prompt_hook));
        gui::set_message_box_hook(std::move(box_hook));
    }
    prompt_script_t script;
    net::details::password_prompt_t prompt_hook;
    gui::message_box_hook_t box_hook;
    plant_fixture_t fx;
};

TEST_F(password_prompt, keeps_the_entry_encrypted_under_the_key)
{
    auto block = fx.add(L"Block 1", L"block_tarn");
    script.entries = {L"secret", L"other"};
    ASSERT_TRUE(net::details::ask_plant_password(*fx.document, block, false));
    ASSERT_TRUE(net::details::ask_plant_password(*fx.document, nullptr, false));
    EXPECT_EQ(script.prompts, (std::vector<std::wstring>{L"Enter password for: Block 1", L"Enter plant password:"}));
    std::wstring stored;
    ASSERT_TRUE(fx.document->find_cache_data(std::wstring(L"Block 1"), stored));
    EXPECT_NE(stored, L"secret");
    EXPECT_EQ(vfs::decrypt_text(stored), L"secret");
    EXPECT_EQ(net::get_plant_password(*fx.document, nullptr, true), "other");
}

TEST_F(password_prompt, refuses_a_password_longer_than_the_devices_take)
{
    script.entries = {L"abcdefghijk\u00e9", L"abcdefghij\u00e9"}; // 13 bytes, then 12
    ASSERT_TRUE(net::details::ask_plant_password(*fx.document, nullptr, false));
    EXPECT_EQ(script.prompts.size(), 2u);
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(net::get_plant_password(*fx.document, nullptr, true), "abcdefghij\xC3\xA9");
}

TEST_F(password_prompt, a_cancelled_prompt_keeps_nothing)
{
    script.entries = {std::nullopt};
    EXPECT_FALSE(net::details::ask_plant_password(*fx.document, nullptr, false));
    EXPECT_FALSE(fx.document->has_cache_data(L"plant-info"));
}

// ---- the set-password mode -------------------------------------------------------------

// A Tarn device that answers the opening and acknowledges each chunk as told.
class tarn_device_t : public test::fake_helper_t {
public:
    explicit tarn_device_t(doc::document_t* document) : fake_helper_t(document) {}
    void send(const net::packet_t& packet) override
    {
        fake_helper_t::send(packet);
        if (packet.size() == 5 && packet.data()[0] == 0xFE)
            push_reply({0xFF, 0x00, 0x01, 0x05, 0x00});
        if (packet.size() == 5 && packet.data()[0] == 0xFF && packet.data()[4] == 24)
            push_reply(ack);
    }
    bytes_t ack{0xFF, 0x00, 0x01, 0x7F, 0x19};
};

// The password bytes that reached the device: the value bytes of the Tarn words of the
// code, or the payload of the Plim programming value with the id.
std::string sent_password(const std::vector<bytes_t>& sent, std::uint8_t tarn_code, std::uint16_t plim_id)
{
    std::string out;
    for (const auto& s : sent)
        if (s.size() == 5 && s[0] == 0xFF && s[3] == 0x7F && s[4] == tarn_code)
            out += {static_cast<char>(s[1]), static_cast<char>(s[2])};
        else if (s.size() >= 3 && (s[0] | (s[1] << 8)) == plim_id)
            out.append(s.begin() + 3, s.end());
    return out;
}

struct device_case_t {
    const char* name;
    const wchar_t* type_key;
    bytes_t answer; // Tarn: the acknowledgement; Plim: the reply to the pool packet
    const char* error; // null: the device took it
};

struct set_pass_fixture : ::testing::Test {
    set_pass_fixture() : sender(net::install_prog_pool_sender()), debug(opt::debug_tarn.value, false) {}
    ~set_pass_fixture() override { net::set_prog_pool_sender(sender); }
    // A device of the case's family answering with the case's answer.
    std::unique_ptr<tarn_device_t> device_for(const device_case_t& c);

    net::prog_pool_sender_t* sender;
    test::restore_t<bool> debug;
    plant_fixture_t fx;
};

TEST_F(set_pass_fixture, the_mode_is_named_and_checks_no_password_node)
{
    const net::details::programming_set_pass_t mode(vfs::encrypt_text(L"new"));
    EXPECT_EQ(mode.get_name(), L"Setting password");
    EXPECT_TRUE(mode.wants_plate_detection());
    EXPECT_EQ(*mode.get_options(), (net::details::programming_options_t{0, 1, 1, 0, 0}));
    auto block = fx.add(L"Block", L"block_tarn", L"1A2B3C");
    EXPECT_EQ(mode.get_password_node(*fx.document, block), nullptr);
    EXPECT_FALSE(mode.can_program(*fx.document, block, block));
}

bool is_tarn(const device_case_t& c)
{
    return std::wstring(c.type_key) == L"block_tarn";
}

std::unique_ptr<tarn_device_t> set_pass_fixture::device_for(const device_case_t& c)
{
    auto device = std::make_unique<tarn_device_t>(fx.document.get());
    device->ack = c.answer;
    if (!is_tarn(c))
        device->otherwise = c.answer;
    return device;
}

class set_pass_device : public set_pass_fixture, public ::testing::WithParamInterface<device_case_t> {};

TEST_P(set_pass_device, writes_the_password_and_reports_a_refusal)
{
    const auto& c = GetParam();
    auto block = fx.add(L"Block", c.type_key, L"1A2B3C");
    const net::details::programming_set_pass_t mode(vfs::encrypt_text(L"pass\u00e9"));
    auto device = device_for(c);
    try {
        EXPECT_FALSE(mode.program(*device, nullptr, block)) << "the mode never counts a device as programmed";
        EXPECT_EQ(c.error, nullptr);
    } catch (const std::exception& e) {
        ASSERT_NE(c.error, nullptr) << e.what();
        EXPECT_STREQ(e.what(), c.error);
    }
    ASSERT_FALSE(device->sent.empty());
    if (is_tarn(c)) {
        EXPECT_EQ(test::hex_of(device->sent[1]), "fe 00 1a 2b 3c") << "the device is opened by its identifier";
    }
    // Tarn words end after the first padding.
    EXPECT_EQ(sent_password(device->sent, 42, 30), "pass\xC3\xA9" + ff(is_tarn(c) ? 2 : 6));
}

INSTANTIATE_TEST_SUITE_P(
    table, set_pass_device,
    ::testing::Values(device_case_t{"tarn_taken", L"block_tarn", {0xFF, 0x00, 0x01, 0x7F, 0x19}, nullptr},
                      device_case_t{"tarn_refused", L"block_tarn", {0xFF, 0x01, 0x01, 0x7F, 0x19}, "Password mismatch"},
                      device_case_t{"tarn_malformed", L"block_tarn", {0xFF, 0x00, 0x01, 0x7F, 0x18}, "Value mismatch"},
                      device_case_t{"plim_taken", L"block_plim", {}, nullptr},
                      device_case_t{"plim_refused", L"block_plim", {0x01, 0x00, 0x02, 0x1E, 0x00}, "Password mismatch"},
                      device_case_t{"plim_other_refusal", L"block_plim", {0x01, 0x00, 0x02, 0x1F, 0x00}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

class verify_device : public set_pass_fixture, public ::testing::WithParamInterface<device_case_t> {};

TEST_P(verify_device, checks_the_kept_password_of_the_node)
{
    const auto& c = GetParam();
    auto block = fx.add(L"Block", c.type_key, L"1A2B3C");
    fx.document->store_cache_data(std::wstring(L"Block"), vfs::encrypt_text(L"old"), false);
    auto device = device_for(c);
    try {
        EXPECT_EQ(net::details::verify_plant_password(*device, *fx.document, block), c.error == nullptr);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Value mismatch");
        EXPECT_STREQ(c.name, "tarn_malformed");
    }
    EXPECT_EQ(sent_password(device->sent, 43, 31), "old" + ff(is_tarn(c) ? 1 : 9));
    EXPECT_EQ(sent_password(device->sent, 42, 30), "") << "a check never sets the password";
}

INSTANTIATE_TEST_SUITE_P(
    table, verify_device,
    ::testing::Values(device_case_t{"tarn_taken", L"block_tarn", {0xFF, 0x00, 0x01, 0x7F, 0x19}, nullptr},
                      device_case_t{"tarn_refused", L"block_tarn", {0xFF, 0x01, 0x01, 0x7F, 0x19}, "refused"},
                      device_case_t{"tarn_malformed", L"block_tarn", {0xFF, 0x00, 0x01, 0x7F, 0x18}, "refused"},
                      device_case_t{"plim_taken", L"block_plim", {}, nullptr},
                      device_case_t{"plim_refused", L"block_plim", {0x01, 0x00, 0x02, 0x1F, 0x00}, "refused"},
                      device_case_t{"plim_other_refusal", L"block_plim", {0x01, 0x00, 0x02, 0x1E, 0x00}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the trace -------------------------------------------------------------------------

struct trace_host_t {
    const plant::plant_t& get_plant() const { return document.plant_; }
    doc::document_t& get_document() const { return document; }
    void log_line(const std::wstring&) {}
    void set_status(const std::wstring&) {}
    doc::document_t& document;
};

// The bus end of a traced link: answers the opening and acknowledges every chunk.
class bus_end_t : public net::channel_t {
public:
    void deliver(const net::packet_t& packet) override
    {
        const auto top = tracer.lock();
        if (!top || packet.size() != 5)
            return;
        static const std::uint8_t opened[] = {0xFF, 0x00, 0x01, 0x05, 0x00};
        static const std::uint8_t ack[] = {0xFF, 0x00, 0x01, 0x7F, 0x19};
        if (packet.data()[0] == 0xFE)
            top->receive(net::packet_t(opened, sizeof opened));
        else if (packet.data()[4] == 24)
            top->receive(net::packet_t(ack, sizeof ack));
    }
    std::weak_ptr<net::protocol_t> tracer;
};

// A helper whose link is traced and ends at the bus end above.
struct traced_bus_t {
    explicit traced_bus_t(doc::document_t& document) : host{document}
    {
        auto* end = new bus_end_t;
        end->tracer = tracer;
        tracer->set_lower(end);
    }
    std::shared_ptr<net::protocol_t> tracer = net::make_tracer("tarn test");
    test::virtual_clock_t clock;
    trace_host_t host;
    net::programming_helper_imp_t<trace_host_t> helper{host, tracer, clock};
};

TEST_F(set_pass_fixture, the_trace_of_a_tarn_password_shows_no_password_byte)
{
    const auto finder = net::install_programming_secret_finder();
    traced_bus_t bus(*fx.document);
    auto& helper = bus.helper;

    const auto after = net::trace_log().last_sequence();
    net::details::set_tarn_password(helper, *fx.document, L"1A2B3C", vfs::encrypt_text(L"zq!Wy7"));

    std::vector<std::wstring> words;
    for (const auto& r : net::trace_log().records_after(after))
        if (r.bytes.size() == 5 && r.bytes[4] == 42)
            words.push_back(net::trace_hex(r));
    EXPECT_EQ(words, (std::vector<std::wstring>{L"FF ** ** 7F 2A", L"FF ** ** 7F 2A", L"FF ** ** 7F 2A",
                                                L"FF ** ** 7F 2A"}));
    // The masked copy holds zeros, never the password.
    for (const auto& r : net::trace_log().records_after(after))
        for (std::size_t i = 0; i + 1 < r.bytes.size(); ++i)
            EXPECT_FALSE(r.bytes[i] == 'z' && r.bytes[i + 1] == 'q');
}

// An identifier that is no hexadecimal number would select another device on the bus: the
// device's run stops before anything is sent.
TEST_F(set_pass_fixture, a_tarn_identifier_that_is_no_number_sends_nothing)
{
    traced_bus_t bus(*fx.document);
    auto& helper = bus.helper;

    const auto after = net::trace_log().last_sequence();
    try {
        net::details::set_tarn_password(helper, *fx.document, L"1A2B3Z", vfs::encrypt_text(L"zq!Wy7"));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Identifier \"1A2B3Z\" is not a hexadecimal number");
    }
    EXPECT_TRUE(net::trace_log().records_after(after).empty());
}

TEST(trace_secrets, mark_the_password_in_every_form_it_travels)
{
    struct row_t {
        bytes_t bytes;
        std::wstring hex;
    };
    const std::vector<row_t> rows = {
        {{0xFF, 0x41, 0x42, 0x7F, 42}, L"FF ** ** 7F 2A"},                 // direct bus link
        {{0x02, 0xFF, 0x41, 0x42, 0x7F, 42}, L"02 FF ** ** 7F 2A"},        // relayed on selector 2
        {{0x02, 0xFF, 0x41, 0x42, 0x7F, 43}, L"02 FF ** ** 7F 2B"},        // the password checked
        {{0x02, 0xFF, 0x41, 0x42, 0x7F, 41}, L"02 FF ** ** 7F 29"},        // a Tarn block's password
        {{0x02, 0xFF, 0x41, 0x42, 0x7F, 44}, L"02 FF 41 42 7F 2C"},        // another word
        {{0x01, 0x1F, 0x00, 0x02, 0x41, 0x42}, L"01 1F 00 02 ** **"},      // programming value 31
        {{0x02, 0xFF, 0x41, 0x42, 0x05, 42}, L"02 FF 41 42 05 2A"},        // another part of the device
        {{0x01, 0x1E, 0x00, 0x02, 0x41, 0x42}, L"01 1E 00 02 ** **"},      // programming value 30
        {{0x01, 0x00, 0x00, 0x1E, 0x00, 0x02, 0x41, 0x42}, L"01 00 00 1E 00 02 ** **"}, // after a bus address
        {{0x01, 0x44, 0x33, 0x22, 0x00, 0x0D, 0x0C, 0x0B, 0x0A, 0x1F, 0x00, 0x02, 0x41, 0x42},
         L"01 44 33 22 00 0D 0C 0B 0A 1F 00 02 ** **"}, // the check's MAC and layer-3 addresses in front
    };
    for (const auto& row : rows) {
        net::trace_record_t r;
        r.direction = net::trace_direction_t::sent;
        r.bytes = row.bytes;
        r.selector = row.bytes[0];
        net::mark_programming_secrets(r);
        net::mask_trace_secrets(r);
        EXPECT_EQ(net::trace_hex(r), row.hex);
    }
}

} // namespace
