#pragma once
// Writers that collect named entries into one archive: a zip file, a tar archive
// compressed with bzip2 into a file (".bz2"), and the same into bytes in memory.
//
// Calling order: create; add_data / add_file any number of times; finish; destroy.
// Every write is checked: a writer whose target could not be created, or that met a
// write error, answers false from every later add and from finish. Sizes are 64-bit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vfs {

class file_system_write_t {
public:
    virtual ~file_system_write_t() = default;
    // Adds an entry holding `content`. The file writers do not support it (false).
    virtual bool add_data(const std::wstring& name, const std::string& content);
    // File writers: copies the file `source` into the entry `name`; false when the
    // source cannot be opened (nothing is added and the writer stays usable).
    // Memory writer: `source` is the entry's text, stored as UTF-8.
    virtual bool add_file(const std::wstring& name, const std::wstring& source) = 0;
    // Completes the archive; true when all of it was written.
    virtual bool finish() = 0;
};

namespace details {
class tar_writer_t;
}

// A writer into a file; add_file copies files from disk.
class file_system_write_imp_t : public file_system_write_t {
public:
    bool add_file(const std::wstring& name, const std::wstring& source) override;
    // False once the target could not be created or a write failed.
    bool good() const { return !broken_; }

protected:
    file_system_write_imp_t() = default;
    // One entry of `size` bytes, modified at `mtime` (seconds since the epoch).
    virtual bool begin_entry(const std::string& name, std::uint64_t size, std::int64_t mtime) = 0;
    virtual bool write_entry(const void* data, std::size_t length) = 0;
    virtual bool end_entry() = 0;

    bool broken_ = false;
    bool finished_ = false;
};

// A zip file (deflate, default level; names in UTF-8 with the zip UTF-8 flag; Zip64
// records for entries of 4 GiB or more). The central directory is written by finish,
// or by the destructor when finish was not called.
class file_system_write_zip_t : public file_system_write_imp_t {
public:
    explicit file_system_write_zip_t(const std::wstring& target);
    ~file_system_write_zip_t() override;
    bool finish() override;

protected:
    bool begin_entry(const std::string& name, std::uint64_t size, std::int64_t mtime) override;
    bool write_entry(const void* data, std::size_t length) override;
    bool end_entry() override;

private:
    void* zip_ = nullptr;
};

// A pax tar archive written to target + ".tar", compressed by finish into the target
// (bzip2, block size 300 kB, work factor 20); the ".tar" file is then deleted. A
// failed finish removes a partial target and keeps the ".tar" file. Destroyed without
// finish, the writer leaves only the complete ".tar" file.
class file_system_write_bz2_t : public file_system_write_imp_t {
public:
    explicit file_system_write_bz2_t(const std::wstring& target);
    ~file_system_write_bz2_t() override;
    bool finish() override;

protected:
    bool begin_entry(const std::string& name, std::uint64_t size, std::int64_t mtime) override;
    bool write_entry(const void* data, std::size_t length) override;
    bool end_entry() override;

private:
    bool close_tar();

    std::string target_;
    std::string tar_path_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<details::tar_writer_t> tar_;
};

// Receives the compressed bytes of the memory writer, in pieces of at most 2048 bytes.
using byte_sink_t = std::function<void(const std::uint8_t* data, std::size_t length)>;

// A pax tar archive built in memory; finish compresses it as one bzip2 stream (block
// size 200 kB, work factor 30) and appends it to the sink. Destroyed without finish,
// it leaves the target untouched.
class file_system_write_mem_t : public file_system_write_t {
public:
    explicit file_system_write_mem_t(byte_sink_t sink);
    ~file_system_write_mem_t() override;
    bool add_data(const std::wstring& name, const std::string& content) override;
    bool add_file(const std::wstring& name, const std::wstring& text) override;
    bool finish() override;

private:
    byte_sink_t sink_;
    std::string image_;
    std::unique_ptr<details::tar_writer_t> tar_;
    bool broken_ = false;
};

// By get_extension of the target: "bz2" gives the tar.bz2 file writer, every other
// extension the zip writer on that very path. The writer exists even when its file
// cannot be created (its adds and finish then answer false).
std::unique_ptr<file_system_write_t> make_archive_writer(const std::wstring& target);
std::unique_ptr<file_system_write_t> make_mem_writer(byte_sink_t sink);
// Appends to `target`, which must outlive the writer.
std::unique_ptr<file_system_write_t> make_mem_writer(std::vector<std::uint8_t>& target);

} // namespace vfs
