#include "programming/plant_backup.hpp"

#include <algorithm>

#include <bzlib.h>

#include "core/document.hpp"
#include "core/document_file.hpp"
#include "devtypes/prog_value.hpp"

namespace net {

namespace {

void put_le32(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

namespace details {

std::optional<std::vector<std::uint8_t>> make_backup_image(const std::string& stream_form)
{
    const std::size_t units = stream_form.size() / 2;
    const std::size_t capacity = units * 5 / 2 + 128;
    if (stream_form.size() > 0xFFFFFFFFu || capacity > 0xFFFFFFFFu)
        return std::nullopt;
    std::vector<std::uint8_t> image(capacity);
    unsigned int length = static_cast<unsigned int>(capacity - backup::header_size);
    // bzlib takes its input as a non-const pointer but never writes to it.
    char* source = const_cast<char*>(stream_form.data());
    const int rc = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(image.data() + backup::header_size), &length,
                                            source, static_cast<unsigned int>(stream_form.size()),
                                            backup::block_size_100k, 0, backup::work_factor);
    if (rc != BZ_OK)
        return std::nullopt;
    put_le32(image.data(), backup::signature);
    put_le32(image.data() + 4, length);
    image.resize(backup::header_size + length);
    return image;
}

bool append_backup_values(const std::vector<std::uint8_t>& image, prog_pool_t& pool)
{
    const std::size_t sectors = (image.size() + backup::sector_size - 1) / backup::sector_size;
    if (sectors > backup::max_sectors)
        return false;
    for (std::size_t k = 0; k < sectors; ++k) {
        std::uint8_t range[8];
        const auto first = static_cast<std::uint32_t>(backup::base_address + k * backup::sector_size);
        put_le32(range, first);
        put_le32(range + 4, first + backup::sector_size);
        pool.push_back(prog_value_t(backup::erase_id, range, sizeof range));
    }
    for (std::size_t offset = 0; offset < image.size(); offset += backup::piece_size) {
        const std::size_t count = std::min<std::size_t>(backup::piece_size, image.size() - offset);
        std::uint8_t piece[4 + backup::piece_size];
        put_le32(piece, static_cast<std::uint32_t>(backup::base_address + offset));
        std::copy_n(image.data() + offset, count, piece + 4);
        pool.push_back(prog_value_t(backup::write_id, piece, 4 + count));
    }
    return true;
}

} // namespace details

bool add_plant_backup(doc::document_t& document, prog_pool_t& pool)
{
    if (doc::document_offers_block_ossel(document) || document.get_file_filter().empty())
        return true;
    const auto image = details::make_backup_image(doc::save_document_to_bytes(document));
    return image && details::append_backup_values(*image, pool);
}

} // namespace net
