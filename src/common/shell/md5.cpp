#include "shell/md5.hpp"

void md5_init(md5_context_t* context)
{
    mbedtls_md5_init(&context->state);
    mbedtls_md5_starts_ret(&context->state);
}

void md5_update(const void* data, std::size_t length, md5_context_t* context)
{
    if (length > 0)
        mbedtls_md5_update_ret(&context->state, static_cast<const unsigned char*>(data), length);
}

void md5_process_block(const void* data, std::size_t length, md5_context_t* context)
{
    md5_update(data, length, context);
}

void* md5_finish(md5_context_t* context, void* out)
{
    mbedtls_md5_finish_ret(&context->state, static_cast<unsigned char*>(out));
    mbedtls_md5_free(&context->state);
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
