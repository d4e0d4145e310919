#pragma once
// Helpers of the plant file tests: a full record of every vertex (its object written to an
// XML archive, so that every stored field takes part in comparisons), temporary folders,
// and a progress hook that records the steps.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/export.hpp>

#include "base/text.hpp"
#include "core/plant.hpp"
#include "core/progress_hook.hpp"
#include "plant_compare.hpp"

namespace test {

// Every stored field of the vertex's object, as the archive writes it.
inline std::string stored_record(const plant::vertex_data_t& data)
{
    std::wostringstream out;
    {
        boost::archive::xml_woarchive archive(out, boost::archive::no_header);
        const plant::vertex_data_t* pointer = &data;
        archive << boost::serialization::make_nvp("data", pointer);
    }
    return to_utf8(out.str());
}

// Comparison of plants read back from a file: ids, edges with colours and extras in each
// vertex's order, the id counter and every stored field.
inline compare_options_t file_round_trip()
{
    compare_options_t options;
    options.edge_order = true;
    options.next_id = true;
    options.describe = stored_record;
    return options;
}

// A fresh folder under the system's temporary folder, removed with the object.
class temp_folder_t {
public:
    temp_folder_t()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lz-file-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~temp_folder_t()
    {
        std::error_code error;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(path_, error);
    }
    temp_folder_t(const temp_folder_t&) = delete;
    temp_folder_t& operator=(const temp_folder_t&) = delete;

    std::string path(const std::string& name) const { return path_ + "/" + name; }
    std::wstring wpath(const std::string& name) const { return from_utf8(path(name)); }
    const std::string& folder() const { return path_; }

private:
    std::string path_;
};

inline std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs progress jobs on the calling thread, recording the title, every step and the value
// the progress function gives for it; `cancel_at` > 0 makes that report throw as the
// dialog's cancel button does.
class progress_recorder_t {
public:
    explicit progress_recorder_t(std::size_t cancel_at = 0) : cancel_at_(cancel_at)
    {
        previous_ = doc::set_progress_hook(
            {[this](const std::wstring& title, const doc::progress_job_t& job, const doc::progress_function_t& progress) {
                 titles.push_back(title);
                 current_ = &progress;
                 job();
                 current_ = nullptr;
             },
             [this](int step) {
                 steps.push_back(step);
                 if (cancel_at_ != 0 && steps.size() == cancel_at_)
                     throw std::runtime_error("Operation canceled");
                 if (current_)
                     values.push_back((*current_)(step));
             },
             {}});
    }
    ~progress_recorder_t() { doc::set_progress_hook(previous_); }
    progress_recorder_t(const progress_recorder_t&) = delete;
    progress_recorder_t& operator=(const progress_recorder_t&) = delete;

    std::vector<std::wstring> titles;
    std::vector<int> steps;
    std::vector<long long> values;

private:
    std::size_t cancel_at_;
    const doc::progress_function_t* current_ = nullptr;
    doc::progress_hook_t previous_;
};

} // namespace test
