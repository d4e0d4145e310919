#pragma once
// Tracing on into a temporary file for the life of the object; the trace left off and
// without a file afterwards.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/text.hpp"

namespace test {

class trace_capture_t {
public:
    trace_capture_t()
        : path_(std::filesystem::temp_directory_path() /
                ("lz-trace-" + std::to_string(std::random_device{}()) + ".log")),
          was_on_(is_trace_enabled())
    {
        set_debug_file(path_.string());
        set_trace_enabled(true);
    }
    ~trace_capture_t()
    {
        set_trace_enabled(was_on_);
        set_debug_file(std::string());
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    trace_capture_t(const trace_capture_t&) = delete;
    trace_capture_t& operator=(const trace_capture_t&) = delete;

    std::vector<std::string> lines() const
    {
        std::ifstream in(path_);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

private:
    std::filesystem::path path_;
    bool was_on_;
};

} // namespace test
