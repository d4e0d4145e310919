#pragma once
// Opening plant archives: the Boost wide archives with the header of archive library
// version 11 (Boost 1.74 would write 18 there, which readers of version 11 refuse).
//
// Writing: the archive is made without its own header; the header text of version 11 is
// written in its place, and for the XML archive the closing root tag before the archive
// ends its last line. Everything else is the archive's own output (core/plant_oarchive.hpp
// writes what Boost's XML archive writes), so the bytes are those of a version-11 writer. Reading: the archive reads and checks the header itself; the
// reading archives are our checked ones (core/plant_iarchive.hpp), which refuse damaged
// class ids, object ids and lengths before the Boost library acts on them.
#include <istream>
#include <ostream>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_wiarchive.hpp>
#include <boost/archive/text_woarchive.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>

#include "core/export_key.hpp"
#include "core/plant_archive.hpp"
#include "core/plant_iarchive.hpp"

namespace plant {

// The stream buffer the text archive writes through: every character goes on to `target`
// but a control character that no plant text may hold (base/control_chars.hpp; the text
// archive's own separators are blanks and line feeds), which fails the write instead.
class text_guard_buffer_t : public std::wstreambuf {
public:
    explicit text_guard_buffer_t(std::wstreambuf* target) : target_(target) {}
    // Throws forbidden_text_error_t, naming the character, when one was refused.
    void throw_if_refused() const;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const wchar_t* s, std::streamsize n) override;
    int sync() override;

private:
    std::wstreambuf* target_;
    bool refused_ = false;
    wchar_t character_ = 0;
};

// The header text written in place of the archive's own.
const wchar_t* xml_archive_header();
const wchar_t* text_archive_header();

// Writes one archive on `out`: `body(archive)` writes the items. The stream's encoding is
// the caller's (open_archive_output for files). Throws the archive's exceptions, and
// boost::archive::archive_exception (output_stream_error) when the stream failed.
template <class Body>
void write_archive(std::wostream& out, archive_kind_e kind, Body&& body)
{
    prepare_archives();
    if (kind == archive_kind_e::xml_e) {
        plant_xml_oarchive_t archive(out, boost::archive::no_header | boost::archive::no_codecvt);
        out << xml_archive_header();
        body(archive);
        out << L"</boost_serialization>";
    } else {
        // Through the guard: a text the reader would refuse is not written (as in XML).
        pass_narrow_bytes(out);
        text_guard_buffer_t guard(out.rdbuf());
        std::wostream guarded(&guard);
        guarded.imbue(out.getloc());
        try {
            {
                boost::archive::text_woarchive archive(guarded,
                                                       boost::archive::no_header | boost::archive::no_codecvt);
                guarded << text_archive_header();
                body(archive);
            }
            guarded.flush();
        } catch (const boost::archive::archive_exception&) {
            guard.throw_if_refused();
            throw;
        }
        guard.throw_if_refused();
        if (!guarded)
            out.setstate(std::ios::badbit);
    }
    // The archive ended its last line when it closed.
    out.flush();
    if (!out)
        throw boost::archive::archive_exception(boost::archive::archive_exception::output_stream_error);
}

// Throws archive_exception (unsupported_version) for a header version above what this
// reader knows; the XML reader of the library does not check it itself.
void check_archive_library_version(unsigned version);
// Throws archive_exception (input_stream_error) unless the rest of the stream is the XML
// archive's closing root tag (between white space): a file cut short after its last item
// is as damaged as one cut earlier.
void check_xml_archive_end(std::wistream& in);

// Throws archive_exception (input_stream_error) when the stream (opened by
// open_archive_input) met bytes that are not of its encoding: the input ended there.
void check_input_encoding(const std::wistream& in);

// Reads one archive from `in` (header read and checked): `body(archive)` reads the items.
template <class Body>
void read_archive(std::wistream& in, archive_kind_e kind, Body&& body)
{
    prepare_archives();
    const std::uint64_t input_limit = remaining_input_bound(in);
    if (kind == archive_kind_e::xml_e) {
        plant_xml_iarchive_t archive(in, boost::archive::no_codecvt, input_limit);
        check_archive_library_version(archive.get_library_version());
        body(archive);
        check_xml_archive_end(in);
    } else {
        pass_narrow_bytes(in);
        plant_text_iarchive_t archive(in, boost::archive::no_codecvt, input_limit);
        body(archive);
        // Looks at what follows the last number, so that a fault right after it is met.
        in.peek();
    }
    check_input_encoding(in);
}

} // namespace plant
