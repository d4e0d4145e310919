// The plant backup image and the programming values that store it in a Plim block.
#include "common/core/doc_fixture.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "devtypes/prog_value.hpp"
#include "packet_bytes.hpp"
#include "programming/plant_backup.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

using test::bytes_t;

bytes_t item_bytes(const net::prog_value_t& value)
{
    net::packet_t packet;
    net::prog_pool_t::append_item(packet, value);
    return test::bytes_of(packet);
}

bytes_t counting_image(std::size_t size)
{
    bytes_t image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<std::uint8_t>(i);
    return image;
}

TEST(plant_backup_values, an_image_of_40_bytes_erases_one_sector_and_writes_two_pieces)
{
    const bytes_t image = counting_image(40);
    net::prog_pool_t pool;
    ASSERT_TRUE(net::details::append_backup_values(image, pool));
    ASSERT_EQ(pool.values_.size(), 3u);
    EXPECT_EQ(item_bytes(pool.values_[0]), (bytes_t{0x2E, 0x40, 0x08, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x07, 0x00}));
    bytes_t first{0x2E, 0x00, 0x24, 0x00, 0x00, 0x06, 0x00};
    first.insert(first.end(), image.begin(), image.begin() + 32);
    EXPECT_EQ(item_bytes(pool.values_[1]), first);
    bytes_t second{0x2E, 0x00, 0x0C, 0x20, 0x00, 0x06, 0x00};
    second.insert(second.end(), image.begin() + 32, image.end());
    EXPECT_EQ(item_bytes(pool.values_[2]), second);
}

TEST(plant_backup_values, two_sectors_hold_the_largest_image_and_one_byte_more_stores_nothing)
{
    net::prog_pool_t pool;
    pool.push_back(net::make_prog_value_u8(7, 1)); // the block's own values stay
    ASSERT_TRUE(net::details::append_backup_values(counting_image(131072), pool));
    ASSERT_EQ(pool.values_.size(), 1u + 2u + 4096u);
    EXPECT_EQ(item_bytes(pool.values_[1]), (bytes_t{0x2E, 0x40, 0x08, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x07, 0x00}));
    EXPECT_EQ(item_bytes(pool.values_[2]), (bytes_t{0x2E, 0x40, 0x08, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x08, 0x00}));
    const net::prog_value_t& last = pool.values_.back();
    EXPECT_EQ(last.id(), 0x002E);
    EXPECT_EQ(bytes_t(last.begin(), last.begin() + 4), (bytes_t{0xE0, 0xFF, 0x07, 0x00}));

    net::prog_pool_t refused;
    refused.push_back(net::make_prog_value_u8(7, 1));
    EXPECT_FALSE(net::details::append_backup_values(counting_image(131073), refused));
    EXPECT_EQ(refused.values_.size(), 1u);
}

TEST(plant_backup_image, the_header_holds_the_signature_and_the_stream_length)
{
    const std::string stream_form = doc::save_document_to_bytes(*std::unique_ptr<doc::document_t>(
        doc::document_plim_t::create(false)));
    const auto image = net::details::make_backup_image(stream_form);
    ASSERT_TRUE(image);
    ASSERT_GT(image->size(), 8u);
    const std::uint32_t length = static_cast<std::uint32_t>(image->size() - 8);
    EXPECT_EQ(bytes_t(image->begin(), image->begin() + 8),
              (bytes_t{0x26, 0x5A, 0x41, 0x31, std::uint8_t(length), std::uint8_t(length >> 8),
                       std::uint8_t(length >> 16), std::uint8_t(length >> 24)}));
    // The stream itself is bzip2 with 200 k blocks.
    EXPECT_EQ(bytes_t(image->begin() + 8, image->begin() + 12), (bytes_t{'B', 'Z', 'h', '2'}));
}

// A document that offers the Ossel block.
class ossel_document_t : public test::test_document_t {
public:
    const doc::device_type_ref_t* get_device_types() const override { return types; }
    std::wstring get_file_filter() const override { return L"Plant (*.quor-zefra)|*.quor-zefra"; }
    static constexpr doc::device_type_ref_t types[] = {{L"devroot", 0, false}, {L"block_ossel", 1, false},
                                                        {nullptr, 0, false}};
};

TEST(plant_backup, what_a_document_adds_and_whether_it_was_stored)
{
    std::unique_ptr<doc::document_t> plim(doc::document_plim_t::create(false));
    // A plant whose names do not compress: its image needs more than two sectors.
    std::unique_ptr<doc::document_t> large(doc::document_plim_t::create(false));
    std::mt19937 random(5);
    std::wstring noise;
    for (int i = 0; i < 200000; ++i)
        noise += static_cast<wchar_t>(0x21 + random() % 0x5E);
    large->plant_.add_vertex(boost::make_shared<plant::node_named_t>(noise, nullptr));
    test::test_document_t unfiltered;
    ossel_document_t ossel;

    struct row_t {
        const char* name;
        doc::document_t* document;
        bool stored;
        bool adds_values;
    };
    const row_t rows[] = {
        {"a Plim plant", plim.get(), true, true},
        {"an image above two sectors", large.get(), false, false},
        {"a document without a file filter", &unfiltered, true, false},
        {"a document offering the Ossel block", &ossel, true, false},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        net::prog_pool_t pool;
        pool.push_back(net::make_prog_value_u8(7, 1));
        EXPECT_EQ(net::add_plant_backup(*row.document, pool), row.stored);
        EXPECT_EQ(pool.values_.size() > 1, row.adds_values);
        if (row.adds_values) {
            EXPECT_EQ(pool.values_[1].id(), 0x402E);
            EXPECT_EQ(pool.values_.back().id(), 0x002E);
        }
    }
}

} // namespace

namespace {

TEST(plant_backup_inflate, buffers_grow_by_the_factors_and_stop_at_the_cap)
{
    // About 30 times its compressed size: beyond 12 x + 64 KiB, taken by a later factor.
    std::mt19937 random(5);
    std::string text;
    while (text.size() < 600000)
        text += std::string(1 + random() % 60, static_cast<char>('a' + random() % 4));
    const auto stream = net::details::compress_backup(text);
    ASSERT_TRUE(stream);
    ASSERT_GT(text.size(), stream->size() * 12 + 65536);
    std::vector<std::uint8_t> out;
    ASSERT_EQ(net::details::inflate_backup(stream->data(), static_cast<std::uint32_t>(stream->size()), out),
              net::details::inflate_result_e::ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), text);

    // The same stream with an output cap below its size: refused, whatever the factor allows.
    EXPECT_EQ(net::details::inflate_backup(stream->data(), static_cast<std::uint32_t>(stream->size()), out,
                                           text.size() - 1),
              net::details::inflate_result_e::too_large);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(net::details::inflate_backup(stream->data(), static_cast<std::uint32_t>(stream->size()), out,
                                           text.size()),
              net::details::inflate_result_e::ok);
}

} // namespace
