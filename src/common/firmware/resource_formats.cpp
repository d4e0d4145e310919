#include "firmware/resource_formats.hpp"

#include <array>
#include <cstring>
#include <istream>
#include <optional>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/input_file.hpp"
#include "shell/file_system.hpp"

namespace resources {
namespace {

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
}
std::uint16_t le16(const std::string& bytes, std::size_t at) {
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

constexpr std::size_t file_header_size = 14;

// What the converter needs of a BMP file, checked against the file's size.
struct bmp_layout_t {
    int width = 0;
    int height = 0;
    int depth = 0;
    // {blue, green, red, reserved}
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    std::size_t rows_at = 0;
    std::size_t row_bytes = 0;
};

std::optional<bmp_layout_t> read_bmp_layout(const std::string& bmp) {
    if (bmp.size() < file_header_size + 4)
        return std::nullopt;
    const std::uint32_t pixel_offset = le32(bmp, 10);
    const std::uint32_t info_size = le32(bmp, 14);
    if (info_size != 40 && info_size != 108 && info_size != 124)
        return std::nullopt;
    const std::size_t header_end = file_header_size + info_size;
    if (bmp.size() < header_end)
        return std::nullopt;
    bmp_layout_t layout;
    const auto width = static_cast<std::int32_t>(le32(bmp, 18));
    const auto height = static_cast<std::int32_t>(le32(bmp, 22));
    layout.depth = le16(bmp, 28);
    const std::uint32_t compression = le32(bmp, 30);
    const std::uint32_t colours = le32(bmp, 46);
    if (compression != 0 || !(layout.depth == 24 || (layout.depth >= 1 && layout.depth <= 8)))
        return std::nullopt;
    // Sizes beyond one header byte, empty and top-down images are refused.
    if (width < 1 || width > 255 || height < 1 || height > 255)
        return std::nullopt;
    layout.width = width;
    layout.height = height;

    for (auto& entry : layout.palette)
        entry.fill(255);
    std::size_t entries = 0;
    if (layout.depth <= 8 && colours > 0) {
        if (colours > 256 || header_end + std::size_t(colours) * 4 > pixel_offset)
            return std::nullopt;
        entries = colours;
    } else {
        layout.palette[0].fill(0);
        layout.palette[1].fill(255);
        entries = pixel_offset > header_end ? (pixel_offset - header_end) / 4 : 0;
        if (entries > 256)
            return std::nullopt;
    }
    if (header_end + entries * 4 > bmp.size())
        return std::nullopt;
    for (std::size_t i = 0; i < entries; ++i)
        std::memcpy(layout.palette[i].data(), bmp.data() + header_end + 4 * i, 4);
    // The rows follow the palette at once.
    layout.rows_at = header_end + entries * 4;
    layout.row_bytes = ((std::size_t(layout.depth) * std::size_t(width) + 7) / 8 + 3) / 4 * 4;
    if (layout.rows_at + layout.row_bytes * std::size_t(height) > bmp.size())
        return std::nullopt;
    return layout;
}

std::uint8_t green_of(const std::string& bmp, const bmp_layout_t& layout, int x, int source_row) {
    const std::size_t row = layout.rows_at + layout.row_bytes * std::size_t(source_row);
    if (layout.depth == 24)
        return std::uint8_t(bmp[row + 3 * std::size_t(x) + 1]);
    const std::size_t bit = std::size_t(layout.depth) * std::size_t(x);
    unsigned index = 0;
    for (int i = 0; i < layout.depth; ++i) {
        const std::size_t b = bit + std::size_t(i);
        const unsigned value = (std::uint8_t(bmp[row + b / 8]) >> (7 - b % 8)) & 1u;
        index = index << 1 | value;
    }
    return layout.palette[index][1];
}

[[noreturn]] void unsupported_bitmap(const std::wstring& name) {
    doc::throw_document_exception(std::wstring(translate(L"Unsupported bitmap format for file ")) +
                                  vfs::get_file_name(name));
}

} // namespace

std::string make_device_bitmap(const std::string& bmp, const std::wstring& name, int bits) {
    const auto layout = read_bmp_layout(bmp);
    if (!layout || bits < 1 || bits > 8)
        unsupported_bitmap(name);
    const std::size_t pixels = std::size_t(layout->width) * std::size_t(layout->height);
    std::string image(6 + (pixels * std::size_t(bits) + 7) / 8, '\0');
    image[0] = char(layout->width);
    image[1] = char(layout->height);
    image[4] = char(bits);
    const int step = 256 >> bits;
    auto* out = reinterpret_cast<unsigned char*>(image.data() + 6);
    for (int y = 0; y < layout->height; ++y) {
        for (int x = 0; x < layout->width; ++x) {
            const unsigned darkness = unsigned(255 - green_of(bmp, *layout, x, layout->height - 1 - y)) / unsigned(step);
            const std::size_t at = std::size_t(bits) * (std::size_t(layout->width) * std::size_t(y) + std::size_t(x));
            for (int i = 0; i < bits; ++i) {
                if (darkness >> (bits - 1 - i) & 1u) {
                    const std::size_t b = at + std::size_t(i);
                    out[b / 8] |= static_cast<unsigned char>(0x80u >> (b % 8));
                }
            }
        }
    }
    return image;
}

bool is_bitmap_24bit_of_size(const std::wstring& path, int width, int height) {
    try {
        std::string bmp;
        if (!stdext::read_input_file(to_utf8(path), std::uint64_t(16) << 20, bmp))
            return false;
        const auto layout = read_bmp_layout(bmp);
        return layout && layout->depth == 24 && layout->width == width && layout->height == height;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- WAV --------------------------------------------------------------------------------------

void wav_error(const std::wstring& file_name, const std::wstring& detail) {
    std::wstring text = translate(L"Invalid WAV file.");
    if (!detail.empty() || !file_name.empty())
        text += L" (" + detail + L" " + file_name + L")";
    doc::throw_document_exception(text);
}

namespace {

bool read_bytes(std::istream& stream, char* into, std::size_t count) {
    stream.read(into, std::streamsize(count));
    return stream.gcount() == std::streamsize(count);
}

} // namespace

void wav_reader_t::read_header(std::istream& stream, const std::wstring& file_name) {
    file_name_ = file_name;
    char head[20];
    if (!read_bytes(stream, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0 || std::memcmp(head + 12, "fmt ", 4) != 0)
        wav_error(file_name, std::wstring());
    const std::string header(head, sizeof head);
    const std::uint32_t format_size = le32(header, 16);
    if (format_size < 16 || format_size > 128)
        wav_error(file_name, translate(L"Unsupported WAV format"));
    std::string format(format_size, '\0');
    if (!read_bytes(stream, format.data(), format_size))
        wav_error(file_name, translate(L"Unsupported WAV format"));
    if (le16(format, 0) != 1)
        wav_error(file_name, translate(L"Cannot read encoding different from PCM"));
    if (le16(format, 2) != 1)
        wav_error(file_name, translate(L"Cannot read stereo audio"));
    if (le32(format, 4) != 16000)
        wav_error(file_name, translate(L"Data rate is not 16kHz"));
    bits_per_sample_ = le16(format, 14);
    if (bits_per_sample_ != 8 && bits_per_sample_ != 16)
        wav_error(file_name, translate(L"Data requires 8 or 16 bit samples"));

    for (;;) {
        char chunk[8];
        if (!read_bytes(stream, chunk, sizeof chunk))
            wav_error(file_name, translate(L"Rotten chunk found inside file"));
        const std::uint32_t size = le32(std::string(chunk, sizeof chunk), 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // The declared size must be there: what the file does not hold is not invented.
            const auto here = stream.tellg();
            stream.seekg(0, std::ios::end);
            const auto end = stream.tellg();
            stream.seekg(here);
            if (here < 0 || end < 0 || std::uint64_t(end - here) < size)
                wav_error(file_name, translate(L"Rotten chunk found inside file"));
            data_bytes_ = size;
            sample_count_ = static_cast<int>(std::uint64_t(size) * 8 / unsigned(bits_per_sample_));
            return;
        }
        char skip[128];
        for (std::uint32_t left = size; left > 0;) {
            const std::uint32_t n = left < sizeof skip ? left : std::uint32_t(sizeof skip);
            if (!read_bytes(stream, skip, n))
                wav_error(file_name, translate(L"Rotten chunk found inside file"));
            left -= n;
        }
    }
}

void wav_reader_t::read_samples(std::istream& stream, int volume) {
    const std::size_t bytes_per_sample = std::size_t(bits_per_sample_) / 8;
    std::string data(std::size_t(sample_count_) * bytes_per_sample, '\0');
    if (!read_bytes(stream, data.data(), data.size()))
        wav_error(file_name_, translate(L"Rotten chunk found inside file"));
    samples_.resize(std::size_t(sample_count_));
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        if (bits_per_sample_ == 8) {
            const long long s = std::uint8_t(data[i]);
            samples_[i] = static_cast<std::uint8_t>((s * volume / 100) & 0xFF);
        } else {
            const long long s = static_cast<std::int16_t>(le16(data, 2 * i));
            samples_[i] = static_cast<std::uint8_t>((((s * volume / 100) >> 8) + 128) & 0xFF);
        }
    }
}

} // namespace resources
