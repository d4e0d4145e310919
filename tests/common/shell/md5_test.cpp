#include "shell/md5.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string hex(const unsigned char* digest)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < md5_digest_size; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

std::string digest_at_once(const std::string& data)
{
    unsigned char d[16];
    md5_buffer(data.data(), data.size(), d);
    return hex(d);
}

std::string digest_in_pieces(const std::string& data, std::size_t piece)
{
    md5_context_t ctx;
    md5_init(&ctx);
    for (std::size_t pos = 0; pos < data.size(); pos += piece)
        md5_update(data.data() + pos, std::min(piece, data.size() - pos), &ctx);
    unsigned char d[16];
    EXPECT_EQ(md5_finish(&ctx, d), d);
    return hex(d);
}

struct vector_t {
    std::string input;
    const char* digest;
};

} // namespace

// RFC 1321's test suite, plus lengths around the block and padding boundaries, fed at
// once, one byte at a time and in uneven pieces that straddle blocks.
TEST(md5_test, reference_digests_however_the_input_is_fed)
{
    const vector_t vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(127, 'a'), "020406e1d05cdc2aa287641f7ae2cc39"},
        {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
        {std::string(129, 'a'), "b325dc1c6f5e7a2b7cf465b9feab7948"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.input.size());
        EXPECT_EQ(digest_at_once(v.input), v.digest);
        for (std::size_t piece : {1, 7, 63, 64, 65, 100})
            EXPECT_EQ(digest_in_pieces(v.input, piece), v.digest) << "pieces of " << piece;
    }
}

// md5_stream agrees with the md5sum tool on a file whose length is not a multiple of
// the 4096-byte read block.
TEST(md5_test, stream_agrees_with_md5sum)
{
    char path[] = "/tmp/md5_testXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string data;
    for (int i = 0; i < 3 * 4096 + 1234; ++i)
        data += static_cast<char>((i * 131 + i / 7) & 0xFF);
    ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(fd);

    std::FILE* file = std::fopen(path, "rb");
    ASSERT_NE(file, nullptr);
    unsigned char d[16];
    EXPECT_EQ(md5_stream(file, d), 0);
    std::fclose(file);

    std::FILE* tool = popen((std::string("md5sum ") + path).c_str(), "r");
    ASSERT_NE(tool, nullptr);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, tool), nullptr);
    pclose(tool);
    EXPECT_EQ(hex(d), std::string(line, 32));
    EXPECT_EQ(hex(d), digest_at_once(data));
    unlink(path);
}

TEST(md5_test, stream_reports_a_read_error)
{
    // A folder opens as a stream on Linux, but reading it fails.
    std::FILE* folder = std::fopen("/tmp", "r");
    ASSERT_NE(folder, nullptr);
    unsigned char d[16];
    EXPECT_EQ(md5_stream(folder, d), 1);
    std::fclose(folder);
}

// A copied context digests a common prefix once: each copy goes on on its own.
TEST(md5_test, copied_context_continues_independently)
{
    const std::string prefix(100, 'p');
    md5_context_t first;
    md5_init(&first);
    md5_update(prefix.data(), prefix.size(), &first);
    md5_context_t second = first;
    md5_update("abc", 3, &first);
    md5_process_block(std::string(64, 'q').data(), 64, &second);
    unsigned char d1[16], d2[16];
    md5_finish(&first, d1);
    md5_finish(&second, d2);
    EXPECT_EQ(hex(d1), digest_at_once(prefix + "abc"));
    EXPECT_EQ(hex(d2), digest_at_once(prefix + std::string(64, 'q')));
}
