#pragma once
// MD5 message digest (RFC 1321): a small incremental digest over a caller-owned context.
//
// Used for fingerprints of programmed data and for the MD5 secrets of SIP accounts.
// The context is a plain structure; it may be copied to digest a common prefix once.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <mbedtls/md5.h>

// The digest itself is mbed TLS's MD5; the context wraps its state (chaining values,
// byte count and the pending partial block).
struct md5_context_t {
    mbedtls_md5_context state;
};

constexpr std::size_t md5_digest_size = 16;

// Sets the chaining values and empties the byte count and the buffer.
void md5_init(md5_context_t* context);
// Adds `length` bytes.
void md5_update(const void* data, std::size_t length, md5_context_t* context);
// Whole 64-byte blocks (`length` a multiple of 64), digested like any other input.
void md5_process_block(const void* data, std::size_t length, md5_context_t* context);
// Pads, digests the last blocks and writes the 16-byte digest (A, B, C, D little-endian)
// to `out`. Returns `out`. The context must be initialised again before reuse.
void* md5_finish(md5_context_t* context, void* out);
// Digest of one buffer.
void* md5_buffer(const void* data, std::size_t length, void* out);
// Digest of what remains of an open file. Returns 0, or 1 when reading failed.
int md5_stream(std::FILE* file, void* out);
