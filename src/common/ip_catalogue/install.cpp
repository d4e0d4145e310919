#include "ip_catalogue/install.hpp"

#include "ip/ip_types.hpp"
#include "ip_catalogue/ip_wizards.hpp"
#include "ip_catalogue/receiver_limits.hpp"

namespace plant {

void install_ip_catalogue()
{
    // The build wizard of each of the thirty types (the four page-less ones included).
    for (const std::wstring& key : doc::ip_type_keys())
        doc::ip_type_hooks(key).make_build_wizard = [key] { return doc::make_ip_build_wizard(key); };

    // The receiver limits kept before the address allocation.
    for (const wchar_t* key : {doc::typeinfo::generic_and, doc::typeinfo::generic_ios, doc::typeinfo::generic_sip,
                               doc::typeinfo::wenli_ip, doc::typeinfo::rec_tarsk_ip, doc::typeinfo::rec_quib_ip,
                               doc::typeinfo::receiver_ip})
        doc::ip_type_hooks(key).before_allocation = &doc::trim_kestro_unit_receiver;
    for (const wchar_t* key : {doc::typeinfo::voskel_ip_slave, doc::typeinfo::kestro_7_ip_slave})
        doc::ip_type_hooks(key).before_allocation = &doc::trim_kestro_unit_slave;
    doc::ip_type_hooks(doc::typeinfo::user_ip).before_allocation = &doc::resize_user_ip_receivers;
}

} // namespace plant
