#include "programming/plant_backup.hpp"

#include <algorithm>
#include <climits>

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

std::optional<std::vector<std::uint8_t>> compress_backup(const std::string& stream_form, std::size_t offset)
{
    const std::size_t units = stream_form.size() / 2;
    const std::size_t capacity = units * 5 / 2 + 128;
    if (stream_form.size() > 0xFFFFFFFFu || capacity > 0xFFFFFFFFu || capacity < offset)
        return std::nullopt;
    std::vector<std::uint8_t> out(capacity);
    unsigned int length = static_cast<unsigned int>(capacity - offset);
    // bzlib takes its input as a non-const pointer but never writes to it.
    char* source = const_cast<char*>(stream_form.data());
    const int rc = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data() + offset), &length, source,
                                            static_cast<unsigned int>(stream_form.size()), backup::block_size_100k,
                                            0, backup::work_factor);
    if (rc != BZ_OK)
        return std::nullopt;
    out.resize(offset + length);
    return out;
}

// Whether the stream ends as a whole bzip2 stream does: the end-of-stream marker (48 bits,
// 0x177245385090), the combined checksum (32 bits), then fewer than 8 bits of padding. A
// stream cut short ends with other bits (the odds of a cut matching them are 8 in 2^48).
bool ends_like_a_bzip2_stream(const std::uint8_t* stream, std::uint32_t length)
{
    constexpr std::uint64_t end_marker = 0x177245385090u;
    constexpr std::uint32_t tail_bytes = 11; // 80 bits of marker and checksum, padding
    if (length < 4 + 10) // the stream header, marker and checksum at the least
        return false;
    const std::uint8_t* const tail = stream + length - tail_bytes;
    const auto bit = [tail](std::uint32_t i) -> std::uint64_t { return (tail[i / 8] >> (7 - i % 8)) & 1u; };
    for (std::uint32_t padding = 0; padding < 8; ++padding) {
        std::uint64_t marker = 0;
        for (std::uint32_t i = 8 - padding; i < 8 - padding + 48; ++i)
            marker = marker << 1 | bit(i);
        if (marker == end_marker)
            return true;
    }
    return false;
}

inflate_result_e inflate_backup(const std::uint8_t* stream, std::uint32_t length, std::vector<std::uint8_t>& out,
                                std::size_t output_cap)
{
    const std::uint64_t cap = std::min<std::uint64_t>(output_cap, UINT_MAX);
    for (const std::uint64_t multiplier : {12u, 24u, 48u, 96u}) {
        const std::uint64_t capacity = std::min<std::uint64_t>(std::uint64_t(length) * multiplier + 65536, cap);
        out.assign(static_cast<std::size_t>(capacity), 0);
        unsigned int produced = static_cast<unsigned int>(capacity);
        // bzlib takes its input as a non-const pointer but never writes to it.
        const int rc = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &produced,
                                                  reinterpret_cast<char*>(const_cast<std::uint8_t*>(stream)),
                                                  length, 1, 0);
        if (rc == BZ_OUTBUFF_FULL && capacity == cap)
            break;
        if (rc == BZ_OUTBUFF_FULL)
            continue;
        if (rc != BZ_OK) {
            out.clear();
            return inflate_result_e::invalid;
        }
        out.resize(produced);
        return inflate_result_e::ok;
    }
    out.clear();
    // Bzip2 gives its output block by block; a stream cut short in a later block fills every
    // buffer with its first blocks, yet it is damaged rather than too large.
    return ends_like_a_bzip2_stream(stream, length) ? inflate_result_e::too_large : inflate_result_e::invalid;
}

std::optional<std::vector<std::uint8_t>> make_backup_image(const std::string& stream_form)
{
    auto image = compress_backup(stream_form, backup::header_size);
    if (!image)
        return std::nullopt;
    put_le32(image->data(), backup::signature);
    put_le32(image->data() + 4, static_cast<std::uint32_t>(image->size() - backup::header_size));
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
