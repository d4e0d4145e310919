// Plant files: the envelope around the document record, the load and save jobs behind the
// progress display, the open and save roads, and the stream form for backups.
#include "core/document_file.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <unordered_set>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant_archive_io.hpp"
#include "core/plant_types.hpp"
#include "core/progress_hook.hpp"
#include "core/safe_file.hpp"

// ---- the record of the document base --------------------------------------------------------------

namespace boost::serialization {

template <class Archive>
void serialize(Archive& ar, doc::document_t& document, const unsigned int version)
{
    stdext::check_class_version("document_t", version, 0);
    ar & make_nvp("file_", document.file_);
    ar & make_nvp("plant_", document.plant_);
}

template void serialize(boost::archive::xml_wiarchive&, doc::document_t&, const unsigned int);
template void serialize(boost::archive::xml_woarchive&, doc::document_t&, const unsigned int);
template void serialize(plant::plant_xml_oarchive_t&, doc::document_t&, const unsigned int);
template void serialize(boost::archive::text_wiarchive&, doc::document_t&, const unsigned int);
template void serialize(boost::archive::text_woarchive&, doc::document_t&, const unsigned int);
template void serialize(plant::plant_xml_iarchive_t&, doc::document_t&, const unsigned int);
template void serialize(plant::plant_text_iarchive_t&, doc::document_t&, const unsigned int);

} // namespace boost::serialization

namespace doc {

namespace {

using plant::archive_kind_e;

const char* const file_item = "doc-gw";
const char* const stream_item = "document";

class stopwatch_t {
public:
    stopwatch_t() : start_(std::chrono::steady_clock::now()) {}
    long long elapsed_ms() const
    {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
        return static_cast<long long>(elapsed.count() * 1000 + 0.5);
    }

private:
    std::chrono::steady_clock::time_point start_;
};

void trace_time(const wchar_t* what, long long ms)
{
    debug_line_t line;
    line.put_string(what);
    line.put_string(std::to_wstring(ms).c_str());
}

void trace_failure(const wchar_t* what, const std::wstring& path, const std::string& reason)
{
    debug_line_t line;
    line.put_string(what);
    line.put_string(path.c_str());
    line.put_string(L": ");
    line.put_string(from_utf8(reason).c_str());
}

// The reason text a failed read gives: the archive library's errors, the content checks
// and impossible sizes all mean a file this program cannot use; other errors (a cancel in
// the progress display among them) carry their own text.
std::string read_failure_text(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const plant::archive_damage_error_t& e) {
        // Records that read well but do not fit together: the check names the fault.
        return e.what();
    } catch (const plant::archive_content_error_t& e) {
        // The pad category check names the fault itself.
        const std::string corrupted = to_utf8(translate(L"Data corrupted."));
        return e.what() == corrupted ? corrupted : invalid_content_text();
    } catch (const boost::archive::archive_exception&) {
        return invalid_content_text();
    } catch (const stdext::archive_version_error_t&) {
        return invalid_content_text();
    } catch (const std::ios_base::failure&) {
        return invalid_content_text();
    } catch (const std::bad_alloc&) {
        return invalid_content_text();
    } catch (const std::length_error&) {
        return invalid_content_text();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return invalid_content_text();
    }
}

// The detailed reason for the debug trace.
std::string detailed_text(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// True when the program has its device types (the fall-back type "unknown" among them) and
// none of them has this key.
bool is_unknown_type_key(const std::wstring& key)
{
    device_type_factory_t factory = nullptr;
    return find_device_type(L"unknown", factory) && !find_device_type(key, factory);
}

// The type key of the root of a plant of the document's kind: the head of its offered-type table
// (every kind's table begins with its root), empty when the document names no kind.
std::wstring kind_root_type(const document_t& document)
{
    const device_type_ref_t* table = document.get_device_types();
    return table && table->key && table->level == 0 ? std::wstring(table->key) : std::wstring();
}

// The root types of every registered plant kind, without repeats, in registry order.
std::vector<std::wstring> registered_root_types()
{
    std::vector<std::wstring> keys;
    for (const document_type_t& type : document_types()) {
        const device_type_ref_t* table = type.device_types ? type.device_types() : nullptr;
        if (table && table->key && table->level == 0 &&
            std::find(keys.begin(), keys.end(), table->key) == keys.end())
            keys.emplace_back(table->key);
    }
    return keys;
}

// A plant is worked on from its root: the kind of the root decides which pads the upgrade after
// the load rebuilds and which parts the views and the programming find below it. A root of
// another type than the one of the plant's kind would have the upgrade take the plant apart
// (a root read as a block loses the root's address pads and every address below them), so the
// file is refused, naming the key found and the key expected, and left as it is. A root without
// a stored key is the root of the plant's kind; without a kind there is no type to read it as.
// Every road that reads a plant (file in either form, backups) passes here before the upgrade.
void settle_root_type(document_t& document)
{
    plant::plant_t& plant = document.plant_;
    const vertex_handle_t root = plant::find_root_node(plant);
    if (!root)
        return;
    auto* node = dynamic_cast<plant::node_named_t*>(&plant.data(root));
    if (!node)
        throw plant::archive_damage_error_t(to_utf8(translate(L"The root of the plant is no device.")));
    const std::wstring expected = kind_root_type(document);
    const std::wstring found = node->type_name_;
    if (found.empty() && !expected.empty()) {
        // Looked up again from the key on first use: nothing has used the type yet.
        node->type_name_ = expected;
        return;
    }
    const std::vector<std::wstring> accepted =
        expected.empty() ? registered_root_types() : std::vector<std::wstring>{expected};
    if (!found.empty() && std::find(accepted.begin(), accepted.end(), found) != accepted.end())
        return;

    if (found.empty())
        throw plant::archive_damage_error_t(to_utf8(
            translate(L"The root of the plant has no type, and the plant is of no kind whose root type it could take.")));
    std::wstring reason =
        is_unknown_type_key(found)
            ? (format_t(translate(L"The root of the plant is of the type \"%1\", which this version does not know")) %
               found)
                  .str()
            : (format_t(translate(L"The root of the plant is of the type \"%1\"")) % found).str();
    std::wstring wanted;
    for (const std::wstring& key : accepted)
        wanted += (wanted.empty() ? L"\"" : L"\" or \"") + key;
    if (!wanted.empty())
        wanted += L"\"";
    const std::wstring kind = document.get_system_title();
    if (!expected.empty() && !kind.empty())
        reason += (format_t(translate(L"; the root of a plant of the kind \"%1\" is of the type %2.")) % kind % wanted)
                      .str();
    else if (!wanted.empty())
        reason += (format_t(translate(L"; the root of a plant is of the type %1.")) % wanted).str();
    else
        reason += translate(L", and no kind of plant is known whose root type it could be.");
    throw plant::archive_damage_error_t(to_utf8(reason));
}

// Reads the document item of an archive; the document is checked before it is returned,
// and a partly read one is deleted.
std::unique_ptr<document_t> read_document(std::wistream& in, archive_kind_e kind, const char* item)
{
    document_t* document = nullptr;
    plant::loaded_objects_t made;
    try {
        plant::read_archive(in, kind, [&](auto& archive) { archive >> boost::serialization::make_nvp(item, document); });
    } catch (...) {
        // The archive has handed out the document before it failed inside it; what was read
        // of it is complete enough to be destroyed, and so is the node it was reading.
        made.destroy_unowned(document ? &document->plant_ : nullptr);
        delete document;
        throw;
    }
    std::unique_ptr<document_t> result(document);
    if (!result)
        throw plant::archive_content_error_t("the archive holds no document");
    plant::check_loaded_plant(result->plant_);
    settle_root_type(*result);
    return result;
}

void write_document(std::wostream& out, archive_kind_e kind, const char* item, document_t& document)
{
    document_t* const pointer = &document;
    plant::write_archive(out, kind, [&](auto& archive) { archive << boost::serialization::make_nvp(item, pointer); });
}

// Still on the load's thread, before anyone else sees the document: the services' work on the
// plant as read. That work is a saving, never a condition: a failure of it costs the load nothing.
void prepare_loaded(document_t& document) noexcept
{
    auto& prepare = document_file_services().prepare_loaded;
    if (!prepare)
        return;
    try {
        stopwatch_t stopwatch;
        prepare(document);
        trace_time(L"Load preparation time ", stopwatch.elapsed_ms());
    } catch (const std::exception& e) {
        debug_line_t line;
        line.put_string(L"Load preparation skipped: ");
        line.put_string(from_utf8(e.what()).c_str());
        line.end_line();
    }
}

// The after-load step and the root upgrade. Reading ends no transaction: what they change
// stays in the open transaction, carried over, so the document opens unmodified and the
// changes join the user's first undo step.
std::unique_ptr<document_t> finish_loaded_document(std::unique_ptr<document_t> document)
{
    document_t* next = document->on_loaded();
    if (next != document.get()) {
        document.reset(next);
        if (!document)
            throw plant::archive_content_error_t("the document could not be brought up to date");
    }
    document_file_services().upgrade_root(*document);
    document->carry_loaded_changes();
    return document;
}

// ---- what a loaded plant holds ------------------------------------------------------------------

// The names of the nodes listed, at most ten, then how many more.
std::wstring listed_names(const std::vector<std::wstring>& names)
{
    std::wstring text;
    for (std::size_t i = 0; i < names.size() && i < 10; ++i)
        text += L"\n  " + names[i];
    if (names.size() > 10)
        text += L"\n  " + (format_t(translate(L"and %1 more")) % (names.size() - 10)).str();
    return text;
}

} // namespace

std::wstring loaded_plant_notice(const plant::plant_t& plant)
{
    // Every vertex joined to the root through any chain of edges has its place in the plant.
    std::unordered_set<vertex_handle_t> joined;
    joined.reserve(plant.num_vertices());
    if (vertex_handle_t root = plant::find_root_node(plant)) {
        std::vector<vertex_handle_t> pending{root};
        joined.insert(root);
        while (!pending.empty()) {
            const vertex_handle_t vertex = pending.back();
            pending.pop_back();
            for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it)
                if (joined.insert(plant.far_end(*it)).second)
                    pending.push_back(plant.far_end(*it));
        }
    }
    // Nodes whose key names no device type of this program behave as the type "unknown"
    // (when the program has it); files of a later version may hold such nodes.
    std::vector<std::wstring> unplaced, unknown_types;
    plant::for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const auto* node = dynamic_cast<const plant::node_named_t*>(&plant.data(vertex));
        if (!node)
            return;
        if (!joined.count(vertex))
            unplaced.push_back(node->get_name());
        // A node without a key (the records some panels keep as nodes of their own) has no
        // type to know.
        if (!node->type_name_.empty() && is_unknown_type_key(node->type_name_))
            unknown_types.push_back(node->get_name() + L" (\"" + node->type_name_ + L"\")");
    });
    std::wstring text;
    if (!unplaced.empty())
        text += translate(L"These devices of the plant are not connected to its root, so no view shows them:") +
                listed_names(unplaced) + L"\n";
    if (!unknown_types.empty())
        text += translate(L"These devices are of types this version does not know:") + listed_names(unknown_types) +
                L"\n";
    if (!text.empty())
        text += translate(L"They are kept, and saved as they are.");
    return text;
}

namespace {

// ---- safe replacement of a file --------------------------------------------------------------------

// Writes the document to `path` through a temporary file that replaces it only when
// everything was written (core/safe_file.hpp: links, read-only targets, stale temporaries).
// Throws on failure, naming the system's reason; the target is then untouched.
void replace_file_with_document(const std::wstring& path, archive_kind_e kind, document_t& document)
{
    stdext::file_replacement_t file(plant::native_path(path));
    stdext::utf8_file_wstreambuf_t buffer(file);
    std::wostream out(&buffer);
    try {
        write_document(out, kind, file_item, document);
    } catch (const boost::archive::archive_exception&) {
        // The archive knows only that the stream failed; the file knows why.
        file.throw_if_failed();
        throw;
    }
    if (buffer.pubsync() != 0)
        file.throw_if_failed();
    file.commit();
}

// ---- the helper ------------------------------------------------------------------------------------

class serialization_helper_imp_t : public serialization_helper_t {
public:
    explicit serialization_helper_imp_t(archive_kind_e kind) : kind_(kind) {}

    std::unique_ptr<document_t> load(const std::wstring& path) override
    {
        error_text_.clear();
        std::string refusal;
        std::unique_ptr<std::wistream> in = plant::open_archive_input(path, kind_, &refusal);
        if (!in)
            throw std::runtime_error("cannot open " + plant::native_path(path) + ": " + refusal);
        std::error_code size_error;
        const std::uint64_t size = std::filesystem::file_size(plant::native_path(path), size_error);
        std::wistream* stream = in.get();
        load_progress_t progress(size_error ? 0 : size, [stream]() -> std::uint64_t {
            const auto position = stream->tellg();
            return position < 0 ? 0 : static_cast<std::uint64_t>(position);
        });

        std::unique_ptr<document_t> result;
        run_with_progress(translate(L"Loading plant..."), [&] { read(*stream, result); }, progress);
        if (!error_text_.empty())
            throw std::runtime_error(error_text_);
        return result;
    }

    void save(const std::wstring& path, document_t& document) override
    {
        error_text_.clear();
        save_progress_t progress(document.plant_.num_vertices(), document.plant_.num_edges());
        run_with_progress(translate(L"Saving plant..."), [&] { write(path, document); }, progress);
        if (!error_text_.empty())
            throw std::runtime_error(error_text_);
    }

    bool write(const std::wstring& path, document_t& document) override
    {
        error_text_.clear();
        try {
            stopwatch_t stopwatch;
            replace_file_with_document(path, kind_, document);
            trace_time(L"Save time ", stopwatch.elapsed_ms());
            return true;
        } catch (const std::exception& e) {
            error_text_ = e.what();
        } catch (...) {
            error_text_ = "unknown error";
        }
        if (error_text_.empty())
            error_text_ = "the file could not be written";
        return false;
    }

private:
    // The job of load.
    bool read(std::wistream& in, std::unique_ptr<document_t>& result)
    {
        try {
            stopwatch_t stopwatch;
            result = read_document(in, kind_, file_item);
            trace_time(L"Load time ", stopwatch.elapsed_ms());
            prepare_loaded(*result);
            return true;
        } catch (...) {
            result.reset();
            const auto error = std::current_exception();
            error_text_ = read_failure_text(error);
            debug_line_t line;
            line.put_string(L"Plant file refused: ");
            line.put_string(from_utf8(detailed_text(error)).c_str());
            return false;
        }
    }

    archive_kind_e kind_;
};

bool ask_version_question(const std::wstring& text)
{
    msg_box_t box(mb_yes_no_default_no_e | mb_question_e);
    box << text << L"\n" << translate(L"Do you want to continue?");
    return box.show() == mb_result_yes_e;
}

// Runs at start-up: the document's save operations are the ones of this file.
const bool services_installed = (install_document_file_services(), true);

} // namespace

document_file_services_t& document_file_services()
{
    static document_file_services_t services;
    return services;
}

serialization_helper_t::~serialization_helper_t() = default;

std::unique_ptr<serialization_helper_t> make_serialization_helper(const std::wstring& path)
{
    return std::make_unique<serialization_helper_imp_t>(plant::archive_kind_for_path(path));
}

std::string invalid_content_text()
{
    return to_utf8(translate(L"The content is either invalid or made with a more recent version of the application"));
}

// ---- progress functions -------------------------------------------------------------------------

save_progress_t::save_progress_t(std::size_t vertices, std::size_t edges)
    : work_(static_cast<long long>(edges) + 16 * static_cast<long long>(vertices))
{
}

long long save_progress_t::operator()(int step)
{
    work_ -= step == 0 ? 16 : 1;
    return work_;
}

load_progress_t::load_progress_t(std::uint64_t size, std::function<std::uint64_t()> position)
    : size_(size), position_(std::move(position))
{
}

long long load_progress_t::operator()(int)
{
    if (countdown_ <= 0) {
        countdown_ = 32;
        const std::uint64_t position = std::min(position_(), size_);
        last_value_ = static_cast<long long>(size_ - position);
    } else {
        --countdown_;
    }
    return last_value_;
}

// ---- the roads -----------------------------------------------------------------------------------

namespace {

// A save that was killed leaves its hidden temporary beside the plant; opening the plant
// clears them away (a live writer keeps its own locked, and it stays). A failure here costs
// nothing but the stale files.
void remove_stale_save_temporaries(const std::wstring& path) noexcept
{
    try {
        stdext::remove_stale_temporaries(stdext::final_link_target(plant::native_path(path)));
    } catch (const std::exception& e) {
        trace_failure(L"Cannot remove the temporaries of ", path, e.what());
    }
}

} // namespace

std::unique_ptr<document_t> open_document_file(const std::wstring& path)
{
    try {
        std::unique_ptr<document_t> bundle_document;
        if (document_file_services().open_log_bundle(path, bundle_document))
            return bundle_document;

        std::error_code error;
        if (!std::filesystem::exists(plant::native_path(path), error))
            throw_document_exception(translate(L"File no longer exists."));

        std::unique_ptr<document_t> document = make_serialization_helper(path)->load(path);

        // A development build records "dev" as its version: its files open without a question.
        const std::wstring saved = document->get_saved_version();
        if (saved == L"N/A") {
            if (!ask_version_question(
                    translate(L"Warning: the project you are opening has been saved with the Lumo / Zefra version prior to 5.0 .")))
                return nullptr;
        } else if (saved != program_version() && saved != L"dev") {
            if (!ask_version_question(
                    translate(L"Warning: the project you are opening has been saved with the Lumo/Zefra version ") + saved +
                    L"."))
                return nullptr;
        }

        document = finish_loaded_document(std::move(document));
        document->file_ = path;
        remove_stale_save_temporaries(path);
        return document;
    } catch (const std::exception& e) {
        trace_failure(L"Cannot load file ", path, e.what());
        msg_box_t(mb_ok_e) << translate(L"Cannot load file") << L" " << path << L".\n" << from_utf8(e.what());
        return nullptr;
    }
}

bool save_document_as(document_t& document, const std::wstring& path)
{
    const std::wstring previous_file = document.file_;
    try {
        document.get_update_handler().wait_idle();
        // The file records the path it is saved under.
        document.file_ = path;
        make_serialization_helper(path)->save(path, document);
        document.mark_saved();
        document.update_caption();
        return true;
    } catch (const std::exception& e) {
        document.file_ = previous_file;
        // The reason is shown too (as for a failed load): the installer must know whether the
        // disk is full or the folder is read-only.
        msg_box_t(mb_ok_e) << translate(L"Cannot save file") << L" " << path << L".\n" << from_utf8(e.what());
        trace_failure(L"Cannot save file ", path, e.what());
        return false;
    }
}

bool save_document(document_t& document)
{
    std::wstring path = document.file_;
    if (path.empty()) {
        path = document_file_services().choose_file(0, document.get_file_filter(), document.file_);
        if (path.empty())
            return false;
    }
    return save_document_as(document, path);
}

void save_document_file(document_t& document, const std::wstring& path)
{
    auto helper = make_serialization_helper(path);
    if (!helper->write(path, document)) {
        trace_failure(L"Cannot save file ", path, helper->error_text());
        throw std::runtime_error(helper->error_text());
    }
}

void install_document_file_services()
{
    document_services().save_as = [](document_t& document, const std::wstring& path) {
        return save_document_as(document, path);
    };
    document_services().save = [](document_t& document) { return save_document(document); };
}

// ---- the stream form ---------------------------------------------------------------------------

std::unique_ptr<document_t> load_document_from_stream(std::wistream& in)
{
    std::unique_ptr<document_t> document;
    try {
        document = read_document(in, archive_kind_e::text_e, stream_item);
    } catch (...) {
        throw std::runtime_error(read_failure_text(std::current_exception()));
    }
    document = finish_loaded_document(std::move(document));
    // A path chosen by whoever wrote the stream is no place to save to.
    document->file_.clear();
    return document;
}

void save_document_to_stream(std::wostream& out, document_t& document)
{
    write_document(out, archive_kind_e::text_e, stream_item, document);
}

std::string save_document_to_bytes(document_t& document)
{
    std::wostringstream out;
    save_document_to_stream(out, document);
    return to_utf16le(out.str());
}

std::unique_ptr<document_t> load_document_from_bytes(const std::string& bytes)
{
    if (bytes.size() % 2 != 0)
        throw std::runtime_error(invalid_content_text());
    std::wistringstream in(from_utf16le(bytes));
    return load_document_from_stream(in);
}

} // namespace doc
