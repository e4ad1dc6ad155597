/*
 * Builds a tree of scene objects from JSON text and then links the path markers in it. Load checks
 * the path and size and reads the file, Instantiate parses the text, and a Builder walks the nodes
 * recursively, reading most fields through typed getters that fall back when a key is absent and
 * throw when its type is wrong. The Builder's counters run through the whole template, so each
 * template gets a new one. Once a root exists, a failure destroys it before the exception goes on,
 * so no half-built map stays behind.
 */
#include "battlefield/map/MapTemplate.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "assets/AssetManager.h"
#include "battlefield/decal/Decal.h"
#include "battlefield/decal/DecalMask.h"
#include "battlefield/map/MapBound.h"
#include "battlefield/map/MapComponent.h"
#include "battlefield/map/MapObjects.h"
#include "battlefield/markers/MarkPoint.h"
#include "platform/engine/Application.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/TextLabel.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/PolygonCollider.h"

namespace Vantor {
namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& what) { throw std::invalid_argument("MapTemplate: " + what); }

struct Builder {
    int objects = 0;
    // Path points and curve keys share this count and its limit.
    int points = 0;

    static float Num(const json& j, const char* key, float fallback) {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_number()) Fail(std::string("\"") + key + "\" is no number");
        return j[key].get<float>();
    }
    static int Int(const json& j, const char* key, int fallback) {
        if (!j.contains(key)) return fallback;
        // A number written with a fraction, even 1.0, is refused rather than rounded.
        if (!j[key].is_number_integer()) Fail(std::string("\"") + key + "\" is no integer");
        return j[key].get<int>();
    }
    static std::string Text(const json& j, const char* key, std::string fallback) {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_string()) Fail(std::string("\"") + key + "\" is no text");
        return j[key].get<std::string>();
    }
    static std::vector<float> Floats(const json& j, const char* key, size_t n) {
        // Callers ask for two or more numbers, so an empty result can only mean that the key is
        // absent, and they then leave the default in place.
        if (!j.contains(key)) return {};
        const auto& a = j[key];
        if (!a.is_array() || a.size() != n) Fail(std::string("\"") + key + "\" needs " + std::to_string(n) + " numbers");
        std::vector<float> out;
        for (auto& v : a) {
            if (!v.is_number()) Fail(std::string("\"") + key + "\" holds no number");
            out.push_back(v.get<float>());
        }
        return out;
    }
    std::vector<std::vector<Engine::Vector2>> Paths(const json& j) {
        std::vector<std::vector<Engine::Vector2>> out;
        if (!j.contains("paths")) return out;
        if (!j["paths"].is_array()) Fail("\"paths\" is no list");
        for (auto& path : j["paths"]) {
            if (!path.is_array()) Fail("a path is no list");
            std::vector<Engine::Vector2> pts;
            for (auto& p : path) {
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) Fail("a point is no [x, y]");
                // Counted before the point is stored, and across all paths of the template, so
                // many short paths cannot get past the limit.
                if (++points > MapTemplate::kMaxPoints) Fail("too many points");
                pts.push_back({p[0].get<float>(), p[1].get<float>()});
            }
            out.push_back(std::move(pts));
        }
        return out;
    }

    // "curve": [[time, value], ...], finite numbers, sorted by time (stable) here.
    MarkCurve Curve(const json& j) {
        MarkCurve out;
        if (!j.contains("curve")) return out;
        if (!j["curve"].is_array()) Fail("\"curve\" is no list");
        for (auto& k : j["curve"]) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) Fail("a curve key is no [time, value]");
            if (++points > MapTemplate::kMaxPoints) Fail("too many points");
            float t = k[0].get<float>(), v = k[1].get<float>();
            // Checked before the sort: a NaN time would break the ordering that stable_sort relies
            // on.
            if (!std::isfinite(t) || !std::isfinite(v)) Fail("a curve key is not finite");
            out.keys.push_back({t, v});
        }
        // Keys at equal times keep their written order: [[1, 5], [0, 2], [1, 7]] becomes (0, 2),
        // (1, 5), (1, 7).
        std::stable_sort(out.keys.begin(), out.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
        return out;
    }

    // The type text picks the class, and missing fields mostly take the defaults given here. Types
    // built with make_shared get their fields before they join the object, so whatever runs from
    // then on, such as Awake, sees them filled; those made by the object's own AddComponent are
    // set up afterwards.
    void AddComponent(Engine::SceneObject& obj, const json& c) {
        if (!c.is_object()) Fail("a component is no object");
        auto type = Text(c, "type", "");
        if (type == "SpriteRenderer") {
            auto r = obj.AddComponent<Engine::SpriteRenderer>();
            r->SetSortingOrder(Int(c, "sortingOrder", 0));
            if (auto b = Floats(c, "bounds", 6); !b.empty()) r->SetLocalBounds(Engine::Bounds({b[0], b[1], b[2]}, {b[3], b[4], b[5]}));
        } else if (type == "MapComponent") {
            auto m = std::make_shared<MapComponent>();
            m->mapW = Int(c, "mapW", 0);
            m->mapH = Int(c, "mapH", 0);
            if (c.contains("BakeResults")) {
                auto path = Text(c, "BakeResults", "");
                // The cast gives null both for a null asset and for one of another kind, so the
                // single test below covers both.
                m->BakeResults = std::dynamic_pointer_cast<Engine::AtlasBake::BakeResultsAsset>(AssetManager::Load(path));
                if (!m->BakeResults) Fail("\"" + path + "\" is no bake results asset");
            }
            obj.AddComponentInstance(m);
        } else if (type == "MapBound") {
            auto m = std::make_shared<MapBound>();
            m->Margin = Int(c, "Margin", 100);
            m->wallWidth = Int(c, "wallWidth", 10);
            obj.AddComponentInstance(m);
        } else if (type == "SceneObject") {
            // Inside this namespace the plain name SceneObject is the breakable prop, not
            // Engine::SceneObject.
            auto s = std::make_shared<SceneObject>();
            s->score = Text(c, "score", "10,1");
            s->speedToForce = Num(c, "speedToForce", 1);
            obj.AddComponentInstance(s);
        } else if (type == "LoopObject") {
            auto l = std::make_shared<LoopObject>();
            if (auto v = Floats(c, "velocity", 2); !v.empty()) l->velocity = {v[0], v[1]};
            obj.AddComponentInstance(l);
        } else if (type == "DestructibleObject") {
            auto d = std::make_shared<DestructibleObject>();
            d->entityId = Text(c, "entityId", "");
            obj.AddComponentInstance(d);
        } else if (type == "PolygonCollider") {
            auto p = obj.AddComponent<Engine::PolygonCollider>();
            p->SetIsTrigger(c.value("isTrigger", false));
            auto paths = Paths(c);
            p->SetPathCount(static_cast<int>(paths.size()));
            for (size_t i = 0; i < paths.size(); ++i) p->SetPath(static_cast<int>(i), paths[i]);
        } else if (type == "BoxCollider") {
            auto b = obj.AddComponent<Engine::BoxCollider>();
            if (auto s = Floats(c, "size", 2); !s.empty()) b->SetSize({s[0], s[1]});
            b->SetIsTrigger(c.value("isTrigger", false));
        } else if (type == "DecalMask") {
            auto m = obj.AddComponent<DecalMask>();
            auto paths = Paths(c);
            auto col = m->polygon2d();
            col->SetPathCount(static_cast<int>(paths.size()));
            for (size_t i = 0; i < paths.size(); ++i) col->SetPath(static_cast<int>(i), paths[i]);
        } else if (type == "Decal") {
            obj.AddComponent<Decal>();
        } else if (type == "TextLabel") {
            obj.AddComponent<Engine::TextLabel>()->SetText(Text(c, "text", ""));
        } else if (type == "MarkPoint") {
            auto m = std::make_shared<MarkPoint>();
            m->isFloating = c.value("isFloating", true);
            m->adsorbAngle = Int(c, "adsorbAngle", -90);
            m->isCurve = c.value("isCurve", false);
            m->curve = Curve(c);
            obj.AddComponentInstance(m);
        } else {
            // An unknown type stops the build, so a misspelt one cannot go missing unnoticed.
            Fail("unknown component type \"" + type + "\"");
        }
    }

    // Makes one object and, through recursion, everything below it. The limits are tested before
    // the object is created; the root has depth 0, and depth kMaxDepth itself is still allowed.
    std::shared_ptr<Engine::SceneObject> Build(const json& node, Engine::Transform* parent, int depth) {
        if (!node.is_object()) Fail("an object is no JSON object");
        if (depth > MapTemplate::kMaxDepth) Fail("objects nested too deep");
        if (++objects > MapTemplate::kMaxObjects) Fail("too many objects");
        auto obj = Engine::SceneObject::New(Text(node, "name", "object"));
        try {
            // The order matters to components: LoopObject::Awake reads its own z and searches its
            // ancestors for a MapComponent, so parent and position are set before the components,
            // and an object's components are added before its children.
            if (parent) obj->transform()->SetParent(parent, false);
            if (auto p = Floats(node, "position", 3); !p.empty()) obj->transform()->SetLocalPosition({p[0], p[1], p[2]});
            if (auto s = Floats(node, "scale", 3); !s.empty()) obj->transform()->SetLocalScale({s[0], s[1], s[2]});
            if (node.contains("layer")) {
                int layer = Engine::Layers::LayerIndex(Text(node, "layer", ""));
                if (layer < 0) Fail("no layer is named \"" + Text(node, "layer", "") + "\"");
                obj->SetLayer(layer);
            }
            if (node.contains("components")) {
                if (!node["components"].is_array()) Fail("\"components\" is no list");
                for (auto& c : node["components"]) AddComponent(*obj, c);
            }
            if (node.contains("children")) {
                if (!node["children"].is_array()) Fail("\"children\" is no list");
                for (auto& c : node["children"]) Build(c, obj->transform().get(), depth + 1);
            }
            // Comes last, so components and children are attached before the object itself is
            // switched off.
            if (node.contains("active") && !node.value("active", true)) obj->SetActive(false);
        } catch (...) {
            // Just the root is destroyed here: a failing child rethrows through each level, and
            // the objects already attached go with the root.
            if (!parent) Engine::Object::DestroyNow(obj.get());
            throw;
        }
        return obj;
    }

    static std::shared_ptr<MarkPoint> FindMarker(Engine::SceneObject& root, const std::string& name) {
        // Inactive markers count too, and the first match wins when names repeat.
        for (auto& m : root.FindComponentsBelow<MarkPoint>(true))
            if (m->sceneObject()->name() == name) return m;
        Fail("no marker is named \"" + name + "\"");
    }

    void Connect(Engine::SceneObject& root, const json& list) {
        if (!list.is_array()) Fail("\"connections\" is no list");
        for (auto& c : list) {
            if (!c.is_object()) Fail("a connection is no object");
            int type = Int(c, "pathType", 2);
            // Checked before the cast to PathType further down, as static_cast itself checks
            // nothing.
            if (type != 1 && type != 2) Fail("a connection's path type is 1 or 2");
            auto from = FindMarker(root, Text(c, "from", ""));
            auto to = FindMarker(root, Text(c, "to", ""));
            MarkPoint::CreateConnection(from, to, static_cast<PathType>(type));
        }
    }
};

}  // namespace

std::shared_ptr<Engine::SceneObject> MapTemplate::Instantiate(const std::string& text) {
    if (text.size() > kMaxBytes) Fail("the template is larger than " + std::to_string(kMaxBytes) + " bytes");
    // With exceptions off, a syntax error comes back as a discarded value, which the next line
    // turns into this loader's own failure.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) Fail("the text is no JSON");
    Builder b;
    auto root = b.Build(j, nullptr, 0);
    try {
        // Runs on the finished tree, so a connection can name markers from any branch.
        if (j.contains("connections")) b.Connect(*root, j["connections"]);
    } catch (...) {
        // Build's own cleanup is over by now, so a failed connection has to destroy the root here.
        Engine::Object::DestroyNow(root.get());
        throw;
    }
    return root;
}

std::shared_ptr<Engine::SceneObject> MapTemplate::Load(const std::string& relativePath) {
    std::filesystem::path rel(relativePath);
    if (relativePath.empty() || rel.is_absolute()) Fail("\"" + relativePath + "\" is no relative path");
    // Path parts are compared whole: "maps/../x" is refused, while a name such as "a..b" passes.
    for (auto& part : rel)
        if (part == "..") Fail("\"" + relativePath + "\" leaves the packaged folder");
    auto full = std::filesystem::path(Engine::Application::packagedFolder()) / rel;
    std::error_code ec;
    // The size is read before the content, so an oversized file is refused without being loaded;
    // the error_code form reports a missing file without throwing.
    auto size = std::filesystem::file_size(full, ec);
    if (ec) Fail("no template at \"" + relativePath + "\"");
    if (size > kMaxBytes) Fail("the template is larger than " + std::to_string(kMaxBytes) + " bytes");
    // Binary mode keeps the bytes as they are. A file that cannot be opened or is empty leaves the
    // text empty, which Instantiate then rejects as no JSON.
    std::ifstream in(full, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return Instantiate(s.str());
}

}  // namespace Vantor
