#pragma once
// Replacing a file safely: the new content goes into a hidden temporary file beside the
// target, which is flushed to the disk and renamed over the target only when everything
// was written, so a failed, cancelled or killed write leaves the previous file as it was.
//
//  - The file replaced is the one the path finally names: a symbolic link (or a chain of
//    them) is followed, so the link stays and its target gets the new content.
//  - A target the user may not write (no write permission for the user, or no write bit at
//    all, which the superuser honours too) or that is not a regular file is refused with the
//    system's reason before anything is written.
//  - Temporaries that a killed writer left beside the same target are removed first. A
//    writer keeps its temporary locked while it writes, so one still being written by a
//    live process (another instance of the program) is left alone.
//  - Failures name the target and the system's reason ("No space left on device").
#include <cstddef>
#include <locale>
#include <streambuf>
#include <string>
#include <vector>

namespace stdext {

class file_replacement_t {
public:
    enum class mode_e {
        keep_e,    // an existing target keeps its permissions (and owner, where allowed)
        private_e, // the file is made readable and writable by its owner only (0600)
    };

    // Resolves links, checks the target, removes stale temporaries and creates this
    // writer's temporary. Throws std::runtime_error with the reason.
    explicit file_replacement_t(const std::string& path, mode_e mode = mode_e::keep_e);
    // Removes the temporary unless it was committed.
    ~file_replacement_t();
    file_replacement_t(const file_replacement_t&) = delete;
    file_replacement_t& operator=(const file_replacement_t&) = delete;

    // Appends bytes to the temporary; false after a failure (the first one is kept).
    bool write(const char* data, std::size_t size) noexcept;
    // Flushes the temporary to the disk and renames it over the target. Throws
    // std::runtime_error with the reason of the first failure (a failed write included).
    void commit();
    // Records a failure of the writer's own (the first one is kept).
    void note_failure(int error) noexcept
    {
        if (error_ == 0)
            error_ = error;
    }
    // Throws the reason of a failed write, if there was one.
    void throw_if_failed() const;

    // The file that is replaced (the final target of a link).
    const std::string& target() const { return target_; }
    const std::string& temporary() const { return temporary_; }
    // The system error of the first failure; 0 when none.
    int error() const { return error_; }

private:
    [[noreturn]] void fail(int error) const;

    std::string target_;
    std::string temporary_;
    mode_e mode_;
    bool target_exists_ = false;
    unsigned target_mode_ = 0;
    unsigned target_uid_ = 0;
    unsigned target_gid_ = 0;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
};

// Replaces the whole file at `path` by `bytes` through a file_replacement_t. Throws
// std::runtime_error with the reason; the target is then untouched.
void replace_file_contents(const std::string& path, const std::string& bytes,
                           file_replacement_t::mode_e mode = file_replacement_t::mode_e::keep_e);

// The path a chain of symbolic links ends at (the path itself when it is no link or does
// not exist). Throws std::runtime_error after too many links.
std::string final_link_target(const std::string& path);

// Whether `name` (a file name without folder) is a temporary of a writer of `target_name`.
bool is_temporary_name_of(const std::string& name, const std::string& target_name);

// Removes the temporaries beside `target` that no live writer holds; returns how many.
std::size_t remove_stale_temporaries(const std::string& target);

// A wide stream buffer that writes UTF-8 (as the archives' own facet encodes it) into a
// file replacement; a failure stops the stream and stays in the replacement's error.
class utf8_file_wstreambuf_t : public std::wstreambuf {
public:
    explicit utf8_file_wstreambuf_t(file_replacement_t& file);
    ~utf8_file_wstreambuf_t() override;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool flush_buffer();

    file_replacement_t& file_;
    std::locale locale_;
    std::vector<wchar_t> buffer_;
    std::vector<char> bytes_;
    std::mbstate_t state_{};
    bool failed_ = false;
};

} // namespace stdext
