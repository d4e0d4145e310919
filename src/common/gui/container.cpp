#include "gui/container.hpp"

#include <unordered_set>

#include "base/assert.hpp"

namespace gui {

container_t::container_t(widget_factory_t* factory) : factory_(factory) {}

container_t::~container_t()
{
    // The widgets go first: their native controls are children of the factory's window.
    index_.clear();
    objects_.clear();
    factory_.reset();
}

container_t& container_t::add(object_t* px)
{
    LZ_ASSERT(px != 0);
    auto found = index_.find(px);
    if (found != index_.end()) {
        objects_.push_back(objects_[found->second]);
        return *this;
    }
    index_.emplace(px, objects_.size());
    objects_.emplace_back(px);
    return *this;
}

geo::point_t<int> container_t::compute_layout()
{
    formatter_t formatter;
    for (const auto& object : objects_) {
        if (auto* position = query<aspect_position_t>(object.get())) {
            auto* visible = query<aspect_visible_t>(object.get());
            if (visible && !visible->is_visible())
                continue;
            position->set_rect(formatter.place(position->get_best_size(formatter.offered_width())));
        } else if (auto* streamer = dynamic_cast<object_streamer_t*>(object.get())) {
            streamer->apply(formatter);
        }
    }
    return formatter.extent();
}

void hide_row(object_t* label, object_t* editor)
{
    for (object_t* object : {label, editor})
        if (auto* visible = query<aspect_visible_t>(object))
            visible->show(false);
}

void relayout_container(container_t* container)
{
    if (container)
        container->factory().set_client_size(container->compute_layout());
}

void fit_label_height(container_t& container, label_t& label)
{
    const geo::rect_t<int> rect = label.get_rect();
    const geo::point_t<int> needed = label.get_best_size(rect.width);
    if (needed.y <= 0 || needed.y == rect.height)
        return;
    const int delta = needed.y - rect.height;
    const int bottom = rect.y + rect.height;
    label.set_rect(geo::rect_t<int>(rect.x, rect.y, rect.width, needed.y));
    std::unordered_set<const aspect_position_t*> moved{&label};  // a widget streamed twice moves once
    for (const auto& object : container.objects()) {
        auto* position = query<aspect_position_t>(object.get());
        if (!position || !moved.insert(position).second)
            continue;
        geo::rect_t<int> below = position->get_rect();
        if (below.y < bottom)
            continue;
        below.y += delta;
        position->set_rect(below);
    }
    const geo::point_t<int> client = container.factory().get_client_size();
    container.factory().set_client_size(geo::point_t<int>(client.x, client.y + delta));
}

int container_t::show()
{
    const geo::point_t<int> size = compute_layout();
    factory_->set_client_size(size);
    return factory_->show();
}

container_t& container_t::add_manipulator(manipulator_t manipulator)
{
    return add(object_streamer_imp_t<manipulator_t>::create(manipulator));
}

container_t& container_t::add_property(const details::format_property_t<int>& property)
{
    return add(object_streamer_imp_t<details::format_property_t<int>>::create(property));
}

container_t& container_t::add_property(const details::format_property_t<geo::point_t<int>>& property)
{
    return add(object_streamer_imp_t<details::format_property_t<geo::point_t<int>>>::create(property));
}

container_t& container_t::add_label(label_slot_t& slot)
{
    if (!slot.widget)
        slot.widget = factory_->make_label(slot.caption);
    return add(slot.widget);
}

container_t& container_t::add_edit(edit_slot_t& slot)
{
    if (!slot.widget)
        slot.widget = factory_->make_edit(false);
    return add(slot.widget);
}

container_t& container_t::add_combo(combo_slot_t& slot)
{
    if (!slot.widget)
        slot.widget = factory_->make_combo(true);
    return add(slot.widget);
}

container_t& container_t::add_button(button_slot_t& slot)
{
    if (!slot.widget)
        slot.widget = factory_->make_button(slot.caption, callback_t());
    return add(slot.widget);
}

container_t& container_t::add_checkbox(checkbox_slot_t& slot)
{
    if (!slot.widget)
        slot.widget = factory_->make_checkbox(slot.caption, callback_t());
    return add(slot.widget);
}

container_t& container_t::add_label_text(const std::wstring& text)
{
    return add(factory_->make_label(text));
}

} // namespace gui
