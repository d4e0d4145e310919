// The resource sender and the device formats: texts, BMP files to device bitmaps, WAV files
// to device sound, register scripts as command streams, and what each refuses.
#include <gtest/gtest.h>

#include "font_versions.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "firmware/resource_formats.hpp"
#include "resource_script_support.hpp"

namespace {

using namespace firmware_test;

void put16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// A BMP file. pixel(x, y) with y counted from the top gives a palette index (depth up to 8)
// or {blue, green, red} packed as 0xRRGGBB (depth 24).
struct bmp_t {
    int width = 1;
    int height = 1;
    int depth = 24;
    std::vector<std::uint32_t> palette{}; // 0x00RRGGBB
    std::function<std::uint32_t(int x, int y)> pixel = [](int, int) { return 0xFFFFFFu; };
    std::uint32_t info_size = 40;
    std::uint32_t compression = 0;
    bool negative_height = false;
    bool count_colours = true;          // the colour count names the palette (else 0)
    std::int64_t colour_count = -1;     // overrides the count
    std::int64_t pixel_offset = -1;     // overrides the offset
    std::size_t cut = 0;                // bytes cut from the end

    std::string bytes() const {
        const std::size_t header_end = 14 + info_size;
        const std::size_t row_bytes = ((std::size_t(depth) * std::size_t(width) + 7) / 8 + 3) / 4 * 4;
        const std::size_t rows_at = header_end + 4 * palette.size();
        std::string s(rows_at + row_bytes * std::size_t(height), '\0');
        s[0] = 'B';
        s[1] = 'M';
        put32(s, 2, std::uint32_t(s.size()));
        put32(s, 10, pixel_offset >= 0 ? std::uint32_t(pixel_offset) : std::uint32_t(rows_at));
        put32(s, 14, info_size);
        put32(s, 18, std::uint32_t(width));
        put32(s, 22, negative_height ? std::uint32_t(-height) : std::uint32_t(height));
        put16(s, 26, 1);
        put16(s, 28, std::uint16_t(depth));
        put32(s, 30, compression);
        put32(s, 46, colour_count >= 0 ? std::uint32_t(colour_count)
                                       : (count_colours ? std::uint32_t(palette.size()) : 0u));
        for (std::size_t i = 0; i < palette.size(); ++i)
            put32(s, header_end + 4 * i, palette[i]);
        for (int y = 0; y < height; ++y) {
            const std::size_t row = rows_at + row_bytes * std::size_t(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = pixel(x, y);
                if (depth == 24) {
                    s[row + 3 * std::size_t(x)] = char(v & 0xFF);
                    s[row + 3 * std::size_t(x) + 1] = char((v >> 8) & 0xFF);
                    s[row + 3 * std::size_t(x) + 2] = char((v >> 16) & 0xFF);
                } else {
                    for (int i = 0; i < depth; ++i) {
                        if (v >> (depth - 1 - i) & 1u) {
                            const std::size_t b = std::size_t(depth) * std::size_t(x) + std::size_t(i);
                            s[row + b / 8] = char(std::uint8_t(s[row + b / 8]) | (0x80u >> (b % 8)));
                        }
                    }
                }
            }
        }
        s.resize(s.size() - cut);
        return s;
    }
};

std::string device_bitmap(const bmp_t& bmp, int bits = 1) {
    return firmware_test::hex(resources::make_device_bitmap(bmp.bytes(), L"pack/logo.bmp", bits));
}

TEST(device_bitmap, converts_these_bitmaps) {
    bmp_t one_bit{16, 16, 1, {0xFFFFFF, 0x000000}, [](int, int y) { return y == 0 ? 1u : 0u; }};
    std::string zeros;
    for (int i = 0; i < 30; ++i)
        zeros += " 00";
    EXPECT_EQ(device_bitmap(one_bit), "10 10 00 00 01 00 FF FF" + zeros) << "palette entry 1 is the black one";

    // 24 bits, 10 wide: source rows of 32 bytes; the output row 1 begins at bit 10.
    bmp_t wide{10, 2, 24, {}, [](int x, int) { return x == 0 ? 0x000000u : 0xFFFFFFu; }};
    EXPECT_EQ(device_bitmap(wide), "0A 02 00 00 01 00 80 20 00");

    // Only green decides: 127 is dark, 128 light.
    const std::uint32_t colours[] = {0xFF7FFF, 0x008000, 0x000000, 0xFFFFFF};
    bmp_t greens{4, 1, 24, {}, [&](int x, int) { return colours[x]; }};
    EXPECT_EQ(device_bitmap(greens), "04 01 00 00 01 00 A0");

    // 1 bit, 33 wide: source rows of 8 bytes.
    bmp_t odd{33, 2, 1, {0x000000, 0xFFFFFF}, [](int, int y) { return y == 0 ? 0u : 1u; }};
    EXPECT_EQ(device_bitmap(odd), "21 02 00 00 01 00 FF FF FF FF 80 00 00 00 00");

    // 8 bits with a colour count of 0: the palette is what lies between the headers and the
    // pixel data.
    bmp_t counted{3, 1, 8, {0x000000, 0xFFFFFF, 0x006400}, [](int x, int) { return std::uint32_t(x); }};
    counted.count_colours = false;
    EXPECT_EQ(device_bitmap(counted), "03 01 00 00 01 00 A0");
    EXPECT_EQ(device_bitmap(counted, 2), "03 01 00 00 02 00 C8");
    EXPECT_EQ(device_bitmap(counted, 8), "03 01 00 00 08 00 FF 00 9B");

    // The larger information headers are read.
    for (std::uint32_t info : {108u, 124u}) {
        bmp_t v{2, 1, 24, {}, [](int x, int) { return x == 0 ? 0u : 0xFFFFFFu; }};
        v.info_size = info;
        EXPECT_EQ(device_bitmap(v), "02 01 00 00 01 00 80") << info;
    }
}

TEST(device_bitmap, refuses_what_it_cannot_convert) {
    const auto plain = [] { return bmp_t{4, 4, 24}; };
    struct refusal_t {
        const char* name;
        std::function<void(bmp_t&)> change;
    };
    const refusal_t refusals[] = {
        {"32 bits", [](bmp_t& b) { b.depth = 32; }},
        {"RLE", [](bmp_t& b) { b.depth = 8; b.palette = {0, 0xFFFFFF}; b.compression = 1; }},
        {"OS/2 header", [](bmp_t& b) { b.info_size = 12; }},
        {"unknown header", [](bmp_t& b) { b.info_size = 56; }},
        {"top-down", [](bmp_t& b) { b.negative_height = true; }},
        {"no width", [](bmp_t& b) { b.width = 0; }},
        {"no height", [](bmp_t& b) { b.height = 0; }},
        {"256 wide", [](bmp_t& b) { b.width = 256; }},
        {"256 high", [](bmp_t& b) { b.height = 256; }},
        {"300 colours", [](bmp_t& b) { b.depth = 8; b.palette = {0, 0xFFFFFF}; b.colour_count = 300; }},
        {"palette past the pixels", [](bmp_t& b) { b.depth = 8; b.palette = {0, 0xFFFFFF}; b.pixel_offset = 54 + 4; }},
        {"palette of 257 entries", [](bmp_t& b) { b.palette.assign(257, 0); b.count_colours = false; }},
        {"rows past the end", [](bmp_t& b) { b.cut = 1; }},
        {"headers cut", [](bmp_t& b) { b.width = 1; b.height = 1; b.cut = 50; }},
    };
    const bmp_t good = plain();
    EXPECT_NO_THROW(resources::make_device_bitmap(good.bytes(), L"logo.bmp", 1));
    for (const auto& r : refusals) {
        bmp_t b = plain();
        r.change(b);
        try {
            resources::make_device_bitmap(b.bytes(), L"pack\\logo.bmp", 1);
            ADD_FAILURE() << r.name << " accepted";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Unsupported bitmap format for file logo.bmp") << r.name;
        }
    }
}

TEST(device_bitmap, checks_a_24_bit_file_of_a_size) {
    const auto folder = std::filesystem::temp_directory_path() / ("lz_bmp_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const bmp_t& b) {
        std::ofstream(folder / name, std::ios::binary) << b.bytes();
        return from_utf8((folder / name).string());
    };
    const auto logo = write("logo.bmp", bmp_t{128, 48, 24});
    const auto mono = write("mono.bmp", bmp_t{128, 48, 1, {0, 0xFFFFFF}});
    EXPECT_TRUE(resources::is_bitmap_24bit_of_size(logo, 128, 48));
    EXPECT_FALSE(resources::is_bitmap_24bit_of_size(logo, 128, 47));
    EXPECT_FALSE(resources::is_bitmap_24bit_of_size(mono, 128, 48));
    EXPECT_FALSE(resources::is_bitmap_24bit_of_size(from_utf8((folder / "none.bmp").string()), 128, 48));
    std::filesystem::remove_all(folder);
}

// ---- WAV --------------------------------------------------------------------------------------

struct wav_t {
    std::uint32_t rate = 16000;
    std::uint16_t bits = 16;
    std::uint16_t channels = 1;
    std::uint16_t format = 1;
    std::uint32_t format_size = 16;
    std::string samples;
    std::string before_data; // whole chunks
    bool with_data = true;
    std::int64_t data_size = -1;
    const char* riff = "RIFF";

    std::string bytes() const {
        std::string s(20 + format_size, '\0');
        s.replace(0, 4, riff);
        s.replace(8, 4, "WAVE");
        s.replace(12, 4, "fmt ");
        put32(s, 16, format_size);
        if (format_size >= 16) {
            put16(s, 20, format);
            put16(s, 22, channels);
            put32(s, 24, rate);
            put16(s, 34, bits);
        }
        s += before_data;
        if (with_data) {
            std::string head(8, '\0');
            head.replace(0, 4, "data");
            put32(head, 4, data_size >= 0 ? std::uint32_t(data_size) : std::uint32_t(samples.size()));
            s += head + samples;
        }
        put32(s, 4, std::uint32_t(s.size() - 8));
        return s;
    }
};

std::string samples16(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    }
    return s;
}

std::string send_sound(const wav_t& wav, int volume) {
    recording_sender_t sender({{L"script.txt", "(sound 32 \"v.wav\" " + std::to_string(volume) + ")"},
                               {L"v.wav", wav.bytes()}});
    return run_script(sender);
}

TEST(device_sound, converts_samples_at_a_volume) {
    wav_t w16;
    w16.samples = samples16({0, 32767, -32768, 256, -1});
    EXPECT_EQ(send_sound(w16, 100), "data 32+0: 80 FF 00 81 7F");
    EXPECT_EQ(send_sound(w16, 50), "data 32+0: 80 BF 40 80 80");

    wav_t w8;
    w8.bits = 8;
    w8.samples = "\x81\x10\x80";
    EXPECT_EQ(send_sound(w8, 200), "data 32+0: 02 20 00");
    EXPECT_EQ(send_sound(w8, 100), "data 32+0: 81 10 80");

    // Other chunks before the data are skipped, however long.
    wav_t listed = w16;
    std::string list(8, '\0');
    list.replace(0, 4, "LIST");
    put32(list, 4, 300);
    listed.before_data = list + std::string(300, 'x');
    EXPECT_EQ(send_sound(listed, 100), "data 32+0: 80 FF 00 81 7F");

    // An odd byte count keeps the whole samples.
    wav_t odd = w16;
    odd.samples += 'z';
    EXPECT_EQ(send_sound(odd, 100), "data 32+0: 80 FF 00 81 7F");
}

TEST(device_sound, refuses_these_files) {
    const auto refused = [](std::function<void(wav_t&)> change) {
        wav_t w;
        w.samples = samples16({1, 2});
        change(w);
        return send_sound(w, 100);
    };
    const auto error = [](const std::string& text) { return " | Invalid WAV file. (" + text + " v.wav)"; };
    EXPECT_EQ(refused([](wav_t& w) { w.riff = "RIFX"; }), error(""));
    EXPECT_EQ(refused([](wav_t& w) { w.format_size = 12; }), error("Unsupported WAV format"));
    EXPECT_EQ(refused([](wav_t& w) { w.format_size = 130; }), error("Unsupported WAV format"));
    EXPECT_EQ(refused([](wav_t& w) { w.format = 3; }), error("Cannot read encoding different from PCM"));
    EXPECT_EQ(refused([](wav_t& w) { w.channels = 2; }), error("Cannot read stereo audio"));
    EXPECT_EQ(refused([](wav_t& w) { w.rate = 44100; }), error("Data rate is not 16kHz"));
    EXPECT_EQ(refused([](wav_t& w) { w.bits = 24; }), error("Data requires 8 or 16 bit samples"));
    EXPECT_EQ(refused([](wav_t& w) { w.with_data = false; }), error("Rotten chunk found inside file"));
    EXPECT_EQ(refused([](wav_t& w) { w.data_size = 5; }), error("Rotten chunk found inside file"));
    EXPECT_EQ(refused([](wav_t& w) { w.data_size = 0x7FFFFFFF; }), error("Rotten chunk found inside file"));
    // A format chunk beyond the minimum is read whole.
    EXPECT_EQ(refused([](wav_t& w) { w.format_size = 18; }), "data 32+0: 80 80");
}

// ---- the sender's commands ------------------------------------------------------------------

std::string send(const files_t& files, const std::wstring& top = L"script.txt") {
    recording_sender_t sender(files);
    return run_script(sender, top);
}

TEST(resource_sender, texts_pass_their_bytes_untouched) {
    EXPECT_EQ(send({{L"script.txt", "(file 4096 \"t.txt\")"}, {L"t.txt", "(text 16 \"Ciao\")"}}),
              "data 16+4096: 43 69 61 6F 00");
    EXPECT_EQ(send({{L"script.txt", "(text 0 \"\xC3\xA9\")"}}), "data 0+0: C3 A9 00");
    EXPECT_EQ(send({{L"script.txt", "(text 0 \"a\\x00;b\")"}}), "data 0+0: 61 00");
    EXPECT_EQ(send({{L"script.txt", "(text 0 \"\")"}}), "data 0+0: 00");
}

TEST(resource_sender, bitmaps_are_named_from_the_root_sounds_from_the_script_folder) {
    const std::string bmp = bmp_t{1, 1, 24, {}, [](int, int) { return 0u; }}.bytes();
    wav_t wav;
    wav.samples = samples16({0});
    EXPECT_EQ(send({{L"sub/script.txt", "(bitmap 5 \"logo.bmp\")(sound 7 \"v.wav\")"},
                    {L"logo.bmp", bmp},
                    {L"sub/v.wav", wav.bytes()}},
                   L"sub/script.txt"),
              "data 5+0: 01 01 00 00 01 00 80; data 7+0: 80");
    // A bitmap in the script's folder is not found there.
    EXPECT_EQ(send({{L"sub/script.txt", "(bitmap 5 \"logo.bmp\")"}, {L"sub/logo.bmp", bmp}}, L"sub/script.txt"),
              " | Cannot open archive entry logo.bmp");
    // A refused bitmap writes nothing and ends the run.
    EXPECT_EQ(send({{L"script.txt", "(bitmap 5 \"logo.bmp\")(text 0 \"x\")"}, {L"logo.bmp", "BM"}}),
              " | Unsupported bitmap format for file logo.bmp");
}

TEST(resource_sender, register_scripts_go_as_command_streams) {
    // Compiled from the package, named from the running script's folder.
    EXPECT_EQ(send({{L"sub/script.txt", "(cmos 8 \"s.ini\")"}, {L"sub/s.ini", "[X]\nEXPORT = S\n[S]\nDELAY = 1\n"}},
                   L"sub/script.txt"),
              "commands 8 46 64: 03 00 06 00 04 00 02 00 01 00 04 00");
    EXPECT_EQ(send({{L"script.txt", "(cmos 8 \"s.ini\")"}, {L"s.ini", "[S]\nREG = 1\n"}}),
              " | Wrong number of parameters for REG in file s.ini at line 2 ");
}

TEST(resource_sender, fonts_write_a_glyph_at_each_code) {
    if (const std::string why = fonttest::why_pixels_differ(); !why.empty())
        GTEST_SKIP() << why;
    // The defaults: height 20, width 6, one bit a pixel.
    EXPECT_EQ(send({{L"script.txt", "(font \"DejaVu Sans\" 65 66)"}}).substr(0, 28), "data 65+0: 08 10 41 00 01 00");
}

TEST(resource_sender, a_folder_package_reads_only_inside_its_folder) {
    const auto folder = std::filesystem::temp_directory_path() / ("lz_pack_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "pack");
    std::ofstream(folder / "secret.txt") << "(text 0 \"secret\")";
    std::ofstream(folder / "pack" / "script.txt") << "(text 0 \"in\")\n(file 0 \"../secret.txt\")";
    class folder_sender_t : public resources::parser_sender_t {
    public:
        using parser_sender_t::parser_sender_t;
        std::vector<std::string> calls;
        void write_data(int, const char* data, int) override { calls.push_back(data); }
    };
    folder_sender_t sender(vfs::make_file_system_std(from_utf8((folder / "pack").string())));
    const std::string out = run_script(sender);
    EXPECT_EQ(out.substr(0, 5), "in | ");
    EXPECT_EQ(out.find("secret\""), std::string::npos);

    // A file above 16 MiB is refused before it is read, in a folder as in an archive.
    {
        std::ofstream big(folder / "pack" / "big.wav", std::ios::binary);
        big.seekp((std::streamoff(16) << 20));
        big.put('x');
    }
    folder_sender_t large(vfs::make_file_system_std(from_utf8((folder / "pack").string())));
    EXPECT_EQ(run_script(large, L"big.wav"), " | Cannot open file big.wav");
    EXPECT_EQ(send({{L"script.txt", "(sound 0 \"big.wav\")"}, {L"big.wav", std::string((16 << 20) + 1, 'x')}}),
              " | Cannot open file big.wav");

    folder_sender_t missing(vfs::make_file_system_std(from_utf8((folder / "pack").string())));
    EXPECT_EQ(run_script(missing, L"none.txt"), " | Cannot open file none.txt");
    std::filesystem::remove_all(folder);
}

} // namespace
