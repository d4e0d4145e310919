#pragma once
// The input archives of plant files: Boost's wide XML and text archives, with every
// archive-internal number of the file checked before the Boost library acts on it.
//
// Boost 1.74 indexes its class and object tables with the ids it reads from the file
// without checking them (basic_iarchive_impl::load_pointer), and sizes strings and
// collections by the lengths stated in the file. These archives keep a copy of Boost's
// tables, exactly as Boost fills them while it reads (every registration passes through
// register_basic_serializer, load_object or the class name of a pointer), and refuse:
//  - a class id of a pointer that is neither null, nor a class the archive has met, nor
//    the next free id; a class the archive has met but cannot make through a pointer; a
//    "new" class that the archive has met already; a class that is not the pointer's type;
//  - an object id of a pointer that refers to an object not made through a pointer of
//    the same class;
//  - a string or collection length larger than the input left when the archive began;
//  - an XML class name that is not plain ASCII (Boost would overrun its key buffer), and
//    XML tags are compared without reading past the expected name;
//  - a sign in an unsigned item, and an integer outside its type;
//  - in the text archive, an integer not in the form the archive writes (a leading zero,
//    a "+", "-0"), and the texts the XML archive refuses (control characters).
// The XML archive reads its tags, wide strings and integers straight from the stream
// buffer (Boost's tag parser copies every tag into a new string and parses it again).
// A refusal is a boost::archive::archive_exception, like every other damaged archive.
//
// Include only where an archive is opened or serialize functions are instantiated; the
// heavy parts (the archive implementation templates) are in core/plant_iarchive.cpp.
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/detail/basic_iserializer.hpp>
#include <boost/archive/detail/basic_pointer_iserializer.hpp>
#include <boost/archive/text_wiarchive.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/extended_type_info.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/singleton.hpp>
#include <boost/serialization/type_info_implementation.hpp>

namespace plant {

// Boost's class and object tables of one archive being read, and the checks on what the
// file says about them. Each archive owns one.
class archive_tables_t {
public:
    // `input_limit`: no string or collection of the archive can be longer than this
    // (an upper bound of the characters left in the input, remaining_input_bound).
    explicit archive_tables_t(std::uint64_t input_limit);

    // Boost registers a class without reading anything (a pointer's own type).
    void note_registered(const boost::archive::detail::basic_iserializer& bis);
    // Boost begins to read an object of the class (registering it when new).
    void note_object(const boost::archive::detail::basic_iserializer& bis);
    // A pointer of the static type is read: begin_pointer before Boost sees it,
    // note_pointer_read when Boost's load_pointer starts, end_pointer afterwards.
    void begin_pointer(const boost::serialization::extended_type_info& type);
    void note_pointer_read(const boost::archive::detail::basic_pointer_iserializer* static_bpis);
    void end_pointer();

    // Checks of the numbers Boost has just read; throw archive_exception.
    void check_class_id(int id);
    // The class named for a new class id: the type found under the name and its pointer
    // serializer for this archive (null when missing).
    void check_class_name(const boost::serialization::extended_type_info* type,
                          const boost::archive::detail::basic_pointer_iserializer* bpis);
    void check_class_info();
    void check_object_id(std::uint64_t id);
    void check_length(std::uint64_t length) const;

private:
    struct type_less_t {
        bool operator()(const boost::serialization::extended_type_info* a,
                        const boost::serialization::extended_type_info* b) const
        {
            return *a < *b;
        }
    };
    struct class_t {
        const boost::archive::detail::basic_iserializer* bis;
        bool initialized;
    };
    struct object_t {
        int class_id;  // -1: read as an object, not through a pointer
    };
    enum class step_e { id_e, name_e, done_e };
    struct pointer_t {
        const boost::serialization::extended_type_info* type;
        bool reads_name;
        step_e step;
        int class_id;
    };
    enum class owner_e { none_e, object_e, pointer_e };

    int register_class(const boost::archive::detail::basic_iserializer& bis);
    void initialize(int class_id);
    void expect_no_class_info() const;
    bool is_compatible(const boost::serialization::extended_type_info& type, const pointer_t& pointer) const;

    std::uint64_t input_limit_;
    std::vector<class_t> classes_;
    std::map<const boost::serialization::extended_type_info*, int, type_less_t> class_ids_;
    std::vector<object_t> objects_;
    std::vector<pointer_t> pointers_;
    // Whose object id Boost reads next, and for a pointer its class.
    owner_e next_object_id_ = owner_e::none_e;
    int next_object_class_ = -1;
    // A class whose class information Boost reads next.
    bool class_info_due_ = false;
};

// The checks shared by both archive kinds, between Boost's implementation template `Base`
// and the archive class `Archive`.
template <class Archive, class Base>
class checked_iarchive_t : public Base {
public:
    using Base::load;

    // Every item read goes through here first (Boost calls Archive::load_override).
    template <class T>
    void load_override(T& t)
    {
        if constexpr (std::is_pointer_v<std::remove_cv_t<T>>) {
            const pointer_scope_t scope(tables_, type_of<std::remove_pointer_t<std::remove_cv_t<T>>>());
            Base::load_override(t);
        } else {
            Base::load_override(t);
        }
    }
    // The XML archive reads the value of a named item itself, without coming back here.
    template <class T>
    void load_override(const boost::serialization::nvp<T>& t)
    {
        if constexpr (Archive::reads_named_values && std::is_pointer_v<std::remove_cv_t<T>>) {
            const pointer_scope_t scope(tables_, type_of<std::remove_pointer_t<std::remove_cv_t<T>>>());
            Base::load_override(t);
        } else {
            Base::load_override(t);
        }
    }
    void load_override(boost::archive::class_id_type& t)
    {
        Base::load_override(t);
        const int id = static_cast<const boost::archive::class_id_type&>(t);
        tables_.check_class_id(id);
    }
    void load_override(boost::archive::class_id_optional_type& t)
    {
        tables_.check_class_info();
        Base::load_override(t);
    }
    void load_override(boost::archive::object_id_type& t)
    {
        Base::load_override(t);
        const std::uint64_t id = static_cast<const boost::archive::object_id_type&>(t);
        tables_.check_object_id(id);
    }

    void load(boost::serialization::collection_size_type& t)
    {
        Base::load(t);
        const std::size_t length = static_cast<const boost::serialization::collection_size_type&>(t);
        tables_.check_length(length);
    }

    // Boost's own entries, called by its templates on Archive.
    void register_basic_serializer(const boost::archive::detail::basic_iserializer& bis)
    {
        tables_.note_registered(bis);
        Base::register_basic_serializer(bis);
    }
    void load_object(void* t, const boost::archive::detail::basic_iserializer& bis)
    {
        tables_.note_object(bis);
        Base::load_object(t, bis);
    }
    const boost::archive::detail::basic_pointer_iserializer*
    load_pointer(void*& t, const boost::archive::detail::basic_pointer_iserializer* bpis,
                 const boost::archive::detail::basic_pointer_iserializer* (*finder)(
                     const boost::serialization::extended_type_info& type))
    {
        tables_.note_pointer_read(bpis);
        return Base::load_pointer(t, bpis, finder);
    }

protected:
    checked_iarchive_t(std::wistream& is, unsigned int flags, std::uint64_t input_limit)
        : Base(is, flags), tables_(input_limit)
    {
    }

    archive_tables_t tables_;

private:
    template <class T>
    static const boost::serialization::extended_type_info& type_of()
    {
        return boost::serialization::singleton<
            typename boost::serialization::type_info_implementation<T>::type>::get_const_instance();
    }

    class pointer_scope_t {
    public:
        pointer_scope_t(archive_tables_t& tables, const boost::serialization::extended_type_info& type)
            : tables_(tables)
        {
            tables_.begin_pointer(type);
        }
        ~pointer_scope_t() { tables_.end_pointer(); }
        pointer_scope_t(const pointer_scope_t&) = delete;
        pointer_scope_t& operator=(const pointer_scope_t&) = delete;

    private:
        archive_tables_t& tables_;
    };
};

// The wide XML archive of plant files (UTF-8 on disk through the stream's facet).
class plant_xml_iarchive_t
    : public checked_iarchive_t<plant_xml_iarchive_t, boost::archive::xml_wiarchive_impl<plant_xml_iarchive_t>> {
public:
    static constexpr bool reads_named_values = true;

    plant_xml_iarchive_t(std::wistream& is, unsigned int flags, std::uint64_t input_limit);
    ~plant_xml_iarchive_t() override;

    using checked_iarchive_t::load_override;
    void load_override(boost::archive::class_name_type& t);

    // The tags of named items, read straight from the stream buffer. The attributes go
    // where Boost's own tag parser puts them; a tag's name is compared with the item's
    // while it is read (never past the expected name), except for the outermost item.
    void load_start(const char* name);
    void load_end(const char* name);

    // Wide strings and integers are read straight from the stream buffer too: an
    // unsigned item refuses a sign, every integer refuses a value outside its type.
    using checked_iarchive_t::load;
    // Texts refuse the control characters that XML 1.0 forbids (base/text.hpp).
    void load(std::string& s);
    void load(std::wstring& s);
    void load(short& t);
    void load(unsigned short& t);
    void load(int& t);
    void load(unsigned int& t);
    void load(long& t);
    void load(unsigned long& t);
    void load(long long& t);
    void load(unsigned long long& t);

private:
    template <class T>
    void load_integer(T& t);

    unsigned int depth_ = 0;
};

// The wide text archive of plant files and of the backup stream form.
class plant_text_iarchive_t
    : public checked_iarchive_t<plant_text_iarchive_t, boost::archive::text_wiarchive_impl<plant_text_iarchive_t>> {
public:
    static constexpr bool reads_named_values = false;

    plant_text_iarchive_t(std::wistream& is, unsigned int flags, std::uint64_t input_limit);
    ~plant_text_iarchive_t() override;

    using checked_iarchive_t::load_override;
    void load_override(boost::archive::class_name_type& t);

    using checked_iarchive_t::load;
    // Texts refuse the control characters that the XML archive refuses (base/control_chars.hpp).
    void load(std::string& s);
    void load(std::wstring& s);
    // Integers in the form the archive writes them only: unsigned items refuse a sign (the
    // standard streams would wrap "-1" around), every integer a leading zero, a "+" and "-0".
    void load(short& t);
    void load(unsigned short& t);
    void load(int& t);
    void load(unsigned int& t);
    void load(long& t);
    void load(unsigned long& t);
    void load(long long& t);
    void load(unsigned long long& t);

private:
    template <class T>
    void load_integer(T& t);
};

// An upper bound of the characters left in the stream (its size in bytes from the
// current position when it can seek; otherwise no bound). The position is kept.
std::uint64_t remaining_input_bound(std::wistream& in);

} // namespace plant

// The output archive of XML plant files comes with the input archives: where serialize
// functions are instantiated for one, they are for all.
#include "core/plant_oarchive.hpp"

// Export makes the pointer serializers of every exported class for these archives too.
BOOST_SERIALIZATION_REGISTER_ARCHIVE(plant::plant_xml_iarchive_t)
BOOST_SERIALIZATION_REGISTER_ARCHIVE(plant::plant_text_iarchive_t)
