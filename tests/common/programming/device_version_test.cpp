// The Tarn firmware version against the device emulator: the request of each module, the
// reply formats, a module connected directly, and what the dialog shows when the device
// stays silent or is not the one expected.
#include "common/core/plant_fixture.hpp"
#include "common/programming/calls_fixture.hpp"
#include "core/categories.hpp"
#include "core/nodes.hpp"
#include "link/error_detail.hpp"
#include "programming/device_version.hpp"
#include "link/pty_names.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace {

using calls_test::bytes_t;
using calls_test::tarn_frame;
using gui::headless::window_t;

constexpr std::uint32_t version_bus_device = 0x12345678;

// One version request: the emulated device at the end of the link and the plant's nodes.
struct version_rig_t {
    explicit version_rig_t(std::uint32_t device_identifier) : fx(device_identifier) {}

    // A device type of that key (a Tarn-bus type unless told).
    doc::device_type_info_t* type(const std::wstring& key, std::uint32_t kind_word = 4u)
    {
        return &types.emplace_back(key, kind_word);
    }
    plant::vertex_handle_t device(const std::wstring& key, const std::wstring& identifier)
    {
        return fx.document.plant_.add_vertex(boost::make_shared<plant::node_physical_t>(L"Unit " + key, type(key),
                                                                                       identifier));
    }
    // Runs the dialog for a physical node; `play` acts as the user.
    int run(plant::vertex_handle_t vertex, std::function<void(window_t&)> play)
    {
        fx.env.on_modal(std::move(play));
        net::dialog_request_tarn_version_t dialog(fx.document, nullptr, vertex,
                                                  fx.document.plant_.data(vertex).get_identifier(), vertex);
        return dialog.show_modal();
    }
    static std::wstring status(window_t& w) { return w.label_at(1).text(); }
    static std::wstring button(window_t& w) { return w.button_at(0).text(); }

    std::deque<test::test_type_t> types;
    calls_test::link_fixture_t fx;
};

// The Tarn version reply with the word W.
bytes_t version_reply(std::uint16_t w, std::uint8_t code = 0x51)
{
    return tarn_frame({0x00, std::uint8_t(w >> 8), std::uint8_t(w), 0x7F, code});
}

TEST(tarn_version, each_module_asks_with_its_code_and_identifier)
{
    struct row_t {
        std::wstring key;
        std::wstring identifier;
        bytes_t request;
    };
    const row_t rows[] = {
        // 4 << 12 plus 0x1000 mod 4095.
        {L"plate-mod-kb", L"1000", {0xFF, 0x40, 0x01, 0x7F, 0x50}},
        // 0x1FFF mod 8191 is 0.
        {L"plate-pavroa", L"1FFF", {0xFF, 0x00, 0x00, 0x7F, 0x50}},
        {L"plate-mod-ch", L"0005", {0xFF, 0x20, 0x05, 0x7F, 0x50}},
        {L"plate-mod-rfid", L"10", {0xFF, 0x50, 0x10, 0x7F, 0x50}},
        {L"plate-mod-dy", L"2000", {0xFF, 0x60, 0x02, 0x7F, 0x50}},
        // 0xFFF mod 4095 is 0.
        {L"plate-mod-bf", L"0FFF", {0xFF, 0x90, 0x00, 0x7F, 0x50}},
        // A key that is no module's: code 0.
        {L"camerasel01", L"2005", {0xFF, 0x00, 0x06, 0x7F, 0x50}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        version_rig_t rig(version_bus_device);
        rig.fx.set_answer([](const bytes_t&) { return std::vector<bytes_t>{version_reply(0x2345)}; });
        const auto vertex = rig.device(row.key, row.identifier);
        const int result = rig.run(vertex, [&](window_t& w) {
            EXPECT_EQ(w.label_at(0).text(), L"Requesting version Unit " + row.key);
            ASSERT_TRUE(rig.fx.wait([&] { return version_rig_t::button(w) == L"Close"; }));
            EXPECT_EQ(version_rig_t::status(w), L"Firmware version: 0.35.69");
            EXPECT_FALSE(calls_test::link_fixture_t::has_timer(w));
            ASSERT_TRUE(w.button(L"Close").click());
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(rig.fx.frames(), std::vector<bytes_t>{tarn_frame(row.request)});
    }
}

TEST(tarn_version, replies_read_by_the_format_of_the_device)
{
    struct row_t {
        std::wstring key;
        bytes_t reply;
        std::wstring status;
    };
    const row_t rows[] = {
        {L"qmb01", version_reply(0x2345), L"Firmware version: 1.3.69"},
        {L"plate-mod-kb", version_reply(0x2345), L"Firmware version: 0.35.69"},
        {L"qmb01", version_reply(0xFFFF), L"Firmware version: 7.31.255"},
        {L"plate-mod-kb", version_reply(0xFFFF), L"Firmware version: 1.127.255"},
        // Not a version reply: the wait ends, the text stays.
        {L"plate-mod-kb", version_reply(0x2345, 0x52), L"Connection to plant done, requesting version..."},
        {L"plate-mod-kb", tarn_frame({0x00, 0x23, 0x45}), L"Connection to plant done, requesting version..."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.reply));
        version_rig_t rig(version_bus_device);
        rig.fx.set_answer([&](const bytes_t&) { return std::vector<bytes_t>{row.reply}; });
        const int result = rig.run(rig.device(row.key, L"10"), [&](window_t& w) {
            ASSERT_TRUE(rig.fx.wait([&] { return version_rig_t::button(w) == L"Close"; }));
            EXPECT_EQ(version_rig_t::status(w), row.status);
            EXPECT_FALSE(calls_test::link_fixture_t::has_timer(w));
            w.button(L"Close").click();
        });
        EXPECT_EQ(result, 0);
    }
}

TEST(tarn_version, a_module_connected_directly_answers_on_the_link_itself)
{
    version_rig_t rig(0xCC001000);
    // The emulator's scripted answer, as an installer would set it up.
    rig.fx.answer_by_rules();
    ASSERT_EQ(rig.fx.emulator.command("rule 0504 -> 0006322E3100"), "ok");
    const int result = rig.run(rig.device(L"plate-mod-kb", L"CC001000"), [&](window_t& w) {
        ASSERT_TRUE(rig.fx.wait([&] { return version_rig_t::button(w) == L"Close"; }));
        EXPECT_EQ(version_rig_t::status(w), L"Firmware version: 2.1");
        w.button(L"Close").click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rig.fx.frames(), (std::vector<bytes_t>{{0x05, 0x04}}));
}

TEST(tarn_version, silence_and_strangers_show_what_went_wrong)
{
    enum class wait_e { request, status, nothing };
    struct row_t {
        const char* name;
        std::uint32_t device;     // the identifier the emulated device answers
        bool silent;              // the device does not even identify itself
        std::wstring identifier;  // the node's
        wait_e wait;              // what the test waits for before the time-out
        std::wstring before;      // the status before the time-out (when waited for)
        std::vector<bytes_t> sent;
        std::wstring after;       // the status after the time-out
        std::wstring button;      // the button after the time-out
    };
    const row_t rows[] = {
        {"silent bus device", version_bus_device, false, L"1000", wait_e::request, L"", {tarn_frame({0xFF, 0x40, 0x01, 0x7F, 0x50})},
         L"No reply (quiet)", L"Close"},
        {"silent module", 0xCC001000, false, L"CC001000", wait_e::request, L"", {{0x05, 0x04}},
         L"Cannot connect to plant - Unit plate-mod-kb CC001000: no answer within 2000 ms from ID CC001000 (quiet)",
         L"Cancel"},
        {"wrong module", 0xCC001000, false, L"CC002000", wait_e::status,
         L"You are connected to the wrong device (ID CC001000 instead of CC002000)", {},
         L"Cannot connect to plant - Unit plate-mod-kb CC002000: you are connected to the wrong device (ID CC001000 "
         L"instead of CC002000) (quiet)",
         L"Cancel"},
        // Without an identifier to compare, the module is asked.
        {"module of a node without identifier", 0xCB000777, false, L"", wait_e::request, L"", {{0x05, 0x04}},
         L"Cannot connect to plant - Unit plate-mod-kb: no answer within 2000 ms from ID CB000777 (quiet)", L"Cancel"},
        {"no identification", version_bus_device, true, L"1000", wait_e::nothing, L"", {},
         L"Cannot connect to plant - Unit plate-mod-kb 1000: no device on /dev/pts/N identified itself within 2000 ms "
         L"(quiet)",
         L"Cancel"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        version_rig_t rig(row.device);
        if (row.silent) {
            ASSERT_EQ(rig.fx.emulator.command("silent on"), "ok");
        }
        const int result = rig.run(rig.device(L"plate-mod-kb", row.identifier), [&](window_t& w) {
            if (row.wait == wait_e::request) {
                ASSERT_TRUE(rig.fx.wait_frames(1));
            }
            if (row.wait == wait_e::status) {
                ASSERT_TRUE(rig.fx.wait([&] { return version_rig_t::status(w) == row.before; }))
                    << version_rig_t::status(w);
            }
            EXPECT_EQ(version_rig_t::button(w), L"Cancel");
            net::set_error_detail("quiet");
            ASSERT_TRUE(calls_test::link_fixture_t::tick_timer(w));
            EXPECT_FALSE(calls_test::link_fixture_t::has_timer(w));
            EXPECT_EQ(test_support::with_pty_masked(version_rig_t::status(w)), row.after);
            EXPECT_EQ(version_rig_t::button(w), row.button);
            ASSERT_TRUE(w.button_at(0).click());
            EXPECT_EQ(version_rig_t::status(w), L"Closing...");
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(rig.fx.frames(), row.sent);
    }
}

TEST(tarn_version, the_service_asks_the_nearest_physical_node)
{
    version_rig_t rig(version_bus_device);
    rig.fx.set_answer([](const bytes_t&) { return std::vector<bytes_t>{version_reply(0x2345)}; });
    auto& plant = rig.fx.document.plant_;
    // A panel with a keypad two levels down that is no device of its own, and a node outside
    // any device.
    const auto panel = rig.device(L"plate-pavroa", L"1000");
    const auto frame = plant.add_vertex(boost::make_shared<plant::node_named_t>(L"Frame", rig.type(L"frame")));
    const auto keypad = plant.add_vertex(boost::make_shared<plant::node_named_t>(L"Keypad", rig.type(L"plate-mod-kb")));
    const auto hang = [&](plant::vertex_handle_t owner, plant::vertex_handle_t child) {
        const auto pad = plant.add_vertex(boost::make_shared<plant::pad_t>(plant::module_kb_e, 1));
        plant.add_edge(owner, pad, 0, plant::own_pad_color_e);
        plant.add_edge(pad, child, 0, plant::attach_color_e);
    };
    hang(panel, frame);
    hang(frame, keypad);
    const auto loose = plant.add_vertex(boost::make_shared<plant::node_named_t>(L"Loose", rig.type(L"plate-mod-kb")));

    net::show_tarn_version(rig.fx.document, loose);
    EXPECT_TRUE(rig.fx.env.windows().empty());

    rig.fx.env.on_modal([&](window_t& w) {
        EXPECT_EQ(w.label_at(0).text(), L"Requesting version Keypad");
        ASSERT_TRUE(rig.fx.wait([&] { return version_rig_t::button(w) == L"Close"; }));
        EXPECT_EQ(version_rig_t::status(w), L"Firmware version: 0.35.69");
        w.button(L"Close").click();
    });
    net::show_tarn_version(rig.fx.document, keypad);
    EXPECT_EQ(rig.fx.env.pending_scripts(), 0u);
    // The keypad's module code, the panel's identifier.
    EXPECT_EQ(rig.fx.frames(), std::vector<bytes_t>{tarn_frame({0xFF, 0x40, 0x01, 0x7F, 0x50})});
}

} // namespace

// ---- reading a device ---------------------------------------------------------------------------

namespace {

// A device whose read-back asks 0xAA, keeps the first byte of the answer and ends its
// session (an empty packet: the application-programming close).
class reading_node_t : public plant::node_physical_t {
public:
    using node_physical_t::node_physical_t;
    vertex_data_t* clone() const override { return new reading_node_t(*this); }
    bool after_programming(net::programming_helper_t& helper, plant::vertex_handle_t) override
    {
        if (!failure.empty())
            throw std::runtime_error(failure);
        net::packet_t request;
        request.push_back(0xAA);
        helper.send(request);
        read = net::receive(helper, wait_ms).data()[0];
        helper.send(net::packet_t());
        return !refuse;
    }

    std::string failure;
    bool refuse = false; // the read-back answers false (the device refused a request)
    std::uint32_t wait_ms = 20000;
    int read = -1;
};

// The Plim device "4C1234" behind the block at the end of the link: its layer-3 address
// comes from the block; a read request (a data frame on selector 1) is answered with 0xBB
// when `answer_read` says so.
std::vector<bytes_t> plim_reading_answer(const bytes_t& frame, bool answer_read)
{
    const bytes_t query_tail{0x10, 0x34, 0x12, 0x4C, 0x00, 0x00, 0x00, 0x00};
    if (frame.size() == 13 && frame[0] == 0x00 && bytes_t(frame.begin() + 5, frame.end()) == query_tail)
        return {{0x00, 0x34, 0x12, 0x4C, 0x00, 0x08, 0x00, 0x00, 0x00, 0x05, 0x01, 0x01, 0x00}};
    const bytes_t read_frame{0x0E, 0x00, 0x01, 0x00, 0x00, 0x00, 0xAA};
    if (answer_read && frame.size() == 12 && frame[0] == 0x01 && bytes_t(frame.begin() + 5, frame.end()) == read_frame) {
        bytes_t reply(frame.begin(), frame.begin() + 5);
        for (const std::uint8_t byte : {0x0E, 0x00, 0x01, 0x00, 0x00, 0x00, 0xBB})
            reply.push_back(byte);
        return {reply};
    }
    return {};
}

bool is_read_request(const bytes_t& frame)
{
    return frame.size() == 12 && frame[0] == 0x01 && frame.back() == 0xAA;
}

// The application-programming frames that went on selector 1, without the address word.
std::vector<bytes_t> reading_app_frames(const std::vector<bytes_t>& frames)
{
    std::vector<bytes_t> out;
    for (const auto& frame : frames)
        if (frame.size() > 5 && frame[0] == 0x01)
            out.emplace_back(frame.begin() + 5, frame.end());
    return out;
}

} // namespace

TEST(read_device, the_node_reads_its_device_back_on_the_plim_route)
{
    enum class act_e { answer, refuse, throw_, silent, cancel, direct };
    struct row_t {
        const char* name;
        act_e act;
        std::wstring status; // the final text
        int result;
        int read;            // what the node read
    };
    const row_t rows[] = {
        {"answered", act_e::answer, L"Reading done.", 0, 0xBB},
        // A read-back that answers false is no reading.
        {"refused", act_e::refuse, L"Reading refused by the device.", 0, 0xBB},
        {"read-back fails", act_e::throw_, L"Value mismatch", 0, -1},
        {"device silent", act_e::silent, L"No reply", 0, -1},
        // The wait for the reply ends at once.
        {"cancelled while waiting", act_e::cancel, L"Operation aborted by user", 10, -1},
        // Only the Plim route reads.
        {"not a Plim device", act_e::direct, L"Operation aborted by user", 10, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        version_rig_t rig(0x00000001);
        const bool answer_read = row.act == act_e::answer || row.act == act_e::refuse;
        rig.fx.set_answer([answer_read](const bytes_t& frame) { return plim_reading_answer(frame, answer_read); });
        auto node = boost::make_shared<reading_node_t>(
            L"Panel", row.act == act_e::direct ? rig.type(L"tarn_unit") : rig.type(L"plim_unit", 2u), L"4C1234");
        node->failure = row.act == act_e::throw_ ? "Value mismatch" : "";
        node->refuse = row.act == act_e::refuse;
        node->wait_ms = row.act == act_e::silent ? 300 : 20000;
        const auto vertex = rig.fx.document.plant_.add_vertex(node);
        auto started = calls_test::clock_t_::now();
        rig.fx.env.on_modal([&](window_t& w) {
            EXPECT_EQ(w.label_at(0).text(), L"Reading device configuration...");
            if (row.act == act_e::cancel) {
                ASSERT_TRUE(rig.fx.wait([&] {
                    for (const auto& frame : rig.fx.frames())
                        if (is_read_request(frame))
                            return true;
                    return false;
                }));
                started = calls_test::clock_t_::now();
                ASSERT_TRUE(w.button_at(0).click());
            } else if (row.act == act_e::direct) {
                ASSERT_TRUE(rig.fx.wait([&] { return !calls_test::link_fixture_t::has_timer(w); }));
                ASSERT_TRUE(w.button_at(0).click());
            } else {
                ASSERT_TRUE(rig.fx.wait([&] { return w.button_at(0).text() == L"Close"; }));
                EXPECT_EQ(w.label_at(0).text(), row.status);
                w.button_at(0).click();
            }
        });
        net::dialog_read_device_t dialog(rig.fx.document, nullptr, node.get(), vertex);
        EXPECT_EQ(dialog.show_modal(), row.result);
        EXPECT_LT(calls_test::clock_t_::now() - started, std::chrono::seconds(10));
        EXPECT_EQ(dialog.status_text(), row.status);
        EXPECT_EQ(node->read, row.read);
        bool read_asked = false;
        for (const auto& frame : rig.fx.frames())
            read_asked = read_asked || is_read_request(frame);
        EXPECT_EQ(read_asked, row.act != act_e::direct && row.act != act_e::throw_);
    }
}

TEST(read_device, only_a_physical_node_is_read)
{
    version_rig_t rig(0x00000001);
    const auto named = rig.fx.document.plant_.add_vertex(boost::make_shared<plant::node_named_t>(L"Area", rig.type(L"area")));
    net::read_device(rig.fx.document, named);
    net::read_device(rig.fx.document, nullptr);
    EXPECT_TRUE(rig.fx.env.windows().empty());

    rig.fx.set_answer([](const bytes_t& frame) { return plim_reading_answer(frame, true); });
    auto node = boost::make_shared<reading_node_t>(L"Panel", rig.type(L"plim_unit", 2u), L"4C1234");
    const auto vertex = rig.fx.document.plant_.add_vertex(node);
    rig.fx.env.on_modal([&](window_t& w) {
        ASSERT_TRUE(rig.fx.wait([&] { return w.button_at(0).text() == L"Close"; }));
        w.button_at(0).click();
    });
    net::read_device(rig.fx.document, vertex);
    EXPECT_EQ(node->read, 0xBB);
    // Open, the request, and the close of a reading (close flag 0).
    rig.fx.wait([&] { return reading_app_frames(rig.fx.frames()).size() >= 3; });
    EXPECT_EQ(reading_app_frames(rig.fx.frames()),
              (std::vector<bytes_t>{{0x0D, 0x00, 0x00, 0x00, 0x00, 0x00},
                                    {0x0E, 0x00, 0x01, 0x00, 0x00, 0x00, 0xAA},
                                    {0x0F, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}}));
}
