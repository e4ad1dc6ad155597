#pragma once
// An object of the retained-mode UI toolkit: a box placed in its parent's space. The toolkit's
// global space is the screen's, in pixels from the top-left corner with y down; an object's
// local space starts at its own top-left corner and is scaled by its scale. Main thread only.
#include <memory>
#include <vector>

#include "platform/engine/MathTypes.h"

namespace Engine {

class UiObject : public std::enable_shared_from_this<UiObject> {
public:
    UiObject() = default;
    UiObject(const UiObject&) = delete;
    UiObject& operator=(const UiObject&) = delete;

    // Position of the top-left corner in the parent's space (global without a parent).
    float x = 0, y = 0;
    float width = 100, height = 100;
    float scaleX = 1, scaleY = 1;

    std::shared_ptr<UiObject> parent() const { return _parent.lock(); }
    int numChildren() const { return static_cast<int>(_children.size()); }
    std::shared_ptr<UiObject> GetChildAt(int index) const;  // out_of_range outside the children
    // Moves the child here, last; adding itself or an ancestor throws invalid_argument.
    void AddChild(const std::shared_ptr<UiObject>& child);
    void RemoveFromParent();

    Vector2 LocalToGlobal(Vector2 p) const;
    // A zero scale on the way maps that axis to 0.
    Vector2 GlobalToLocal(Vector2 p) const;

    // Removes the object from its parent; a disposed object stays usable.
    void Dispose();
    bool isDisposed() const { return _disposed; }

private:
    std::weak_ptr<UiObject> _parent;
    std::vector<std::shared_ptr<UiObject>> _children;
    bool _disposed = false;
};

}  // namespace Engine
