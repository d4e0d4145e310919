#pragma once
// The plant backup kept in the memory of a Plim block (TL08): a compressed copy of the plant
// that every programming run of the block stores, and that "Reload from" reads back.
//
// Image, from device address 0x60000 (integers low byte first):
//   26 5A 41 31   signature 0x31415A26
//   L (32 bits)   length of the bzip2 stream
//   L bytes       bzip2 stream (block size 2, work factor 30) of the document's stream form
//                 (doc::save_document_to_bytes: UTF-16LE code units)
// The image fills whole 64 KiB sectors, at most two (L + 8 <= 131 072). Erased memory reads
// FF FF FF FF at the signature.
//
// Programming values that store it, in order:
//   0x402E  first address of a sector, first address after it     (one per sector)
//   0x002E  address, then up to 32 bytes of the image from there   (one per piece)
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devtypes/prog_value.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace net {

class prog_pool_t;

namespace backup {
inline constexpr std::uint32_t signature = 0x31415A26;
inline constexpr std::uint32_t erased_signature = 0xFFFFFFFF;
inline constexpr std::uint32_t header_size = 8;
inline constexpr std::uint32_t base_address = 0x60000;
inline constexpr std::uint32_t sector_size = 0x10000;
inline constexpr std::uint32_t max_sectors = 2;
// The longest image the device keeps, header included, and so the longest stream.
inline constexpr std::uint32_t max_image = max_sectors * sector_size;
inline constexpr std::uint32_t max_stream = 0x20000;
inline constexpr std::uint32_t piece_size = 32;
inline constexpr std::uint16_t erase_id = memory_item::erase_id;
inline constexpr std::uint16_t write_id = memory_item::write_id;
// The bzip2 parameters of the stream.
inline constexpr int block_size_100k = 2;
inline constexpr int work_factor = 30;
} // namespace backup

// Appends the values that store the document's backup to the pool. True when they were
// added, and for a document that keeps no backup by design (one that offers "block_ossel",
// or has no file filter), where nothing is added. False, with the pool unchanged, when the
// backup cannot be stored: the compression failed or the image needs more than two sectors.
bool add_plant_backup(doc::document_t& document, prog_pool_t& pool);

namespace details {

// The backup's bzip2 stream of a stream form (block size 2, work factor 30), written after
// `offset` leading bytes (zero) of a buffer of n * 5 / 2 + 128 bytes (n: UTF-16 code units);
// none when the compression fails or does not fit.
std::optional<std::vector<std::uint8_t>> compress_backup(const std::string& stream_form, std::size_t offset = 0);

// What the decompression of a backup stream gave.
enum class inflate_result_e { ok, invalid, too_large };

// Decompresses the stream of `length` bytes into `out` (resized to the output), trying
// output buffers of length x 12, 24, 48 and 96 + 65 536 bytes (bzip2's small-memory mode),
// none larger than `output_cap`. When even the last is too small, a stream that does not end
// as a whole bzip2 stream is invalid (cut short), not too large.
inflate_result_e inflate_backup(const std::uint8_t* stream, std::uint32_t length, std::vector<std::uint8_t>& out,
                                std::size_t output_cap = SIZE_MAX);

// Whether the bytes end with the end of a bzip2 stream: its end marker and checksum, then
// fewer than 8 bits of padding.
bool ends_like_a_bzip2_stream(const std::uint8_t* stream, std::uint32_t length);

// The image of a stream form (header and bzip2 stream); none when the compression fails or
// its output does not fit in the buffer of n * 5 / 2 + 128 bytes (n: UTF-16 code units).
std::optional<std::vector<std::uint8_t>> make_backup_image(const std::string& stream_form);

// Appends the values that store the image; false (nothing added) when it needs more than
// two sectors.
bool append_backup_values(const std::vector<std::uint8_t>& image, prog_pool_t& pool);

} // namespace details
} // namespace net
