#pragma once
// The output archive of XML plant files: Boost's wide XML archive, with element names,
// attributes, indentation, integers and plain texts written straight to the stream buffer.
// Boost 1.74 converts every element name through a multibyte iterator that makes a new
// UTF-8 facet per name, and puts each character through the formatted stream; the bytes
// written here are the same. A text holding a character that XML escapes (& < > " ') and a
// name that is not plain ASCII go through the library's own escaping.
//
// Include only where an archive is opened or serialize functions are instantiated; the
// archive implementation templates are in core/plant_oarchive.cpp.
#include <ostream>
#include <string>

#include <boost/archive/xml_woarchive.hpp>

namespace plant {

class plant_xml_oarchive_t : public boost::archive::xml_woarchive_impl<plant_xml_oarchive_t> {
public:
    // As Boost's xml_woarchive (flags of boost::archive).
    plant_xml_oarchive_t(std::wostream& os, unsigned int flags);
    ~plant_xml_oarchive_t() override;

    // Called by Boost's templates on the archive.
    void put(wchar_t c);
    void put(const char* s);

    using xml_woarchive_impl::save;
    void save(const char* s);
    // A text holding a control character that XML 1.0 forbids is refused (throws
    // forbidden_text_error_t): no such character goes into an XML file.
    void save(const std::string& s);
    void save(const std::wstring& s);
    void save(short t);
    void save(unsigned short t);
    void save(int t);
    void save(unsigned int t);
    void save(long t);
    void save(unsigned long t);
    void save(long long t);
    void save(unsigned long long t);

private:
    template <class T>
    void save_integer(T t);
    void write(const wchar_t* s, std::size_t length);
};

} // namespace plant

BOOST_SERIALIZATION_REGISTER_ARCHIVE(plant::plant_xml_oarchive_t)
