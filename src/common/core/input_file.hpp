#pragma once
// Opening a file for reading on the user's word (a plant file, an import, a replay, a
// resource, a settings file): a path can name anything, so the open never waits (a FIFO
// without a writer, a device), and only a regular file (also behind a link, unless links
// are refused) of at most a given size is taken. Everything else is refused with its reason:
// the system's ("No such file or directory"), "not a regular file" or "larger than 1 GiB".
#include <cstdint>
#include <locale>
#include <istream>
#include <memory>
#include <string>

namespace stdext {

class input_file_t {
public:
    enum class links_e { follow_e, refuse_e };

    // Opens and checks the file; on refusal the object is empty and error() tells why.
    input_file_t(const std::string& path, std::uint64_t limit, links_e links = links_e::follow_e);
    ~input_file_t();
    input_file_t(const input_file_t&) = delete;
    input_file_t& operator=(const input_file_t&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    // Why the file was refused or could not be read; empty while all is well.
    const std::string& error() const { return error_; }
    // The system error behind error(); 0 for a refusal of the file's kind or size.
    int error_number() const { return errno_; }
    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }
    int fd() const { return fd_; }

    // Reads the whole file from its start into `bytes`; false (with error()) on a read error
    // or when the file changed its size meanwhile. The bytes are never copied around, so a
    // caller can wipe a secret afterwards.
    bool read_all(std::string& bytes);
    // Up to `size` bytes from `offset`, without moving the file position.
    std::size_t read_at(std::uint64_t offset, char* data, std::size_t size);
    // A stream over the file (from its current position) that owns the descriptor from then on
    // and decodes with `locale`; the object is empty afterwards.
    std::unique_ptr<std::istream> release_stream();
    std::unique_ptr<std::wistream> release_wide_stream(const std::locale& locale);

private:
    int release();

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t limit_ = 0;
    int errno_ = 0;
    std::string error_;
};

// The whole of the file at `path` when it is a regular file of at most `limit` bytes. False
// otherwise, with the reason in `error` (when given).
bool read_input_file(const std::string& path, std::uint64_t limit, std::string& bytes, std::string* error = nullptr);

} // namespace stdext
