#include "shell/archive_writers.hpp"

#include "base/text.hpp"
#include "shell/file_system.hpp"

#include <bzlib.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

namespace vfs {

namespace details {

// Writes a POSIX pax tar archive through a byte sink: ustar headers, and an extended
// header where the name or the size does not fit.
class tar_writer_t {
public:
    using sink_t = std::function<bool(const char* data, std::size_t length)>;
    explicit tar_writer_t(sink_t sink) : sink_(std::move(sink)) {}

    bool begin(const std::string& name, std::uint64_t size, std::int64_t mtime);
    bool write(const void* data, std::size_t length);
    // Completes the entry; an entry given fewer bytes than announced is filled with
    // zeros to keep the archive readable, and the result is false.
    bool end();
    // The two zero blocks that end the archive.
    bool finish();

private:
    static constexpr std::size_t block = 512;
    static constexpr std::uint64_t max_octal_size = 077777777777ULL;

    bool put(const char* data, std::size_t length)
    {
        if (!ok_)
            return false;
        ok_ = sink_(data, length);
        return ok_;
    }
    bool put_zeros(std::size_t length);
    bool put_header(const std::string& name, const std::string& prefix, std::uint64_t size, std::int64_t mtime,
                    char type);
    static void octal(char* field, std::size_t width, std::uint64_t value);
    static std::string pax_record(const std::string& key, const std::string& value);

    sink_t sink_;
    bool ok_ = true;
    bool in_entry_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t written_ = 0;
};

void tar_writer_t::octal(char* field, std::size_t width, std::uint64_t value)
{
    // width - 1 digits and a NUL.
    field[width - 1] = '\0';
    for (std::size_t i = width - 1; i-- > 0;) {
        field[i] = static_cast<char>('0' + (value & 7));
        value >>= 3;
    }
}

std::string tar_writer_t::pax_record(const std::string& key, const std::string& value)
{
    const std::string body = " " + key + "=" + value + "\n";
    std::size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length)
        ++length;
    return std::to_string(length) + body;
}

bool tar_writer_t::put_zeros(std::size_t length)
{
    static const char zeros[block] = {};
    while (length > 0) {
        const std::size_t n = std::min(length, block);
        if (!put(zeros, n))
            return false;
        length -= n;
    }
    return true;
}

bool tar_writer_t::put_header(const std::string& name, const std::string& prefix, std::uint64_t size,
                              std::int64_t mtime, char type)
{
    char h[block] = {};
    std::memcpy(h, name.data(), std::min<std::size_t>(name.size(), 100));
    octal(h + 100, 8, 0644);
    octal(h + 108, 8, 0);
    octal(h + 116, 8, 0);
    octal(h + 124, 12, size > max_octal_size ? 0 : size);
    octal(h + 136, 12, mtime < 0 ? 0 : static_cast<std::uint64_t>(mtime));
    h[156] = type;
    std::memcpy(h + 257, "ustar", 6);
    std::memcpy(h + 263, "00", 2);
    std::memcpy(h + 345, prefix.data(), std::min<std::size_t>(prefix.size(), 155));
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h)
        sum += c;
    octal(h + 148, 7, sum);
    h[155] = ' ';
    return put(h, block);
}

bool tar_writer_t::begin(const std::string& name, std::uint64_t size, std::int64_t mtime)
{
    if (in_entry_ && !end())
        return false;
    std::string field = name;
    std::string prefix;
    std::string records;
    if (name.size() > 100) {
        // Split at a "/" into prefix and name when both parts fit, else a pax path.
        bool split = false;
        for (std::size_t pos = name.find('/'); pos != std::string::npos; pos = name.find('/', pos + 1)) {
            if (pos <= 155 && name.size() - pos - 1 <= 100 && pos + 1 < name.size()) {
                prefix = name.substr(0, pos);
                field = name.substr(pos + 1);
                split = true;
                break;
            }
        }
        if (!split) {
            records += pax_record("path", name);
            field = name.substr(name.size() - std::min<std::size_t>(name.size(), 99));
        }
    }
    if (size > max_octal_size)
        records += pax_record("size", std::to_string(size));
    if (!records.empty()) {
        std::string base = field.substr(field.rfind('/') == std::string::npos ? 0 : field.rfind('/') + 1);
        const std::string pax_name = "PaxHeaders/" + base.substr(0, 88);
        if (!put_header(pax_name, std::string(), records.size(), mtime, 'x') || !put(records.data(), records.size()) ||
            !put_zeros((block - records.size() % block) % block))
            return false;
    }
    if (!put_header(field, prefix, size, mtime, '0'))
        return false;
    in_entry_ = true;
    size_ = size;
    written_ = 0;
    return true;
}

bool tar_writer_t::write(const void* data, std::size_t length)
{
    if (!in_entry_ || length > size_ - written_)
        return false;
    written_ += length;
    return put(static_cast<const char*>(data), length);
}

bool tar_writer_t::end()
{
    if (!in_entry_)
        return false;
    in_entry_ = false;
    const bool complete = written_ == size_;
    std::uint64_t missing = size_ - written_;
    while (missing > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(missing, block));
        if (!put_zeros(n))
            return false;
        missing -= n;
    }
    if (!put_zeros(static_cast<std::size_t>((block - size_ % block) % block)))
        return false;
    return complete;
}

bool tar_writer_t::finish()
{
    if (in_entry_)
        end();
    return put_zeros(2 * block) && ok_;
}

} // namespace details

namespace {

constexpr std::size_t copy_chunk = 64 * 1024;

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

} // namespace

// ---- base ---------------------------------------------------------------------------

bool file_system_write_t::add_data(const std::wstring&, const std::string&) { return false; }

bool file_system_write_imp_t::add_file(const std::wstring& name, const std::wstring& source)
{
    if (broken_ || finished_)
        return false;
    std::FILE* in = std::fopen(to_utf8(source).c_str(), "rb");
    if (in == nullptr)
        return false;
    struct closer_t {
        std::FILE* f;
        ~closer_t() { std::fclose(f); }
    } closer{in};
    struct stat st;
    if (::fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (!begin_entry(to_utf8(name), size, now())) {
        broken_ = true;
        return false;
    }
    std::string buffer(copy_chunk, '\0');
    std::uint64_t left = size;
    bool complete = true;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        const std::size_t n = std::fread(buffer.data(), 1, want, in);
        if (n == 0) {
            complete = false; // the file shrank or could not be read
            break;
        }
        if (!write_entry(buffer.data(), n)) {
            broken_ = true;
            return false;
        }
        left -= n;
    }
    if (!end_entry() && complete) {
        broken_ = true;
        return false;
    }
    return complete;
}

// ---- zip ---------------------------------------------------------------------------

file_system_write_zip_t::file_system_write_zip_t(const std::wstring& target)
{
    zip_ = zipOpen64(to_utf8(target).c_str(), APPEND_STATUS_CREATE);
    broken_ = zip_ == nullptr;
}

file_system_write_zip_t::~file_system_write_zip_t()
{
    if (zip_ != nullptr)
        zipClose(static_cast<zipFile>(zip_), nullptr);
}

bool file_system_write_zip_t::begin_entry(const std::string& name, std::uint64_t size, std::int64_t mtime)
{
    if (zip_ == nullptr)
        return false;
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    const std::time_t t = static_cast<std::time_t>(mtime);
    std::tm local;
    if (::localtime_r(&t, &local) != nullptr) {
        info.tmz_date.tm_sec = static_cast<unsigned>(local.tm_sec);
        info.tmz_date.tm_min = static_cast<unsigned>(local.tm_min);
        info.tmz_date.tm_hour = static_cast<unsigned>(local.tm_hour);
        info.tmz_date.tm_mday = static_cast<unsigned>(local.tm_mday);
        info.tmz_date.tm_mon = static_cast<unsigned>(local.tm_mon);
        info.tmz_date.tm_year = static_cast<unsigned>(local.tm_year + 1900);
    }
    constexpr uLong utf8_name_flag = 1u << 11;
    const int zip64 = size >= 0xFFFFFFFFull ? 1 : 0;
    return zipOpenNewFileInZip4_64(static_cast<zipFile>(zip_), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                   nullptr, 0, 0, utf8_name_flag, zip64) == ZIP_OK;
}

bool file_system_write_zip_t::write_entry(const void* data, std::size_t length)
{
    const auto* p = static_cast<const char*>(data);
    while (length > 0) {
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(length, UINT_MAX / 2));
        if (zipWriteInFileInZip(static_cast<zipFile>(zip_), p, n) != ZIP_OK)
            return false;
        p += n;
        length -= n;
    }
    return true;
}

bool file_system_write_zip_t::end_entry() { return zipCloseFileInZip(static_cast<zipFile>(zip_)) == ZIP_OK; }

bool file_system_write_zip_t::finish()
{
    if (finished_)
        return false;
    finished_ = true;
    if (zip_ == nullptr)
        return false;
    const int rc = zipClose(static_cast<zipFile>(zip_), nullptr);
    zip_ = nullptr;
    return rc == ZIP_OK && !broken_;
}

// ---- tar.bz2 file ------------------------------------------------------------------

file_system_write_bz2_t::file_system_write_bz2_t(const std::wstring& target)
    : target_(to_utf8(target)), tar_path_(target_ + ".tar")
{
    file_ = std::fopen(tar_path_.c_str(), "wb");
    broken_ = file_ == nullptr;
    tar_ = std::make_unique<details::tar_writer_t>([this](const char* data, std::size_t length) {
        return file_ != nullptr && std::fwrite(data, 1, length, file_) == length;
    });
}

file_system_write_bz2_t::~file_system_write_bz2_t() { close_tar(); }

bool file_system_write_bz2_t::begin_entry(const std::string& name, std::uint64_t size, std::int64_t mtime)
{
    return tar_->begin(name, size, mtime);
}

bool file_system_write_bz2_t::write_entry(const void* data, std::size_t length)
{
    return tar_->write(data, length);
}

bool file_system_write_bz2_t::end_entry() { return tar_->end(); }

bool file_system_write_bz2_t::close_tar()
{
    if (file_ == nullptr)
        return false;
    bool ok = tar_->finish();
    ok = std::fflush(file_) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

bool file_system_write_bz2_t::finish()
{
    if (finished_)
        return false;
    finished_ = true;
    if (!close_tar() || broken_)
        return false;

    std::FILE* in = std::fopen(tar_path_.c_str(), "rb");
    if (in == nullptr)
        return false;
    std::FILE* out = std::fopen(target_.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    bz_stream stream;
    std::memset(&stream, 0, sizeof stream);
    bool ok = BZ2_bzCompressInit(&stream, 3, 0, 20) == BZ_OK;
    if (ok) {
        std::string input(copy_chunk, '\0');
        std::string output(copy_chunk, '\0');
        bool at_end = false;
        while (ok) {
            if (stream.avail_in == 0 && !at_end) {
                const std::size_t n = std::fread(input.data(), 1, input.size(), in);
                if (n < input.size()) {
                    ok = !std::ferror(in);
                    at_end = true;
                }
                stream.next_in = input.data();
                stream.avail_in = static_cast<unsigned>(n);
            }
            if (!ok)
                break;
            stream.next_out = output.data();
            stream.avail_out = static_cast<unsigned>(output.size());
            const int rc = BZ2_bzCompress(&stream, at_end ? BZ_FINISH : BZ_RUN);
            if (rc != (at_end ? BZ_FINISH_OK : BZ_RUN_OK) && rc != BZ_STREAM_END) {
                ok = false;
                break;
            }
            const std::size_t produced = output.size() - stream.avail_out;
            if (produced > 0 && std::fwrite(output.data(), 1, produced, out) != produced) {
                ok = false;
                break;
            }
            if (rc == BZ_STREAM_END)
                break;
        }
        BZ2_bzCompressEnd(&stream);
    }
    std::fclose(in);
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::remove(target_.c_str());
        return false;
    }
    if (std::remove(tar_path_.c_str()) != 0)
        debug_trace((L"Cannot remove " + from_utf8(tar_path_) + L"\n").c_str());
    return true;
}

// ---- tar.bz2 in memory ---------------------------------------------------------------

file_system_write_mem_t::file_system_write_mem_t(byte_sink_t sink) : sink_(std::move(sink))
{
    tar_ = std::make_unique<details::tar_writer_t>([this](const char* data, std::size_t length) {
        image_.append(data, length);
        return true;
    });
}

file_system_write_mem_t::~file_system_write_mem_t() = default;

bool file_system_write_mem_t::add_data(const std::wstring& name, const std::string& content)
{
    if (!tar_ || broken_)
        return false;
    if (!tar_->begin(to_utf8(name), content.size(), now()) || !tar_->write(content.data(), content.size()) ||
        !tar_->end()) {
        broken_ = true;
        return false;
    }
    return true;
}

bool file_system_write_mem_t::add_file(const std::wstring& name, const std::wstring& text)
{
    return add_data(name, to_utf8(text));
}

bool file_system_write_mem_t::finish()
{
    if (!tar_)
        return false;
    const bool tar_ok = tar_->finish() && !broken_;
    tar_.reset();
    if (!tar_ok)
        return false;

    bz_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (BZ2_bzCompressInit(&stream, 2, 0, 30) != BZ_OK)
        return false;
    constexpr std::size_t area = 2048;
    char output[area];
    std::size_t consumed = 0;
    bool ok = true;
    auto emit = [&] {
        const std::size_t produced = area - stream.avail_out;
        if (produced > 0)
            sink_(reinterpret_cast<const std::uint8_t*>(output), produced);
    };
    while (ok && (stream.avail_in > 0 || consumed < image_.size())) {
        if (stream.avail_in == 0) {
            const std::size_t n = std::min<std::size_t>(image_.size() - consumed, UINT_MAX / 2);
            stream.next_in = image_.data() + consumed;
            stream.avail_in = static_cast<unsigned>(n);
            consumed += n;
        }
        stream.next_out = output;
        stream.avail_out = area;
        ok = BZ2_bzCompress(&stream, BZ_RUN) == BZ_RUN_OK;
        if (ok)
            emit();
    }
    while (ok) {
        stream.next_out = output;
        stream.avail_out = area;
        const int rc = BZ2_bzCompress(&stream, BZ_FINISH);
        ok = rc == BZ_FINISH_OK || rc == BZ_STREAM_END;
        if (ok)
            emit();
        if (rc == BZ_STREAM_END)
            break;
    }
    BZ2_bzCompressEnd(&stream);
    image_.clear();
    image_.shrink_to_fit();
    return ok;
}

// ---- factories ---------------------------------------------------------------------

std::unique_ptr<file_system_write_t> make_archive_writer(const std::wstring& target)
{
    if (get_extension(target) == L"bz2")
        return std::make_unique<file_system_write_bz2_t>(target);
    return std::make_unique<file_system_write_zip_t>(target);
}

std::unique_ptr<file_system_write_t> make_mem_writer(byte_sink_t sink)
{
    return std::make_unique<file_system_write_mem_t>(std::move(sink));
}

std::unique_ptr<file_system_write_t> make_mem_writer(std::vector<std::uint8_t>& target)
{
    return make_mem_writer([&target](const std::uint8_t* data, std::size_t length) {
        target.insert(target.end(), data, data + length);
    });
}

} // namespace vfs
