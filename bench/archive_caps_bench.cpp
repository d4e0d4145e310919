// Peak memory of reading archive bombs under the default archive caps: zips of three
// 1000 MiB entries and of forty 10 MiB entries (read as a label project, whose loader
// keeps every "labels" entry, and as a file system), and tar.bz2 archives of one
// 1000 MiB entry, one 3000 MiB entry and forty 10 MiB entries. Each read runs in a child process; the
// counters give the child's peak resident set size and whether the archive was refused.
#include "shell/file_system.hpp"

#include "base/text.hpp"

#include "../tests/common/shell/tar_header.hpp"

#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t mib = 1 << 20;

// The bombs' folder, removed when the benchmark process ends (children leave by _exit).
const fs::path& bomb_folder()
{
    static const struct folder_t {
        fs::path path = fs::temp_directory_path() / ("archive_caps_bench_" + std::to_string(::getpid()));
        folder_t() { fs::create_directories(path); }
        ~folder_t()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } folder;
    return folder.path;
}

std::string bzip2(const std::string& data)
{
    std::string out(data.size() + data.size() / 100 + 600, '\0');
    auto length = static_cast<unsigned>(out.size());
    if (BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(data.data()),
                                 static_cast<unsigned>(data.size()), 9, 0, 0) != BZ_OK)
        std::abort();
    return out.substr(0, length); // not the whole buffer: the parent's pages count in the child's RSS
}

// `count` tar entries of `entry_mib` MiB of zero bytes each, compressed as a run of
// bzip2 streams (each header, then 10 MiB of zeros per stream), and the end blocks.
fs::path make_tar_bz2_bomb(int count, std::uint64_t entry_mib)
{
    const fs::path path =
        bomb_folder() / ("zeros_" + std::to_string(count) + "x" + std::to_string(entry_mib) + ".tar.bz2");
    if (fs::exists(path))
        return path;
    static const std::string zeros = bzip2(std::string(10 * mib, '\0'));
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < count; ++i) {
        out << bzip2(archive_test::tar_header("zeros" + std::to_string(i) + ".bin", entry_mib * mib));
        for (std::uint64_t done = 0; done < entry_mib; done += 10)
            out << zeros;
    }
    out << bzip2(std::string(1024, '\0'));
    return path;
}

// A zip of `count` entries "<n>/labels/<n>.json" of `entry_mib` MiB zeros each,
// deflated once and stored raw `count` times.
fs::path make_zip_bomb(int count, std::uint64_t entry_mib)
{
    const fs::path path = bomb_folder() / ("labels_" + std::to_string(count) + "x" + std::to_string(entry_mib) + ".zip");
    if (fs::exists(path))
        return path;
    const std::uint64_t size = entry_mib * mib;
    const std::string chunk(mib, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string deflated;
    std::vector<char> buffer(256 * 1024);
    uLong crc = crc32(0, nullptr, 0);
    for (std::uint64_t done = 0; done < size; done += mib) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        z.avail_in = static_cast<uInt>(chunk.size());
        const int flush = done + mib >= size ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            deflated.append(buffer.data(), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);

    zipFile zip = zipOpen64(path.c_str(), 0);
    for (int i = 0; i < count; ++i) {
        const std::string name = std::to_string(i) + "/labels/" + std::to_string(i) + ".json";
        zip_fileinfo info{};
        zipOpenNewFileInZip2_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1, 1);
        zipWriteInFileInZip(zip, deflated.data(), static_cast<unsigned>(deflated.size()));
        zipCloseFileInZipRaw64(zip, size, crc);
    }
    zipClose(zip, nullptr);
    return path;
}

// Runs `read` in a child; sets the counters from the child's peak RSS and exit code
// (0: the archive was refused).
template <typename Read>
void measure_in_child(benchmark::State& state, Read read)
{
    long peak_kib = 0;
    int refused = 0;
    for (auto _ : state) {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(read() ? 1 : 0);
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        peak_kib = std::max(peak_kib, usage.ru_maxrss);
        refused = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peak_kib) / 1024.0;
    state.counters["refused"] = refused;
}

// Arguments: entry count, MiB per entry.
void zip_labels_kept(benchmark::State& state)
{
    const std::string path = make_zip_bomb(static_cast<int>(state.range(0)), state.range(1)).string();
    measure_in_child(state, [&] {
        // What the label-project loader does: keep every "labels" entry.
        vfs::zip_reader_t reader;
        if (!reader.open(path))
            return false;
        std::vector<std::string> kept;
        for (const std::string& entry : std::vector<std::string>(reader.entries())) {
            std::ostringstream bytes;
            if (reader.select(entry) && reader.extract(bytes))
                kept.push_back(bytes.str());
            reader.close_current();
        }
        return kept.size() == reader.entries().size();
    });
}
BENCHMARK(zip_labels_kept)->Args({3, 1000})->Args({40, 10})->Unit(benchmark::kMillisecond);

void zip_file_system(benchmark::State& state)
{
    const std::wstring path = from_utf8(make_zip_bomb(static_cast<int>(state.range(0)), state.range(1)).string());
    measure_in_child(state, [&] {
        vfs::archive_entries_t entries;
        return vfs::read_archive_entries(path, entries);
    });
}
BENCHMARK(zip_file_system)->Args({3, 1000})->Args({40, 10})->Unit(benchmark::kMillisecond);

void tar_bz2_file(benchmark::State& state)
{
    const std::wstring path =
        from_utf8(make_tar_bz2_bomb(static_cast<int>(state.range(0)), state.range(1)).string());
    measure_in_child(state, [&] {
        vfs::archive_entries_t entries;
        return vfs::read_tar_bz2_entries(path, entries);
    });
}
BENCHMARK(tar_bz2_file)->Args({1, 1000})->Args({1, 3000})->Args({40, 10})->Unit(benchmark::kMillisecond);

} // namespace
