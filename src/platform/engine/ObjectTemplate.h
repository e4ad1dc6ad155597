#pragma once
// Object templates: stored descriptions of a scene object and its children that are copied
// into the scene. In a bundle the kind is "ObjectTemplate"; its data is lines of text:
//   name NAME                      the root object's name (default: the entry's file stem)
//   position X Y Z                 the root's local position
//   rotation QX QY QZ QW           the root's local rotation
//   scale X Y Z                    the root's local scale
//   child NAME [X Y Z]             a child object at that local position
// Blank lines and lines starting with "#" are skipped; anything else is no template.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace Engine {

class SceneObject;
class Transform;

class ObjectTemplate final : public Object {
public:
    struct Child {
        std::string name;
        Vector3 localPosition;
    };

    explicit ObjectTemplate(std::string name) : Object(std::move(name)) {}
    // Reads the text form; throws invalid_argument on a line it does not know.
    static std::shared_ptr<ObjectTemplate> Parse(const std::string& entryName, const std::string& text);

    Vector3 position;
    Quaternion rotation = Quaternion::identity();
    Vector3 scale{1, 1, 1};
    std::vector<Child> children;

    // A new root copy placed as stored.
    std::shared_ptr<SceneObject> Instantiate() const;
    // A copy under parent: with worldSpace the stored placement is its world placement,
    // otherwise its local one under parent.
    std::shared_ptr<SceneObject> Instantiate(Transform* parent, bool worldSpace) const;
    // A new root copy at position with rotation.
    std::shared_ptr<SceneObject> Instantiate(Vector3 at, Quaternion rot) const;

    // The copy of `original`: the engine's error when it is none, destroyed, or no template.
    static const ObjectTemplate& Require(const std::shared_ptr<Object>& original);
};

}  // namespace Engine
