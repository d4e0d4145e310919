#include "firmware/bitmap_file.hpp"

#include <fstream>
#include <vector>

namespace resources {

namespace {

void put_le(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>(value >> (8 * i) & 0xFF));
}

} // namespace

void save_black_and_white_bmp(const std::string& path, int width, int height,
                              const std::function<bool(int x, int y)>& black)
{
    if (width <= 0 || height <= 0)
        return;
    const std::uint32_t row_bytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t size = row_bytes * static_cast<std::uint32_t>(height);
    std::vector<unsigned char> pixels(size, 0xFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (black(x, y)) {
                // Rows are stored bottom-up.
                unsigned char* p = &pixels[static_cast<std::uint32_t>(height - 1 - y) * row_bytes + static_cast<std::uint32_t>(x) * 3];
                p[0] = p[1] = p[2] = 0;
            }
    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
    put_le(out, 54 + size, 4);
    put_le(out, 0, 4);
    put_le(out, 54, 4);
    put_le(out, 40, 4); // BITMAPINFOHEADER
    put_le(out, static_cast<std::uint32_t>(width), 4);
    put_le(out, static_cast<std::uint32_t>(height), 4);
    put_le(out, 1, 2);
    put_le(out, 24, 2);
    put_le(out, 0, 4);
    put_le(out, size, 4);
    put_le(out, 2835, 4);
    put_le(out, 2835, 4);
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
}

} // namespace resources
