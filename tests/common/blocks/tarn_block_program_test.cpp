// The Tarn block's programming against a scripted block: the handshake, the words of its job
// and the refusals before anything is sent.
#include "blocks/block_nodes.hpp"
#include "blocks/tarn_block_program.hpp"

#include "common/core/doc_fixture.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/root_node.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "programming/fake_helper.hpp"
#include "programming/reply_check.hpp"
#include "programming/tarn_transfer.hpp"
#include "shell/encryption.hpp"
#include "users/install.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using plant::vertex_handle_t;
using test::bytes_t;
using words_t = std::vector<net::tarn_parameter_t>;

// A Tarn block on the bus: answers its selection with its address and plates mask, each panel
// query with the first byte and the identifier of the next position in the mask, and each end
// of chunk with an acceptance; the data packets of the job become `words`.
class scripted_block_t : public test::fake_helper_t {
public:
    using test::fake_helper_t::fake_helper_t;

    void send(const net::packet_t& packet) override
    {
        fake_helper_t::send(packet);
        const bytes_t b = test::bytes_of(packet);
        if (b.size() != 5)
            return;
        if (b[0] == 0xFE) {
            next_ = 0;
            push_reply({0xFF, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), 0x05, mask});
        } else if (b == bytes_t{0xFF, 0x00, 0x00, 0x7F, 0x28}) {
            while (next_ < plates.size() && (mask & (1u << next_)) == 0)
                ++next_;
            if (next_ >= plates.size() || !announce)
                return;
            const std::uint32_t id = plates[next_++];
            push_reply({first_byte, static_cast<std::uint8_t>(id >> 24), static_cast<std::uint8_t>(id >> 16),
                        static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)});
        } else if (b == bytes_t{0xFF, 0x00, 0x08, 0x7F, 0x1C}) {
            receiving_ = true;
        } else if (b == bytes_t{0xFF, 0x00, 0x00, 0x05, 0x00}) {
            receiving_ = false;
        } else if (receiving_ && b[3] == 0x7F && b[4] == 0x18) {
            push_reply({0xFF, 0x00, 0x01, 0x7F, 0x19});
        } else if (receiving_) {
            words.push_back({static_cast<std::uint16_t>((b[1] << 8) | b[2]), b[3], b[4]});
        }
    }

    std::uint16_t address = 0x0203;
    std::uint8_t mask = 3;
    std::array<std::uint32_t, 3> plates{0xC1A0B2C3, 0xC4D5E6F7, 0};
    std::uint8_t first_byte = 0x67;
    bool announce = true;
    words_t words;

private:
    std::size_t next_ = 0;
    bool receiving_ = false;
};

const doc::device_type_ref_t plain_table[] = {{L"block_tarn", 0, false}, {nullptr, 0, false}};
const doc::device_type_ref_t plim_table[] = {{L"block_plim", 0, false}, {L"block_tarn", 1, false}, {nullptr, 0, false}};
const doc::device_type_ref_t ossel_table[] = {{L"block_ossel", 0, false}, {L"block_tarn", 1, false}, {nullptr, 0, false}};

// A Tarn plant: the root with its address range (category 0, 2^16 addresses), the block at
// 0x0203 with its own range 0x0200-0x020F and its plate and door pads, two panels on it.
struct tarn_block_plant_t {
    tarn_block_plant_t()
    {
        plant::install_users();
        document.table_ = plain_table;
        root = plant.add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Plant Tarn")));
        build.pad(root, plant::tarnplant_e);
        root_range = address_pad(root, 4, 12, 0);
        auto node = boost::make_shared<plant::node_blocktarn_t>(L"Block Tarn", nullptr, L"B0000001");
        node->set_address(0x0203);
        block = plant.add_vertex(node);
        build.attach(block, plant.find_pad(root, plant::tarnplant_e));
        block_range = address_pad(block, 0, 4, 0x0200);
        plates = build.pad(block, plant::tarnplate_e, 3);
        door = build.pad(block, plant::door_unlock_e, 1);
        panel0 = device(L"Panel 0", L"c1a0b2c3", 0x0201, plates);
        panel1 = device(L"Panel 1", L"C4D5E6F7", 0x0202, plates);
    }

    // An address pad of 2^(level + block bits) addresses from `start`, hung from the root's.
    vertex_handle_t address_pad(vertex_handle_t owner, std::uint32_t block_bits, std::uint32_t level_bits,
                                std::uint32_t start)
    {
        auto pad = boost::make_shared<plant::pad_address_t>(block_bits, level_bits, 0);
        pad->set_start(start);
        const vertex_handle_t v = plant.add_vertex(pad);
        plant.add_edge(owner, v, 0, plant::own_pad_color_e);
        if (root_range)
            build.attach(v, root_range);
        return v;
    }
    vertex_handle_t device(const std::wstring& name, const std::wstring& identifier, std::uint32_t address,
                           vertex_handle_t pad, doc::device_type_info_t* type = nullptr)
    {
        auto node = boost::make_shared<plant::node_plate_t>(name, type, identifier);
        node->set_address(address);
        const vertex_handle_t v = plant.add_vertex(node);
        build.attach(v, pad);
        return v;
    }
    // Links the device's pad of the category to `to` (created on first use).
    void link(vertex_handle_t device, plant::category_t category, vertex_handle_t to, int color = 0)
    {
        vertex_handle_t pad = plant.find_pad(device, category);
        if (!pad)
            pad = build.pad(device, category);
        build.attach(to, pad, color);
    }
    // A target of badge-reader links holding one badge user below it (none without a code).
    vertex_handle_t badge_flats(std::uint32_t start, const std::wstring& code)
    {
        auto node = boost::make_shared<plant::node_physical_t>(L"Flats", nullptr, L"");
        node->set_address(start);
        const vertex_handle_t flats = plant.add_vertex(node);
        build.attach(flats, build.pad(root, plant::tarnsubline_e));
        address_pad(flats, 0, 4, start);
        const vertex_handle_t users = build.pad(flats, plant::tarnusers_e);
        if (!code.empty())
            build.attach(plant.add_vertex(boost::make_shared<plant::node_badge_user_t>(
                         L"Badge", &doc::registered_device_type(doc::typeinfo::badge_user), code)),
                     users);
        return flats;
    }
    void set_password(const std::wstring& password)
    {
        document.store_cache_data(std::wstring(L"plant-info"), vfs::encrypt_text(password), false);
    }
    plant::node_blocktarn_t& node() { return dynamic_cast<plant::node_blocktarn_t&>(plant.data(block)); }

    // Programs the block through `helper`: the words it took (empty when it failed).
    words_t program(scripted_block_t& helper)
    {
        node().program(helper, block);
        return helper.words;
    }

    test::test_document_t document;
    plant::plant_t& plant = document.plant_;
    test::doc_builder_t build{document};
    vertex_handle_t root = nullptr, root_range = nullptr, block = nullptr, block_range = nullptr;
    vertex_handle_t plates = nullptr, door = nullptr, panel0 = nullptr, panel1 = nullptr;
};

constexpr std::uint8_t dev = 127;

// The words after the password words, address, mode, times, porter and Ossel flag.
words_t tail_after(const words_t& words, std::size_t head)
{
    return words.size() > head ? words_t(words.begin() + static_cast<std::ptrdiff_t>(head), words.end()) : words_t{};
}

TEST(tarn_block_program, handshake_waits_and_queries_as_the_bus_expects)
{
    tarn_block_plant_t p;
    scripted_block_t helper(&p.document);
    helper.mask = 5;
    helper.plates = {0xC1A0B2C3, 0x11111111, 0xC4D5E6F7};
    p.node().open_and_read_plates(helper);
    EXPECT_EQ(helper.log, (std::vector<std::string>{"0 send ff 00 00 05 00", "0 send fe b0 00 00 01", "0 reply 10000 got",
                                                    "0 wait 1000", "1000 send ff 00 00 7f 28", "1000 wait 180",
                                                    "1180 reply 4096 got", "1180 send ff 00 00 7f 28", "1180 wait 180",
                                                    "1360 reply 4096 got"}));
    EXPECT_EQ(p.node().plate_ids_, (std::array<std::uint32_t, 3>{0xC1A0B2C3, 0, 0xC4D5E6F7}));

    // Mask 0: no query, every identifier 0.
    scripted_block_t none(&p.document);
    none.mask = 0;
    p.node().open_and_read_plates(none);
    EXPECT_EQ(none.sent.size(), 2u);
    EXPECT_EQ(p.node().plate_ids_, (std::array<std::uint32_t, 3>{0, 0, 0}));

    // In the programming the job follows the handshake after 200 ms.
    scripted_block_t run(&p.document);
    p.node().program(run, p.block);
    const auto last_reply = std::find(run.log.rbegin(), run.log.rend(), "1360 reply 4096 got");
    ASSERT_NE(last_reply, run.log.rend());
    EXPECT_EQ(*std::prev(last_reply), "1360 wait 200");
    EXPECT_EQ(*std::prev(last_reply, 2), "1560 send ff 00 08 7f 1c");
}

TEST(tarn_block_program, golden_words_of_a_plain_block)
{
    tarn_block_plant_t p;
    scripted_block_t helper(&p.document);
    helper.mask = 0;
    const words_t words = p.program(helper);
    // No password: twelve FF, one word. No door, exponent 4, aux defaults, 30/60 s.
    EXPECT_EQ(words, (words_t{{0xFFFF, dev, 41},
                              {0x0203, dev, 4},
                              {0xAA45, dev, 10},
                              {0x1E3C, dev, 9},
                              {0x0000, dev, 55},
                              {0x0000, dev, 67},
                              {0x0804, dev, 43},
                              {0x0000, dev, 44}}));
    // The data packet of word 9, the stop after the job, then the delay.
    EXPECT_NE(std::find(helper.sent.begin(), helper.sent.end(), bytes_t{0xFF, 0x1E, 0x3C, 0x7F, 0x09}), helper.sent.end());
    EXPECT_EQ(helper.sent.back(), (bytes_t{0xFF, 0x00, 0x00, 0x05, 0x00}));
    EXPECT_EQ(helper.log.back().substr(helper.log.back().find(' ')), " wait 3000");
}

TEST(tarn_block_program, password_words)
{
    struct row_t {
        const char* password;
        const doc::device_type_ref_t* table;
        words_t words;
        std::uint16_t ossel_flag;
    };
    const row_t rows[] = {
        {"1234", plain_table, {{0x3132, dev, 41}, {0x3334, dev, 41}, {0xFFFF, dev, 41}}, 0},
        {"12345", plain_table, {{0x3132, dev, 41}, {0x3334, dev, 41}, {0x35FF, dev, 41}}, 0},
        {"123456789012345", plain_table,
         {{0x3132, dev, 41}, {0x3334, dev, 41}, {0x3536, dev, 41}, {0x3738, dev, 41}, {0x3930, dev, 41},
          {0x3132, dev, 41}},
         0},
        {"1234", ossel_table, {{0xFF00, dev, 41}}, 1},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.password);
        tarn_block_plant_t p;
        p.document.table_ = row.table;
        p.set_password(std::wstring(row.password, row.password + std::strlen(row.password)));
        scripted_block_t helper(&p.document);
        const words_t words = p.program(helper);
        ASSERT_GT(words.size(), row.words.size() + 5);
        EXPECT_EQ(words_t(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(row.words.size())), row.words);
        EXPECT_EQ(words[row.words.size()], (net::tarn_parameter_t{0x0203, dev, 4}));
        EXPECT_EQ(words[row.words.size() + 4], (net::tarn_parameter_t{row.ossel_flag, dev, 67}));
    }
}

TEST(tarn_block_program, mode_word)
{
    EXPECT_EQ(plant::make_tarn_block_mode_word({1, 2}, {1, 2}, 4, 0, 5), 0xAA45);
    EXPECT_EQ(plant::make_tarn_block_mode_word({1, 2}, {0, 9}, 5, 1, 5), 0xA75D);
    EXPECT_EQ(plant::make_tarn_block_mode_word({3, 7}, {0, 0}, 0, 0, 2), 0xF002);

    // The same through the programming: aux {1, 2} / {0, 9}, a 32-address range, intercom
    // on and a door panel at none of the positions.
    tarn_block_plant_t p;
    p.node().aux2_ = {0, 9};
    p.node().intercom_enabled_ = 1;
    p.address_pad(p.block, 0, 5, 0x0200); // the largest of its ranges counts
    p.device(L"Door", L"AABBCCDD", 0x0205, p.door);
    scripted_block_t helper(&p.document);
    EXPECT_EQ(p.program(helper).at(2), (net::tarn_parameter_t{0xA75D, dev, 10}));
    // The door panel at position 1.
    tarn_block_plant_t q;
    q.build.attach(q.panel1, q.door);
    scripted_block_t found(&q.document);
    EXPECT_EQ(q.program(found).at(2), (net::tarn_parameter_t{0xAA41, dev, 10}));
}

TEST(tarn_block_program, self_activation_groups)
{
    struct row_t {
        const char* name;
        std::function<void(tarn_block_plant_t&)> setup;
        words_t groups;
        std::uint8_t mask = 3;
    };
    const row_t rows[] = {
        {"no positions announced: every member is code 3",
         [](tarn_block_plant_t& p) {
             p.link(p.panel0, plant::selfact_e, p.block);
             p.link(p.panel1, plant::selfact_e, p.block);
         },
         {{0x0804, dev, 43}, {0x3300, dev, 44}},
         0},
        {"members at positions 0 and 1",
         [](tarn_block_plant_t& p) {
             p.link(p.panel0, plant::selfact_e, p.block);
             p.link(p.panel1, plant::selfact_e, p.block);
         },
         {{0x0804, dev, 43}, {0x1200, dev, 44}}},
        {"four members close with a zero word",
         [](tarn_block_plant_t& p) {
             p.link(p.panel0, plant::selfact_e, p.block);
             p.link(p.panel1, plant::selfact_e, p.block);
             p.link(p.device(L"Panel 2", L"C1A0B2C3", 0x0208, p.plates), plant::selfact_e, p.block);
             p.link(p.device(L"Panel 3", L"C4D5E6F7", 0x0209, p.plates), plant::selfact_e, p.block);
         },
         {{0x0804, dev, 43}, {0x1212, dev, 44}, {0x0000, dev, 44}}},
        {"an unknown member is code 3",
         [](tarn_block_plant_t& p) {
             p.link(p.device(L"Elsewhere", L"99999999", 0x0206, p.plates), plant::selfact_e, p.block);
             p.link(p.panel1, plant::selfact_e, p.block);
         },
         {{0x0804, dev, 43}, {0x2300, dev, 44}}},
        {"where block_plim is offered the list stops after the first unknown",
         [](tarn_block_plant_t& p) {
             p.document.table_ = plim_table;
             p.link(p.panel0, plant::selfact_e, p.block);
             p.link(p.device(L"Elsewhere", L"99999999", 0x0206, p.plates), plant::selfact_e, p.block);
             p.link(p.device(L"Panel 2", L"C4D5E6F7", 0x0208, p.plates), plant::selfact_e, p.block);
         },
         {{0x0804, dev, 43}, {0x1300, dev, 44}}},
        {"an excluded member is left out",
         [](tarn_block_plant_t& p) {
             p.link(p.panel0, plant::selfact_e, p.block, plant::side_link_color_e);
             p.link(p.panel1, plant::selfact_e, p.block);
         },
         {{0x0804, dev, 43}, {0x2000, dev, 44}}},
        {"a group outside the block's range is not sent",
         [](tarn_block_plant_t& p) {
             p.link(p.panel0, plant::selfact_e, p.badge_flats(0x0300, L""));
         },
         {{0x0804, dev, 43}, {0x0000, dev, 44}}},
        // The key word: the group's lowest set bit, bits 2-13 of its start above it; the
        // smaller group comes first.
        {"a group of four addresses at 0x0204",
         [](tarn_block_plant_t& p) {
             auto node = boost::make_shared<plant::node_physical_t>(L"Pair", nullptr, L"");
             node->set_address(0x0204);
             const vertex_handle_t pair = p.plant.add_vertex(node);
             p.build.attach(pair, p.build.pad(p.root, plant::tarnsubline_e));
             p.address_pad(pair, 0, 2, 0x0204);
             p.link(p.panel1, plant::selfact_e, pair);
         },
         {{0x0812, dev, 43}, {0x2000, dev, 44}, {0x0804, dev, 43}, {0x0000, dev, 44}}},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        tarn_block_plant_t p;
        row.setup(p);
        scripted_block_t helper(&p.document);
        helper.mask = row.mask;
        EXPECT_EQ(tail_after(p.program(helper), 6), row.groups);
    }
}

TEST(tarn_block_program, camera_selector_cameras_take_their_input)
{
    tarn_block_plant_t p;
    doc::device_type_info_t* selector_type = &doc::registered_device_type(doc::typeinfo::camerasel01);
    const vertex_handle_t selector = p.device(L"Selector", L"11223344", 0x0204, p.plates, selector_type);
    const vertex_handle_t camera = p.device(L"Camera", L"", 0x0207, p.build.pad(selector, plant::plimcamera_in_e));
    p.link(camera, plant::selfact_e, p.block);
    scripted_block_t helper(&p.document);
    helper.plates = {0xC1A0B2C3, 0x11223344, 0};
    EXPECT_EQ(tail_after(p.program(helper), 6), (words_t{{0x0804, dev, 43}, {0xE000, dev, 44}}));
    EXPECT_EQ(p.node().slot_code(0x0207), 14u);
    EXPECT_EQ(p.node().slot_code(0x0204), 3u) << "the selector itself holds no slot";
    EXPECT_EQ(p.node().slot_code(0x0201), 1u);
}

TEST(tarn_block_program, badge_reader_groups_and_badges)
{
    tarn_block_plant_t p;
    const vertex_handle_t flats = p.badge_flats(0x0300, L"1234");
    p.link(p.panel0, plant::badge_reader_e, flats);
    p.link(p.panel1, plant::badge_reader_e, flats);
    scripted_block_t helper(&p.document);
    const words_t words = p.program(helper);

    net::tarn_programming_data_t golden;
    golden.words = {{0x0804, dev, 43}, {0x0000, dev, 44}, {0x0300, dev, 11}, {0x0403, dev, 38}};
    golden.add_badge({0x0300, L"1234", L"1234"});
    golden.build_packets();
    words_t expected;
    for (const auto& packet : golden.packets)
        expected.push_back({static_cast<std::uint16_t>((packet.data()[0] << 8) | packet.data()[1]), packet.data()[2],
                            packet.data()[3]});
    EXPECT_EQ(tail_after(words, 6), expected);

    // A target that reserves no range: the key (0, 0), whose size byte is 16.
    tarn_block_plant_t q;
    const vertex_handle_t loose = q.badge_flats(0x0300, L"1234");
    auto bare = boost::make_shared<plant::node_named_t>(L"Bare", nullptr);
    const vertex_handle_t group = q.plant.add_vertex(bare);
    q.build.attach(group, q.plant.find_pad(loose, plant::tarnusers_e));
    q.build.attach(q.plant.add_vertex(boost::make_shared<plant::node_badge_user_t>(
                       L"Badge 2", &doc::registered_device_type(doc::typeinfo::badge_user), L"55")),
                   q.build.pad(group, plant::tarnusers_e));
    q.link(q.panel0, plant::badge_reader_e, group);
    scripted_block_t bare_helper(&q.document);
    const words_t bare_words = tail_after(q.program(bare_helper), 8);
    ASSERT_GE(bare_words.size(), 1u);
    EXPECT_EQ(bare_words[0], (net::tarn_parameter_t{0x1001, dev, 38}));
}

TEST(tarn_block_program, groups_without_badges_send_no_badge_words)
{
    tarn_block_plant_t p;
    const vertex_handle_t flats = p.badge_flats(0x0300, L"");
    p.link(p.panel0, plant::badge_reader_e, flats);
    scripted_block_t helper(&p.document);
    EXPECT_EQ(tail_after(p.program(helper), 6), (words_t{{0x0804, dev, 43}, {0x0000, dev, 44}}));
}

TEST(tarn_block_program, refusals_come_before_anything_is_sent)
{
    struct row_t {
        const char* name;
        std::function<void(tarn_block_plant_t&)> setup;
        const char* message;
    };
    const row_t rows[] = {
        {"conversation time 300", [](tarn_block_plant_t& p) { p.node().conversation_time_ = 300; },
         "Device Block Tarn: conversation and ring times above 255 s cannot be programmed."},
        {"ring time 256", [](tarn_block_plant_t& p) { p.node().ring_time_ = 256; },
         "Device Block Tarn: conversation and ring times above 255 s cannot be programmed."},
        {"an address range of 2^16",
         [](tarn_block_plant_t& p) { p.address_pad(p.block, 4, 12, 0); },
         "Device Block Tarn: address range too large."},
        {"a camera 4 above its selector",
         [](tarn_block_plant_t& p) {
             const vertex_handle_t selector = p.device(L"Selector", L"11223344", 0x0204, p.plates,
                                                       &doc::registered_device_type(doc::typeinfo::camerasel01));
             p.device(L"Camera 4", L"", 0x0208, p.build.pad(selector, plant::plimcamera_in_e));
         },
         "Camera Camera 4 is out of its selector's range."},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        tarn_block_plant_t p;
        row.setup(p);
        scripted_block_t helper(&p.document);
        try {
            p.node().program(helper, p.block);
            ADD_FAILURE() << "no refusal";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), row.message);
        }
        EXPECT_TRUE(helper.sent.empty());
    }
    // Times of 255 and a camera 3 above go through.
    tarn_block_plant_t p;
    p.node().conversation_time_ = 255;
    p.node().ring_time_ = 255;
    scripted_block_t helper(&p.document);
    EXPECT_EQ(p.program(helper).at(3), (net::tarn_parameter_t{0xFFFF, dev, 9}));
}

TEST(tarn_block_program, a_wrong_announcement_stops_before_the_job)
{
    tarn_block_plant_t p;
    scripted_block_t helper(&p.document);
    helper.first_byte = 0x66;
    try {
        p.node().program(helper, p.block);
        ADD_FAILURE() << "no mismatch";
    } catch (const net::value_mismatch_exception_t& e) {
        EXPECT_STREQ(e.what(), "Value mismatch");
    }
    EXPECT_EQ(helper.sent.back(), (bytes_t{0xFF, 0x00, 0x00, 0x7F, 0x28})) << "nothing after the first query";

    // No announcement within 4096 ms: "No reply", and no job either.
    scripted_block_t silent(&p.document);
    silent.announce = false;
    try {
        p.node().program(silent, p.block);
        ADD_FAILURE() << "no time-out";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "No reply");
    }
    EXPECT_EQ(silent.log.back(), "1180 reply 4096 none");
}

TEST(tarn_block_program, session_opens_starts_and_stops)
{
    tarn_block_plant_t p;
    scripted_block_t helper(&p.document);
    helper.mask = 1;
    EXPECT_TRUE(p.node().run_session_sequence(helper));
    ASSERT_GE(helper.sent.size(), 3u);
    EXPECT_EQ(helper.sent[helper.sent.size() - 2], (bytes_t{0xFF, 0x02, 0x03, 0x7F, 0x27}));
    EXPECT_EQ(helper.sent.back(), (bytes_t{0xFF, 0x00, 0x00, 0x05, 0x00}));
    EXPECT_EQ(p.node().plate_ids_[0], 0xC1A0B2C3u);
}

} // namespace
