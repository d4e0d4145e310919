// Opening files named by the user for reading, without waiting and with a size cap.
#include "core/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ext/stdio_filebuf.h>

namespace stdext {

namespace {

// An input stream that owns its file buffer (and through it the descriptor).
template <class Char>
class fd_stream_t : public std::basic_istream<Char> {
public:
    fd_stream_t(int fd, const std::locale& locale)
        : std::basic_istream<Char>(nullptr), buffer_(fd, std::ios::in | std::ios::binary)
    {
        this->init(&buffer_);
        // Before the first read, so the buffer decodes every byte with it.
        this->imbue(locale);
    }

private:
    __gnu_cxx::stdio_filebuf<Char> buffer_;
};

// "8 MiB", "1 GiB", "100 bytes".
std::string size_text(std::uint64_t bytes)
{
    static const char* const units[] = {"GiB", "MiB", "KiB"};
    for (int shift = 30, i = 0; shift > 0; shift -= 10, ++i)
        if (bytes >= (std::uint64_t(1) << shift) && bytes % (std::uint64_t(1) << shift) == 0)
            return std::to_string(bytes >> shift) + " " + units[i];
    return std::to_string(bytes) + " bytes";
}

} // namespace

input_file_t::input_file_t(const std::string& path, std::uint64_t limit, links_e links) : limit_(limit)
{
    // O_NONBLOCK: opening a FIFO without a writer returns at once (and is refused below).
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == links_e::refuse_e ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        errno_ = errno;
        error_ = std::strerror(errno_);
        return;
    }
    struct stat state {};
    if (::fstat(fd, &state) != 0) {
        errno_ = errno;
        error_ = std::strerror(errno_);
    } else if (!S_ISREG(state.st_mode)) {
        error_ = "not a regular file";
    } else if (static_cast<std::uint64_t>(state.st_size) > limit) {
        error_ = "larger than " + size_text(limit);
    } else {
        // Reads of a regular file never return EAGAIN; the flag goes for the stream's sake.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        fd_ = fd;
        size_ = static_cast<std::uint64_t>(state.st_size);
        return;
    }
    ::close(fd);
}

input_file_t::~input_file_t()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t input_file_t::read_at(std::uint64_t offset, char* data, std::size_t size)
{
    std::size_t used = 0;
    while (fd_ >= 0 && used < size) {
        const ssize_t n = ::pread(fd_, data + used, size - used, static_cast<off_t>(offset + used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    return used;
}

bool input_file_t::read_all(std::string& bytes)
{
    bytes.clear();
    if (fd_ < 0)
        return false;
    // One byte more than measured tells a file that has grown since it was opened.
    bytes.resize(static_cast<std::size_t>(size_) + 1);
    std::size_t used = 0;
    bool ok = true;
    while (used < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + used, bytes.size() - used, static_cast<off_t>(used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            errno_ = errno;
            error_ = std::strerror(errno_);
            ok = false;
        }
        if (n <= 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    if (ok && used != size_) {
        error_ = "the file changed while it was read";
        ok = false;
    }
    return ok;
}

int input_file_t::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

std::unique_ptr<std::istream> input_file_t::release_stream()
{
    if (fd_ < 0)
        return nullptr;
    return std::make_unique<fd_stream_t<char>>(release(), std::locale::classic());
}

std::unique_ptr<std::wistream> input_file_t::release_wide_stream(const std::locale& locale)
{
    if (fd_ < 0)
        return nullptr;
    return std::make_unique<fd_stream_t<wchar_t>>(release(), locale);
}

bool read_input_file(const std::string& path, std::uint64_t limit, std::string& bytes, std::string* error)
{
    input_file_t file(path, limit);
    const bool ok = file && file.read_all(bytes);
    if (!ok) {
        bytes.clear();
        if (error)
            *error = file.error();
    }
    return ok;
}

} // namespace stdext
