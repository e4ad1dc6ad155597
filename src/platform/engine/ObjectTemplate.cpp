/*
 * Turns the line-based text of a template into an ObjectTemplate and builds live scene objects
 * from it. Parse handles one keyword per line and either returns a complete template or throws
 * invalid_argument quoting the bad line. The Instantiate overloads all end in the one taking a
 * position and rotation, which only reads the template, so one template can be copied repeatedly.
 */
#include "platform/engine/ObjectTemplate.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "platform/engine/SceneObject.h"

namespace Engine {

namespace {
// Missing, malformed and non-finite values throw alike, so a line with too few numbers fails here.
float Number(std::istringstream& in, const std::string& line) {
    float v = 0;
    if (!(in >> v) || !std::isfinite(v)) throw std::invalid_argument("object template: bad number in \"" + line + "\"");
    return v;
}
// Called after the last expected value; this also keeps names to one word, since "name Big Lamp"
// leaves "Lamp" over.
void NoMore(std::istringstream& in, const std::string& line) {
    std::string rest;
    if (in >> rest) throw std::invalid_argument("object template: extra text in \"" + line + "\"");
}
}  // namespace

std::shared_ptr<ObjectTemplate> ObjectTemplate::Parse(const std::string& entryName, const std::string& text) {
    auto t = std::make_shared<ObjectTemplate>(entryName);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        std::string key;
        if (!(in >> key) || key[0] == '#') continue;
        if (key == "name") {
            std::string name;
            if (!(in >> name)) throw std::invalid_argument("object template: no name in \"" + line + "\"");
            NoMore(in, line);
            t->SetName(name);
        } else if (key == "position" || key == "scale") {
            Vector3 v{Number(in, line), Number(in, line), Number(in, line)};
            NoMore(in, line);
            (key == "position" ? t->position : t->scale) = v;
        } else if (key == "rotation") {
            Quaternion q{Number(in, line), Number(in, line), Number(in, line), Number(in, line)};
            NoMore(in, line);
            t->rotation = Quaternion::Normalize(q);
        } else if (key == "child") {
            Child c;
            if (!(in >> c.name)) throw std::invalid_argument("object template: no child name in \"" + line + "\"");
            std::string more;
            // The position is all or nothing: a bare name leaves localPosition untouched, while
            // "child Lamp 1 2" throws on the missing third number.
            if (in >> std::ws; !in.eof()) {
                c.localPosition = {Number(in, line), Number(in, line), Number(in, line)};
                NoMore(in, line);
            }
            t->children.push_back(std::move(c));
        } else {
            throw std::invalid_argument("object template: unknown line \"" + line + "\"");
        }
    }
    return t;
}

std::shared_ptr<SceneObject> ObjectTemplate::Instantiate() const { return Instantiate(position, rotation); }

std::shared_ptr<SceneObject> ObjectTemplate::Instantiate(Transform* parent, bool worldSpace) const {
    auto copy = Instantiate();
    if (parent) copy->transform()->SetParent(parent, worldSpace);
    return copy;
}

std::shared_ptr<SceneObject> ObjectTemplate::Instantiate(Vector3 at, Quaternion rot) const {
    CheckAlive();
    auto copy = SceneObject::New(name() + "(Clone)");
    auto& tr = copy->transform();
    tr->SetLocalPosition(at);
    tr->SetLocalRotation(rot);
    tr->SetLocalScale(scale);
    for (const auto& c : children) {
        auto child = SceneObject::New(c.name);
        // Parented before it is positioned, so c.localPosition is measured from the copy's root.
        // Rotation and scale stay as created.
        child->transform()->SetParent(tr, false);
        child->transform()->SetLocalPosition(c.localPosition);
    }
    return copy;
}

// Null and destroyed objects are refused before the cast, so the second message describes a live
// object. The returned reference owns nothing; the caller's pointer must outlive its use.
const ObjectTemplate& ObjectTemplate::Require(const std::shared_ptr<Object>& original) {
    if (!original || !original->IsAlive()) throw std::invalid_argument("The object to copy is none.");
    auto* t = dynamic_cast<const ObjectTemplate*>(original.get());
    if (!t) throw std::invalid_argument("The object to copy is a " + original->TypeName() + ", not an object template.");
    return *t;
}

}  // namespace Engine
