#pragma once
// Customisation tests: small resource files written byte by byte (uncompressed BMPs of 24 or
// 32 bits per pixel, 8-bit mono WAV files at 16 kHz).
#include <cstdint>
#include <functional>
#include <string>

namespace customisation_test {

inline void put_le(std::string& s, std::size_t at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// An uncompressed BMP of 24 or 32 bits per pixel; pixel(x, y) gives 0xRRGGBB, y from the top.
inline std::string bmp(int width, int height, int depth, const std::function<std::uint32_t(int, int)>& pixel)
{
    const std::size_t row = (std::size_t(depth * width) / 8 + 3) / 4 * 4;
    std::string s(54 + row * std::size_t(height), '\0');
    s[0] = 'B';
    s[1] = 'M';
    put_le(s, 2, std::uint32_t(s.size()), 4);
    put_le(s, 10, 54, 4);
    put_le(s, 14, 40, 4);
    put_le(s, 18, std::uint32_t(width), 4);
    put_le(s, 22, std::uint32_t(height), 4);
    put_le(s, 26, 1, 2);
    put_le(s, 28, std::uint32_t(depth), 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put_le(s, 54 + row * std::size_t(height - 1 - y) + std::size_t(x * depth / 8), pixel(x, y), depth / 8);
    return s;
}

// A WAV file of 8-bit PCM samples, mono, 16 kHz.
inline std::string wav(std::size_t samples)
{
    std::string s(44 + samples, char(0x80));
    s.replace(0, 4, "RIFF");
    put_le(s, 4, std::uint32_t(36 + samples), 4);
    s.replace(8, 8, "WAVEfmt ");
    put_le(s, 16, 16, 4);
    put_le(s, 20, 1, 2);
    put_le(s, 22, 1, 2);
    put_le(s, 24, 16000, 4);
    put_le(s, 28, 16000, 4);
    put_le(s, 32, 1, 2);
    put_le(s, 34, 8, 2);
    s.replace(36, 4, "data");
    put_le(s, 40, std::uint32_t(samples), 4);
    return s;
}

} // namespace customisation_test
