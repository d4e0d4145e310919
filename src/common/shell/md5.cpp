#include "shell/md5.hpp"

#include <cstring>

namespace {

constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline std::uint32_t load_le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline void store_le32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The sine-derived constants of RFC 1321, T[i] = floor(abs(sin(i + 1)) * 2^32).
constexpr std::uint32_t k_sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int k_shift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void transform(md5_context_t* ctx, const unsigned char* block)
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = load_le32(block + 4 * i);
    std::uint32_t a = ctx->A, b = ctx->B, c = ctx->C, d = ctx->D;
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        const int round = i / 16;
        switch (round) {
        case 0: f = (b & c) | (~b & d); g = i; break;
        case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        const std::uint32_t t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + k_sine[i] + x[g], k_shift[round][i % 4]);
        a = t;
    }
    ctx->A += a;
    ctx->B += b;
    ctx->C += c;
    ctx->D += d;
}

void add_count(md5_context_t* ctx, std::size_t length)
{
    const std::uint64_t n = length;
    const std::uint32_t low = static_cast<std::uint32_t>(n);
    ctx->total[0] += low;
    ctx->total[1] += static_cast<std::uint32_t>(n >> 32);
    if (ctx->total[0] < low)
        ++ctx->total[1];
}

} // namespace

void md5_init(md5_context_t* context)
{
    context->A = 0x67452301;
    context->B = 0xefcdab89;
    context->C = 0x98badcfe;
    context->D = 0x10325476;
    context->total[0] = context->total[1] = 0;
    context->buffered = 0;
}

void md5_process_block(const void* data, std::size_t length, md5_context_t* context)
{
    const auto* p = static_cast<const unsigned char*>(data);
    add_count(context, length);
    for (std::size_t done = 0; done + 64 <= length; done += 64)
        transform(context, p + done);
}

void md5_update(const void* data, std::size_t length, md5_context_t* context)
{
    if (length == 0)
        return;
    const auto* p = static_cast<const unsigned char*>(data);
    if (context->buffered != 0) {
        const std::size_t left = context->buffered;
        const std::size_t add = length < 128 - left ? length : 128 - left;
        std::memcpy(context->buffer + left, p, add);
        context->buffered += static_cast<std::uint32_t>(add);
        if (context->buffered > 64) {
            const std::size_t whole = context->buffered & ~std::size_t(63);
            md5_process_block(context->buffer, whole, context);
            context->buffered &= 63;
            std::memmove(context->buffer, context->buffer + whole, context->buffered);
        }
        p += add;
        length -= add;
    }
    if (length >= 64) {
        const std::size_t whole = length & ~std::size_t(63);
        md5_process_block(p, whole, context);
        p += whole;
        length -= whole;
    }
    if (length > 0) {
        // Only reached with an empty buffer: either nothing was buffered, or the copy
        // above took all of the input.
        std::memcpy(context->buffer + context->buffered, p, length);
        context->buffered += static_cast<std::uint32_t>(length);
    }
}

void* md5_finish(md5_context_t* context, void* out)
{
    const std::uint32_t bytes = context->buffered;
    add_count(context, bytes);
    const std::size_t pad = bytes < 56 ? 56 - bytes : 120 - bytes;
    context->buffer[bytes] = 0x80;
    std::memset(context->buffer + bytes + 1, 0, pad - 1);
    store_le32(context->buffer + bytes + pad, context->total[0] << 3);
    store_le32(context->buffer + bytes + pad + 4, (context->total[1] << 3) | (context->total[0] >> 29));
    const std::size_t blocks = bytes + pad + 8;
    for (std::size_t done = 0; done < blocks; done += 64)
        transform(context, context->buffer + done);
    auto* o = static_cast<unsigned char*>(out);
    store_le32(o, context->A);
    store_le32(o + 4, context->B);
    store_le32(o + 8, context->C);
    store_le32(o + 12, context->D);
    return out;
}

void* md5_buffer(const void* data, std::size_t length, void* out)
{
    md5_context_t context;
    md5_init(&context);
    md5_update(data, length, &context);
    return md5_finish(&context, out);
}

int md5_stream(std::FILE* file, void* out)
{
    constexpr std::size_t block_size = 4096;
    static_assert(block_size % 64 == 0);
    md5_context_t context;
    md5_init(&context);
    unsigned char block[block_size];
    for (;;) {
        std::size_t sum = 0;
        for (;;) {
            const std::size_t n = std::fread(block + sum, 1, block_size - sum, file);
            sum += n;
            if (sum == block_size)
                break;
            if (n == 0) {
                if (std::ferror(file))
                    return 1;
                break; // end of file
            }
        }
        if (sum < block_size) {
            md5_update(block, sum, &context);
            break;
        }
        md5_process_block(block, block_size, &context);
    }
    md5_finish(&context, out);
    return 0;
}
