#include "shell/file_system.hpp"

#include "base/assert.hpp"
#include "base/text.hpp"
#include "core/input_file.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <minizip/unzip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace vfs {

// ---- document errors -------------------------------------------------------------

file_error_t::file_error_t(const std::wstring& message)
    : std::runtime_error(to_utf8(message)), message_(message)
{
}

namespace {

std::mutex& hook_mutex()
{
    static std::mutex m;
    return m;
}

document_error_hook_t& error_hook()
{
    static document_error_hook_t hook;
    return hook;
}

std::mutex& limits_mutex()
{
    static std::mutex m;
    return m;
}

archive_limits_t& limits_store()
{
    static archive_limits_t limits;
    return limits;
}

// Reading chunk: entries are appended as their bytes arrive, so a stated size that
// the data does not back never makes a large allocation.
constexpr std::size_t chunk_size = 64 * 1024;

// The files of a folder the program reads (project resources) stay far below this.
constexpr std::uint64_t resource_file_limit = std::uint64_t(1) << 30;

bool ascii_equal_ignore_case(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'a' && x <= L'z')
            x = static_cast<wchar_t>(x - L'a' + L'A');
        if (y >= L'a' && y <= L'z')
            y = static_cast<wchar_t>(y - L'a' + L'A');
        if (x != y)
            return false;
    }
    return true;
}

bool ends_with(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool is_valid_utf8(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned c = *p;
        int more;
        char32_t cp;
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += more + 1;
    }
    return true;
}

// Archive names are UTF-8 when they decode as such (what this platform writes and
// what the zip UTF-8 flag promises); other bytes are taken as Latin-1.
std::wstring decode_entry_name(const std::string& raw)
{
    if (is_valid_utf8(raw))
        return from_utf8(raw);
    std::wstring name;
    name.reserve(raw.size());
    for (unsigned char c : raw)
        name += static_cast<wchar_t>(c);
    return name;
}

std::wstring refused_name_message(const std::wstring& name)
{
    return format_t(translate(L"Archive entry name refused: %1")) % name;
}

std::wstring too_large_message(const std::wstring& name)
{
    return format_t(translate(L"Archive entry too large: %1")) % name;
}

std::wstring damaged_message(const std::wstring& name)
{
    return format_t(translate(L"Archive entry damaged: %1")) % name;
}

std::wstring archive_too_large_message()
{
    return translate(L"Archive content too large");
}

std::wstring too_many_entries_message()
{
    return translate(L"Archive holds too many entries");
}

enum class read_result_e { archive_e, not_archive_e, refused_e };

// Checks one entry before its data is read: name and stated size. Adds the size to
// the running total.
bool accept_entry(const std::string& raw_name, const std::wstring& name, std::uint64_t stated_size,
                  std::uint64_t& total, const archive_limits_t& limits, std::wstring& error)
{
    if (raw_name.find('\0') != std::string::npos || !is_safe_entry_name(name)) {
        error = refused_name_message(name);
        return false;
    }
    if (stated_size > limits.max_entry_size) {
        error = too_large_message(name);
        return false;
    }
    total += stated_size;
    if (total > limits.max_total_size) {
        error = archive_too_large_message();
        return false;
    }
    return true;
}

// ---- zip -----------------------------------------------------------------------------

// The current entry's information and raw name.
bool zip_current_entry(unzFile zip, unz_file_info64& info, std::string& raw)
{
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    raw.assign(info.size_filename, '\0');
    return unzGetCurrentFileInfo64(zip, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0, nullptr,
                                   0) == UNZ_OK;
}

// Reads the open current entry, whose size the directory states, into `content`.
bool read_zip_entry(unzFile zip, std::uint64_t stated, std::string& content)
{
    content.reserve(static_cast<std::size_t>(stated)); // within the caps, checked before
    std::string buffer(chunk_size, '\0');
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0)
            return false;
        if (n == 0)
            return content.size() == stated;
        if (content.size() + static_cast<std::size_t>(n) > stated)
            return false;
        content.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

// Two passes: the central directory first, so that names and stated sizes (each and
// together) are refused before anything is inflated; then the entries' data, each
// checked against its stated size and its CRC.
read_result_e read_zip(const std::string& path, archive_entries_t& out, std::wstring& error)
{
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr)
        return read_result_e::not_archive_e;
    struct closer_t {
        unzFile z;
        ~closer_t() { unzClose(z); }
    } closer{zip};

    const archive_limits_t limits = get_archive_limits();
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK)
        return read_result_e::not_archive_e;
    std::vector<std::pair<std::wstring, std::uint64_t>> listed;
    std::uint64_t total = 0;
    int rc = unzGoToFirstFile(zip);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        // The count the archive states may lie: the entries themselves are counted.
        if (listed.size() >= limits.max_entry_count) {
            error = too_many_entries_message();
            return read_result_e::refused_e;
        }
        unz_file_info64 info;
        std::string raw;
        if (!zip_current_entry(zip, info, raw)) {
            error = damaged_message(std::wstring());
            return read_result_e::refused_e;
        }
        const std::wstring name = decode_entry_name(raw);
        if (!accept_entry(raw, name, info.uncompressed_size, total, limits, error))
            return read_result_e::refused_e;
        listed.emplace_back(name, info.uncompressed_size);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) {
        error = damaged_message(std::wstring());
        return read_result_e::refused_e;
    }

    archive_entries_t entries;
    rc = unzGoToFirstFile(zip);
    for (const auto& [name, stated] : listed) {
        std::string content;
        if (rc != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
            error = damaged_message(name);
            return read_result_e::refused_e;
        }
        const bool read = read_zip_entry(zip, stated, content);
        const bool crc_ok = unzCloseCurrentFile(zip) == UNZ_OK;
        if (!read || !crc_ok) {
            error = damaged_message(name);
            return read_result_e::refused_e;
        }
        entries.emplace_back(name, std::move(content));
        rc = unzGoToNextFile(zip);
    }
    out = std::move(entries);
    return read_result_e::archive_e;
}

// ---- tar (through libarchive) --------------------------------------------------------

struct archive_closer_t {
    void operator()(archive* a) const { archive_read_free(a); }
};
using archive_ptr_t = std::unique_ptr<archive, archive_closer_t>;

enum class tar_kind_e { plain_e, bzip2_e };

// A libarchive reader of tar (ustar, pax, GNU and v7 forms); the bzip2 kind adds the
// bzip2 filter, which decompresses in small steps as the entries are read.
archive_ptr_t make_tar_reader(tar_kind_e kind)
{
    archive_ptr_t a(archive_read_new());
    if (!a)
        return a;
    archive_read_support_format_tar(a.get());
    if (kind == tar_kind_e::bzip2_e)
        archive_read_support_filter_bzip2(a.get());
    return a;
}

// Appends the open entry's data to `content` in chunks; refuses, before it grows past
// them, content beyond the stated size or beyond what the caps leave.
read_result_e read_tar_entry_data(archive* a, const std::wstring& name, std::uint64_t room, std::string& content,
                                  std::wstring& error)
{
    std::string buffer(chunk_size, '\0');
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
        if (n == 0)
            return read_result_e::archive_e;
        if (n < 0) {
            error = damaged_message(name);
            return read_result_e::refused_e;
        }
        if (content.size() + static_cast<std::size_t>(n) > room) {
            error = too_large_message(name);
            return read_result_e::refused_e;
        }
        content.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

// Reads every entry of an opened tar reader. Regular files and folders are kept; links,
// devices and pipes carry no content of their own and are left out. For a compressed
// tar the decompressed bytes count against the total cap as well.
read_result_e read_tar(archive* a, tar_kind_e kind, archive_entries_t& out, std::wstring& error)
{
    const archive_limits_t limits = get_archive_limits();
    archive_entries_t entries;
    std::uint64_t total = 0;
    std::uint64_t headers = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int rc = archive_read_next_header(a, &entry);
        if (rc == ARCHIVE_EOF)
            break;
        const bool first = headers++ == 0;
        if (first && kind == tar_kind_e::bzip2_e && archive_filter_code(a, 0) != ARCHIVE_FILTER_BZIP2)
            return read_result_e::not_archive_e;
        // The reader recognised a tar when it was opened, so a header it cannot take, the first
        // included (a damaged one, a pax header of megabytes), is damage.
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
            error = damaged_message(std::wstring());
            return read_result_e::refused_e;
        }
        if (headers > limits.max_entry_count) {
            error = too_many_entries_message();
            return read_result_e::refused_e;
        }

        const char* pathname = archive_entry_pathname(entry);
        const std::string raw = pathname ? pathname : "";
        const std::wstring name = decode_entry_name(raw);
        const la_int64_t stated_signed = archive_entry_size(entry);
        const std::uint64_t stated = stated_signed > 0 ? static_cast<std::uint64_t>(stated_signed) : 0;
        // libarchive gives a hard link no file type, so it is left out with the others.
        const auto type = archive_entry_filetype(entry);
        const bool folder = type == AE_IFDIR;
        const bool regular = type == AE_IFREG;
        if (!regular && !folder)
            continue; // the reader skips the entry's data with the next header
        if (kind == tar_kind_e::bzip2_e &&
            static_cast<std::uint64_t>(archive_filter_bytes(a, 0)) + stated > limits.max_total_size) {
            error = archive_too_large_message();
            return read_result_e::refused_e;
        }
        if (!accept_entry(raw, name, folder ? 0 : stated, total, limits, error))
            return read_result_e::refused_e;
        std::string content;
        if (!folder)
            content.reserve(static_cast<std::size_t>(stated)); // within the caps, checked above
        if (!folder && read_tar_entry_data(a, name, stated, content, error) != read_result_e::archive_e)
            return read_result_e::refused_e;
        entries.emplace_back(name, std::move(content));
    }
    out = std::move(entries);
    return read_result_e::archive_e;
}

read_result_e read_tar_file(const std::string& path, tar_kind_e kind, archive_entries_t& out, std::wstring& error)
{
    archive_ptr_t a = make_tar_reader(kind);
    if (!a || archive_read_open_filename(a.get(), path.c_str(), chunk_size) != ARCHIVE_OK)
        return read_result_e::not_archive_e;
    return read_tar(a.get(), kind, out, error);
}

bool finish_read(read_result_e result, std::wstring& reason, std::wstring* error)
{
    if (result != read_result_e::refused_e)
        reason.clear();
    if (error)
        *error = reason;
    return result == read_result_e::archive_e;
}

// ---- folders -----------------------------------------------------------------------------

bool path_within(const fs::path& inner, const fs::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end())
            break; // trailing separator of the outer path
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

// The name's parts below the root, or nullopt for an absolute name, a drive, a ".."
// part or an empty name. "\" counts as a separator.
std::optional<fs::path> relative_parts(const std::wstring& name)
{
    if (!is_safe_entry_name(name))
        return std::nullopt;
    std::wstring normal = name;
    std::replace(normal.begin(), normal.end(), L'\\', L'/');
    return fs::path(to_utf8(normal));
}

// The real path of `name` under `root`, when it stays inside the root after links
// are followed.
std::optional<fs::path> resolve_inside(const std::wstring& root, const std::wstring& name)
{
    const auto rel = relative_parts(name);
    if (!rel)
        return std::nullopt;
    std::error_code ec;
    fs::path base = root.empty() ? fs::current_path(ec) : fs::path(to_utf8(root));
    if (ec)
        return std::nullopt;
    const fs::path base_real = fs::weakly_canonical(fs::absolute(base, ec), ec);
    if (ec)
        return std::nullopt;
    const fs::path target = fs::weakly_canonical(base_real / *rel, ec);
    if (ec || !path_within(target, base_real))
        return std::nullopt;
    return target;
}

// A missing file of a folder package is looked for under a name equal ignoring the case
// of a-z in the same folder (scripts name their files upper-cased, as archives compare
// names): the first such entry in name order, when it still lies inside the root.
std::optional<fs::path> with_case_fallback(const std::wstring& root, const std::wstring& name)
{
    auto path = resolve_inside(root, name);
    std::error_code ec;
    if (!path || fs::exists(*path, ec))
        return path;
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    const std::string wanted = lower(path->filename().string());
    std::vector<fs::path> matches;
    for (fs::directory_iterator it(path->parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (lower(it->path().filename().string()) == wanted)
            matches.push_back(it->path());
    if (matches.empty())
        return path;
    std::sort(matches.begin(), matches.end());
    std::wstring relative = name;
    const std::size_t cut = relative.find_last_of(L"/\\");
    relative = (cut == std::wstring::npos ? std::wstring() : relative.substr(0, cut + 1)) +
               from_utf8(matches.front().filename().string());
    return resolve_inside(root, relative);
}

std::wstring not_opened_message(const std::wstring& name)
{
    return std::wstring(translate(L"Cannot open file ")) + get_file_name(name);
}

} // namespace

document_error_hook_t set_document_error_hook(document_error_hook_t hook)
{
    std::lock_guard<std::mutex> lock(hook_mutex());
    std::swap(error_hook(), hook);
    return hook;
}

void raise_document_error(const std::wstring& message)
{
    document_error_hook_t hook;
    {
        std::lock_guard<std::mutex> lock(hook_mutex());
        hook = error_hook();
    }
    if (hook)
        hook(message);
    throw file_error_t(message);
}

archive_limits_t set_archive_limits(const archive_limits_t& limits)
{
    std::lock_guard<std::mutex> lock(limits_mutex());
    const archive_limits_t previous = limits_store();
    limits_store() = limits;
    return previous;
}

archive_limits_t get_archive_limits()
{
    std::lock_guard<std::mutex> lock(limits_mutex());
    return limits_store();
}

// ---- file_system_imp_t ---------------------------------------------------------------------

file_system_imp_t::file_system_imp_t(archive_entries_t entries, std::wstring refusal)
    : entries_(std::move(entries)), refusal_(std::move(refusal))
{
    if (!refusal_.empty())
        entries_.clear();
}

const archive_entry_t* file_system_imp_t::find(const std::wstring& name) const
{
    for (const auto& entry : entries_)
        if (ascii_equal_ignore_case(entry.first, name))
            return &entry;
    return nullptr;
}

std::string file_system_imp_t::read_file(const std::wstring& name)
{
    if (!refusal_.empty())
        raise_document_error(refusal_);
    if (const archive_entry_t* entry = find(name))
        return entry->second;
    raise_document_error(std::wstring(translate(L"Cannot open archive entry ")) + get_file_name(name));
}

bool file_system_imp_t::exists(const std::wstring& name) { return find(name) != nullptr; }

int file_system_imp_t::get_count() { return static_cast<int>(entries_.size()); }

std::wstring file_system_imp_t::get_name(int index)
{
    LZ_ASSERT(index >= 0 && static_cast<std::size_t>(index) < entries_.size());
    return entries_[static_cast<std::size_t>(index)].first;
}

// ---- file_system_std_t ---------------------------------------------------------------------

file_system_std_t::file_system_std_t(std::wstring root) : root_(std::move(root)) {}

std::string file_system_std_t::read_file(const std::wstring& name)
{
    const auto path = with_case_fallback(root_, name);
    if (!path)
        raise_document_error(format_t(translate(L"File name refused: %1")) % name);
    std::string content;
    if (!stdext::read_input_file(path->string(), resource_file_limit, content))
        raise_document_error(not_opened_message(name));
    return content;
}

bool file_system_std_t::exists(const std::wstring& name)
{
    const auto path = with_case_fallback(root_, name);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

std::unique_ptr<file_system_t> make_file_system_std(const std::wstring& root)
{
    return std::make_unique<file_system_std_t>(root);
}

// ---- opening -----------------------------------------------------------------------------

bool read_archive_entries(const std::wstring& path, archive_entries_t& out, std::wstring* error)
{
    std::wstring reason;
    const std::string narrow = to_utf8(path);
    // A FIFO or device is no archive, and opening it must not wait for a writer.
    if (!stdext::input_file_t(narrow, std::numeric_limits<std::uint64_t>::max()))
        return finish_read(read_result_e::not_archive_e, reason, error);
    const std::wstring lower = to_lower_ascii(path);
    read_result_e result;
    if (ends_with(lower, L".tar"))
        result = read_tar_file(narrow, tar_kind_e::plain_e, out, reason);
    else if (ends_with(lower, L".txt"))
        result = read_result_e::not_archive_e;
    else
        result = read_zip(narrow, out, reason);
    return finish_read(result, reason, error);
}

bool read_tar_bz2_bytes(const std::string& bytes, archive_entries_t& out, std::wstring* error)
{
    std::wstring reason;
    read_result_e result = read_result_e::not_archive_e;
    archive_ptr_t a = make_tar_reader(tar_kind_e::bzip2_e);
    if (a && archive_read_open_memory(a.get(), bytes.data(), bytes.size()) == ARCHIVE_OK)
        result = read_tar(a.get(), tar_kind_e::bzip2_e, out, reason);
    return finish_read(result, reason, error);
}

bool read_tar_bz2_entries(const std::wstring& path, archive_entries_t& out, std::wstring* error)
{
    std::wstring reason;
    const read_result_e result = read_tar_file(to_utf8(path), tar_kind_e::bzip2_e, out, reason);
    return finish_read(result, reason, error);
}

std::unique_ptr<file_system_t> open_file_system(const std::wstring& path)
{
    archive_entries_t entries;
    std::wstring refusal;
    if (read_archive_entries(path, entries, &refusal))
        return std::make_unique<file_system_imp_t>(std::move(entries));
    if (!refusal.empty()) {
        debug_trace((L"Archive refused: " + path + L": " + refusal + L"\n").c_str());
        return std::make_unique<file_system_imp_t>(archive_entries_t(), refusal);
    }
    return make_file_system_std(get_folder(path));
}

bool is_safe_entry_name(const std::wstring& name)
{
    if (name.empty() || name.find(L'\0') != std::wstring::npos)
        return false;
    if (name[0] == L'/' || name[0] == L'\\')
        return false;
    if (name.size() >= 2 && name[1] == L':' &&
        ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z')))
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of(L"/\\", start);
        const std::wstring part = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (part == L"..")
            return false;
        if (end == std::wstring::npos)
            return true;
        start = end + 1;
    }
}

// ---- extraction -------------------------------------------------------------------------

namespace {

// Creates the folders of `rel` below `root` one by one. A part that exists as a link
// must lead to a folder inside the root.
bool make_folders_inside(const fs::path& root, const fs::path& rel, fs::path& result)
{
    fs::path current = root;
    for (const auto& part : rel) {
        if (part.empty() || part == ".")
            continue;
        current /= part;
        std::error_code ec;
        const auto status = fs::symlink_status(current, ec);
        if (fs::is_symlink(status)) {
            const fs::path real = fs::canonical(current, ec);
            if (ec || !path_within(real, root) || !fs::is_directory(real, ec))
                return false;
        } else if (fs::exists(status)) {
            if (!fs::is_directory(status))
                return false;
        } else if (::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    result = current;
    return true;
}

bool write_whole_file(const fs::path& path, const std::string& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
}

} // namespace

bool extract_entries(const archive_entries_t& entries, const std::wstring& target_folder, std::wstring* error)
{
    std::wstring reason;
    auto fail = [&](std::wstring message) {
        if (error)
            *error = std::move(message);
        return false;
    };
    for (const auto& entry : entries)
        if (!is_safe_entry_name(entry.first))
            return fail(refused_name_message(entry.first));

    std::error_code ec;
    const fs::path target(to_utf8(target_folder));
    fs::create_directories(target, ec);
    const fs::path root = fs::canonical(target, ec);
    if (ec)
        return fail(format_t(translate(L"Cannot create folder %1")) % target_folder);

    for (const auto& [name, content] : entries) {
        std::wstring normal = name;
        std::replace(normal.begin(), normal.end(), L'\\', L'/');
        const bool folder = normal.back() == L'/';
        const fs::path rel = fs::path(to_utf8(normal)).lexically_normal();
        fs::path place;
        if (folder) {
            if (!make_folders_inside(root, rel, place))
                return fail(refused_name_message(name));
            continue;
        }
        fs::path parent;
        if (!make_folders_inside(root, rel.parent_path(), parent))
            return fail(refused_name_message(name));
        if (!write_whole_file(parent / rel.filename(), content))
            return fail(format_t(translate(L"Cannot write file %1")) % name);
    }
    if (error)
        error->clear();
    return true;
}

bool extract_archive(const std::wstring& archive_path, const std::wstring& target_folder, std::wstring* error)
{
    archive_entries_t entries;
    std::wstring reason;
    if (!read_archive_entries(archive_path, entries, &reason)) {
        if (reason.empty())
            reason = format_t(translate(L"Cannot open archive %1")) % archive_path;
        if (error)
            *error = reason;
        return false;
    }
    return extract_entries(entries, target_folder, error);
}

std::int64_t get_stream_size(std::istream& stream)
{
    stream.clear();
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    stream.seekg(0, std::ios::beg);
    if (size < 0 || !stream)
        return -1;
    return static_cast<std::int64_t>(size);
}

// ---- zip_reader_t ----------------------------------------------------------------------------

zip_reader_t::~zip_reader_t() { close(); }

bool zip_reader_t::open(const std::string& path)
{
    close();
    error_.clear();
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr)
        return false;
    handle_ = zip;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        close();
        return false;
    }
    if (global.number_entry > get_archive_limits().max_entry_count) {
        error_ = too_many_entries_message();
        close();
        return false;
    }
    int rc = unzGoToFirstFile(zip);
    for (ZPOS64_T read = 0; read < global.number_entry && rc == UNZ_OK; ++read) {
        unz_file_info64 info;
        rc = unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        if (rc != UNZ_OK)
            break;
        std::string name(info.size_filename, '\0');
        rc = unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                     nullptr, 0);
        if (rc != UNZ_OK)
            break;
        if (name.find('\0') != std::string::npos || !is_safe_entry_name(decode_entry_name(name))) {
            error_ = refused_name_message(decode_entry_name(name));
            close();
            return false;
        }
        if (!name.empty() && (name.back() == '/' || name.back() == '\\'))
            folders_.push_back(std::move(name));
        else
            entries_.push_back(std::move(name));
        rc = unzGoToNextFile(zip);
    }
    return true;
}

void zip_reader_t::close()
{
    if (handle_ == nullptr)
        return;
    entries_.clear();
    folders_.clear();
    extracted_ = 0;
    close_current();
    unzClose(static_cast<unzFile>(handle_));
    handle_ = nullptr;
}

bool zip_reader_t::select(const std::string& name)
{
    if (handle_ == nullptr)
        return false;
    close_current();
    if (name.size() >= 256)
        return false;
    auto* zip = static_cast<unzFile>(handle_);
    if (unzLocateFile(zip, name.c_str(), 2) != UNZ_OK) // 2: a-z compared ignoring case
        return false;
    current_open_ = unzOpenCurrentFile(zip) == UNZ_OK;
    return current_open_;
}

void zip_reader_t::close_current()
{
    if (!current_open_)
        return;
    unzCloseCurrentFile(static_cast<unzFile>(handle_));
    current_open_ = false;
}

std::uint64_t zip_reader_t::current_size() const
{
    if (!current_open_)
        return 0;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(static_cast<unzFile>(handle_), &info, nullptr, 0, nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return 0;
    return info.uncompressed_size;
}

bool zip_reader_t::extract(std::ostream& out)
{
    if (!current_open_)
        return false;
    error_.clear();
    const std::uint64_t size = current_size();
    const archive_limits_t limits = get_archive_limits();
    if (size > limits.max_entry_size) {
        error_ = too_large_message(std::wstring());
        return false;
    }
    if (extracted_ + size > limits.max_total_size) {
        error_ = archive_too_large_message();
        return false;
    }
    std::string buffer(chunk_size, '\0');
    std::uint64_t written = 0;
    bool ok = true;
    while (written < size) {
        const unsigned want = static_cast<unsigned>(std::min<std::uint64_t>(size - written, buffer.size()));
        const int n = unzReadCurrentFile(static_cast<unzFile>(handle_), buffer.data(), want);
        if (n <= 0) {
            ok = n == 0 && written == size;
            break;
        }
        out.write(buffer.data(), n);
        written += static_cast<unsigned>(n);
    }
    extracted_ += written;
    if (written != size)
        ok = false;
    out.flush();
    if (!ok)
        error_ = damaged_message(std::wstring());
    return ok && static_cast<bool>(out);
}

// ---- paths and files -----------------------------------------------------------------------

std::wstring get_folder(const std::wstring& path)
{
    const std::size_t pos = path.find_last_of(L"\\/:");
    return pos == std::wstring::npos ? std::wstring() : path.substr(0, pos);
}

std::wstring get_file_name(const std::wstring& path)
{
    const std::size_t pos = path.find_last_of(L"\\/:");
    return pos == std::wstring::npos ? path : path.substr(pos + 1);
}

std::wstring get_extension(const std::wstring& path)
{
    const std::size_t pos = path.rfind(L'.');
    return pos == std::wstring::npos ? std::wstring() : to_lower_ascii(path.substr(pos + 1));
}

bool file_exists(const std::wstring& path)
{
    struct stat st;
    return ::stat(to_utf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folder_exists(const std::wstring& path)
{
    struct stat st;
    return ::stat(to_utf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_exists(const wchar_t* path) { return file_exists(std::wstring(path ? path : L"")); }

bool folder_exists(const wchar_t* path) { return folder_exists(std::wstring(path ? path : L"")); }

bool make_folder(const std::wstring& path, unsigned mode)
{
    return ::mkdir(to_utf8(path).c_str(), static_cast<mode_t>(mode)) == 0;
}

bool remove_file(const std::wstring& path)
{
    if (::unlink(to_utf8(path).c_str()) == 0)
        return true;
    const int code = errno;
    debug_trace((L"Cannot remove file " + path + L": " + system_error_text(code) + L"\n").c_str());
    return false;
}

bool copy_file(const std::wstring& new_name, const std::wstring& existing_name)
{
    std::error_code ec;
    fs::copy_file(fs::path(to_utf8(existing_name)), fs::path(to_utf8(new_name)),
                  fs::copy_options::overwrite_existing, ec);
    return !ec;
}

} // namespace vfs
