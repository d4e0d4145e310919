// Safe replacement of a file through a locked temporary beside it.
#include "core/safe_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <stdexcept>

#include <boost/archive/detail/utf8_codecvt_facet.hpp>

namespace stdext {

namespace {

constexpr const char* temporary_suffix = ".tmp";
constexpr std::size_t temporary_digits = 12;
// An empty temporary this young may belong to a writer that has created it and not yet
// locked it.
constexpr std::time_t fresh_seconds = 5;
constexpr int max_links = 40;

std::string folder_of(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

std::string file_name_of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string reason_text(const std::string& target, int error)
{
    return "cannot write " + target + ": " + std::strerror(error);
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

void sync_folder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // best effort: the rename is done either way
        ::close(fd);
    }
}

} // namespace

void replace_file_contents(const std::string& path, const std::string& bytes, file_replacement_t::mode_e mode)
{
    file_replacement_t file(path, mode);
    file.write(bytes.data(), bytes.size());
    file.commit();
}

std::string final_link_target(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < max_links; ++hop) {
        struct stat state {};
        if (::lstat(current.c_str(), &state) != 0 || !S_ISLNK(state.st_mode))
            return current;
        std::vector<char> buffer(static_cast<std::size_t>(state.st_size > 0 ? state.st_size : 255) + 1);
        const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (length < 0 || static_cast<std::size_t>(length) >= buffer.size())
            return current; // changed under us: the checks that follow act on what is there
        const std::filesystem::path link(std::string(buffer.data(), static_cast<std::size_t>(length)));
        current = link.is_absolute() ? link.string() : (std::filesystem::path(folder_of(current)) / link).string();
    }
    throw std::runtime_error(reason_text(path, ELOOP));
}

bool is_temporary_name_of(const std::string& name, const std::string& target_name)
{
    // "." + target name + "." + 12 hexadecimal digits + ".tmp"
    const std::string head = "." + target_name + ".";
    const std::size_t tail = std::strlen(temporary_suffix);
    if (name.size() != head.size() + temporary_digits + tail || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail, tail, temporary_suffix) != 0)
        return false;
    for (std::size_t i = head.size(); i < head.size() + temporary_digits; ++i)
        if (!is_hex_digit(name[i]))
            return false;
    return true;
}

std::size_t remove_stale_temporaries(const std::string& target)
{
    const std::string folder = folder_of(target);
    const std::string target_name = file_name_of(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir))
        if (is_temporary_name_of(entry->d_name, target_name))
            candidates.emplace_back(entry->d_name);
    ::closedir(dir);

    std::size_t removed = 0;
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : candidates) {
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat state {};
        const bool regular = ::fstat(fd, &state) == 0 && S_ISREG(state.st_mode);
        const bool fresh = state.st_size == 0 && now - state.st_mtime < fresh_seconds;
        // A live writer holds the lock until it has renamed or removed its file.
        if (regular && !fresh && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

// ---- the replacement --------------------------------------------------------------------------

file_replacement_t::file_replacement_t(const std::string& path, mode_e mode) : mode_(mode)
{
    target_ = final_link_target(path);

    struct stat state {};
    if (::stat(target_.c_str(), &state) == 0) {
        if (S_ISDIR(state.st_mode))
            fail(EISDIR);
        if (!S_ISREG(state.st_mode))
            throw std::runtime_error("cannot write " + target_ + ": not a regular file");
        // The system decides whether the user may write it; a file without any write bit is
        // read-only for the superuser too.
        const int probe = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (probe < 0)
            fail(errno);
        ::close(probe);
        if ((state.st_mode & 0222) == 0)
            fail(EACCES);
        target_exists_ = true;
        target_mode_ = state.st_mode & 07777;
        target_uid_ = state.st_uid;
        target_gid_ = state.st_gid;
    } else if (errno != ENOENT) {
        fail(errno);
    }

    remove_stale_temporaries(target_);

    const std::string folder = folder_of(target_);
    const std::string head = folder + "/." + file_name_of(target_) + ".";
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const mode_t create_mode = mode_ == mode_e::private_e ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char digits[temporary_digits + 1];
        std::snprintf(digits, sizeof digits, "%08x%04x", static_cast<unsigned>(random()), counter++ & 0xFFFFu);
        const std::string name = head + digits + temporary_suffix;
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, create_mode);
        if (fd_ >= 0) {
            temporary_ = name;
            ::flock(fd_, LOCK_EX | LOCK_NB); // new and ours: cannot be held by anyone else
            return;
        }
        if (errno != EEXIST)
            throw std::runtime_error("cannot create a file in " + folder + ": " + std::strerror(errno));
    }
    throw std::runtime_error("cannot create a temporary file in " + folder);
}

file_replacement_t::~file_replacement_t()
{
    if (!committed_ && !temporary_.empty())
        ::unlink(temporary_.c_str());
    if (fd_ >= 0)
        ::close(fd_);
}

void file_replacement_t::fail(int error) const { throw std::runtime_error(reason_text(target_, error)); }

bool file_replacement_t::write(const char* data, std::size_t size) noexcept
{
    if (error_ != 0 || fd_ < 0)
        return false;
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void file_replacement_t::throw_if_failed() const
{
    if (error_ != 0)
        fail(error_);
}

void file_replacement_t::commit()
{
    throw_if_failed();
    if (fd_ < 0 || committed_)
        throw std::runtime_error("cannot write " + target_ + ": already written");
    if (mode_ == mode_e::private_e) {
        ::fchmod(fd_, 0600);
    } else if (target_exists_) {
        // Best effort: only the superuser may give the file back to its owner.
        if (::fchown(fd_, target_uid_, target_gid_) != 0) {
        }
        ::fchmod(fd_, target_mode_);
    }
    if (::fsync(fd_) != 0)
        error_ = errno;
    // Closing releases the lock; the temporary is renamed at once.
    if (::close(fd_) != 0 && error_ == 0)
        error_ = errno;
    fd_ = -1;
    throw_if_failed();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        throw_if_failed();
    }
    committed_ = true;
    sync_folder(folder_of(target_));
}

// ---- the stream buffer -------------------------------------------------------------------------

namespace {
constexpr std::size_t wide_buffer_size = 16384;

using codecvt_t = std::codecvt<wchar_t, char, std::mbstate_t>;
} // namespace

utf8_file_wstreambuf_t::utf8_file_wstreambuf_t(file_replacement_t& file)
    : file_(file),
      locale_(std::locale::classic(), new boost::archive::detail::utf8_codecvt_facet),
      buffer_(wide_buffer_size)
{
    bytes_.resize(wide_buffer_size * static_cast<std::size_t>(std::use_facet<codecvt_t>(locale_).max_length()));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

utf8_file_wstreambuf_t::~utf8_file_wstreambuf_t() = default;

bool utf8_file_wstreambuf_t::flush_buffer()
{
    if (failed_)
        return false;
    const codecvt_t& codec = std::use_facet<codecvt_t>(locale_);
    const wchar_t* from = pbase();
    const wchar_t* const end = pptr();
    while (from < end) {
        const wchar_t* from_next = from;
        char* to_next = bytes_.data();
        const auto result =
            codec.out(state_, from, end, from_next, bytes_.data(), bytes_.data() + bytes_.size(), to_next);
        if (result == std::codecvt_base::error || (result == std::codecvt_base::partial && from_next == from)) {
            failed_ = true;
            file_.note_failure(EILSEQ); // a character the encoding cannot hold
            break;
        }
        if (!file_.write(bytes_.data(), static_cast<std::size_t>(to_next - bytes_.data()))) {
            failed_ = true;
            break;
        }
        from = from_next;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return !failed_;
}

utf8_file_wstreambuf_t::int_type utf8_file_wstreambuf_t::overflow(int_type c)
{
    if (!flush_buffer())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int utf8_file_wstreambuf_t::sync() { return flush_buffer() ? 0 : -1; }

} // namespace stdext
