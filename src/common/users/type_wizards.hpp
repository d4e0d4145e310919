#pragma once
// The creation wizards of the user and camera device types that use the description
// pages: badges and GSM code users (one shared badge page), GSM plate and telephone users,
// Pilka names, cameras, badge groups and the two camera selectors.
//
//   "badge", "gsm_user_code"   badge page (16), seeded with the badge type's name
//   "gsm_user_plate", "gsm_user_telephone", "pilka_multi_user"   their own pages (16)
//   "camera"                   dialog_camera_wizard_t (4)
//   "badge_group"              a group, then badges (the badge page's record)
//   "camerasel", "qmb01"       a selector, then cameras (a member record of their own,
//                              apart from the camera page's)
#include <string>

#include "core/build_wizard_fwd.hpp"
#include "core/device_type.hpp"
#include "devtypes/buildwizards.hpp"

namespace gui {

// The camera page: each new camera is linked into the plant after it is attached. A
// parent without a user-group pad (16) gives the camera a self-activation pad (21) for 16
// attachments, which the nearest ancestor that takes category 21 joins; otherwise the
// parent's power supply (the parent's parent) links its video-input pad (32) to the
// camera with colour 1, and a full video input refuses the camera ("Cannot find a video
// input on power supply"). Other nodes (a new selector) are left alone.
class dialog_camera_wizard_t : public dialog_description_value_t<doc::typeinfo::camera, 4> {
public:
    void after_link(doc::document_t& document, void* parent, void* vertex) override;
};

using badge_page_t = dialog_description_value_t<doc::typeinfo::badge_user, 16>;
using gsm_user_plate_page_t = dialog_description_value_t<doc::typeinfo::gsm_user_plate, 16>;
using gsm_user_telephone_page_t = dialog_description_value_t<doc::typeinfo::gsm_user_telephone, 16>;
using pilka_multi_user_page_t = dialog_description_value_t<doc::typeinfo::pilka_multi_user, 16>;
using badge_group_page_t = dialog_description_chained_t<doc::typeinfo::badge_group, badge_page_t>;
using camerasel_page_t = dialog_description_chained_t<doc::typeinfo::camerasel, dialog_camera_wizard_t>;
using camerasel01_page_t = dialog_description_chained_t<doc::typeinfo::camerasel01, dialog_camera_wizard_t>;

// The wizard of the device type `key`, or nullptr when it has none of its own.
doc::build_wizard_t* make_user_type_wizard(const std::wstring& key);

} // namespace gui
