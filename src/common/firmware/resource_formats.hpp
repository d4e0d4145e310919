#pragma once
// The device formats of resource data: the device bitmap (from BMP files) and the device
// sound (raw unsigned 8-bit mono samples at 16 kHz, from WAV files).
//
// Device bitmap: width, height (one byte each), two bytes 0 (a glyph's base letter), bits per
// pixel, 0, then the pixels row by row from the top, each pixel's darkness packed from the
// most significant bit down with no padding between rows.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace resources {

// The device bitmap of a BMP file's bytes at `bits` per pixel (1, 2, 4 or 8). Uncompressed
// BMPs of 1 to 8 or 24 bits with a 40-, 108- or 124-byte information header, bottom-up, 1 to
// 255 pixels each way; anything else throws "Unsupported bitmap format for file " + the
// file-name part of `name` (a document error).
std::string make_device_bitmap(const std::string& bmp, const std::wstring& name, int bits);

// True only when the file loads as such a BMP with 24 bits per pixel and exactly that size.
bool is_bitmap_24bit_of_size(const std::wstring& path, int width, int height);

// Throws the document error "Invalid WAV file." followed, when the detail or the name is not
// empty, by " (" + detail + " " + name + ")".
[[noreturn]] void wav_error(const std::wstring& file_name, const std::wstring& detail);

class wav_reader_t {
public:
    // Checks the header (RIFF, WAVE, fmt; PCM mono 16,000 Hz, 8 or 16 bits) and positions the
    // stream at the first sample; wav_error otherwise. `file_name` is the name the errors show.
    void read_header(std::istream& stream, const std::wstring& file_name);
    // Reads the samples and converts them to the device format at `volume` percent.
    void read_samples(std::istream& stream, int volume);

    int bits_per_sample() const { return bits_per_sample_; }
    int sample_count() const { return sample_count_; }
    const std::vector<std::uint8_t>& samples() const { return samples_; }

private:
    std::wstring file_name_;
    int bits_per_sample_ = 0;
    int sample_count_ = 0;
    std::uint32_t data_bytes_ = 0;
    std::vector<std::uint8_t> samples_;
};

} // namespace resources
