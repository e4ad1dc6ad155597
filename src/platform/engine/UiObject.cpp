/*
 * Keeps a tree of UI boxes and converts points between a box's own space and the global one. A
 * parent owns its children through shared pointers while a child refers back weakly, so AddChild
 * and RemoveFromParent change both links together. The conversions walk the back links on each
 * call, with nothing cached.
 */
#include "platform/engine/UiObject.h"

#include <algorithm>
#include <stdexcept>

namespace Engine {

std::shared_ptr<UiObject> UiObject::GetChildAt(int index) const {
    if (index < 0 || index >= numChildren()) throw std::out_of_range("UI child index out of range");
    return _children[static_cast<size_t>(index)];
}

void UiObject::AddChild(const std::shared_ptr<UiObject>& child) {
    if (!child) throw std::invalid_argument("AddChild: the child is null");
    // Starts at this object, so adding it to itself is caught too; a cycle would make the parent
    // walks endless.
    for (const UiObject* p = this; p; p = p->_parent.lock().get())
        if (p == child.get()) throw std::invalid_argument("AddChild: an object cannot be its own descendant");
    // Detaching first means that adding a child to its present parent again moves it to the end.
    child->RemoveFromParent();
    _children.push_back(child);
    child->_parent = weak_from_this();
}

void UiObject::RemoveFromParent() {
    auto p = _parent.lock();
    if (!p) return;
    auto& list = p->_children;
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto& c) { return c.get() == this; }), list.end());
    _parent.reset();
}

Vector2 UiObject::LocalToGlobal(Vector2 p) const {
    for (const UiObject* o = this; o; o = o->_parent.lock().get()) p = {o->x + p.x * o->scaleX, o->y + p.y * o->scaleY};
    return p;
}

Vector2 UiObject::GlobalToLocal(Vector2 p) const {
    std::vector<const UiObject*> chain;
    for (const UiObject* o = this; o; o = o->_parent.lock().get()) chain.push_back(o);
    auto divide = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    // Undoes LocalToGlobal from the root down: a root at x 10 with scale 2 turns global 30 into
    // 10, and an unscaled child at x 4 turns that into 6.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = {divide(p.x - (*it)->x, (*it)->scaleX), divide(p.y - (*it)->y, (*it)->scaleY)};
    return p;
}

void UiObject::Dispose() {
    if (_disposed) return;
    RemoveFromParent();
    _disposed = true;
}

}  // namespace Engine
