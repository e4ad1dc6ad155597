/*
 * Keeps the movement graph between markers and draws its edges. CreateConnection records an edge
 * at both ends: the source owns the connection in toMarkPointConnections and the target keeps a
 * weak back reference in fromMarkPoints. RemoveConnection undoes both, so the two lists must
 * change together. On Update a marker with a living label writes its object's name there, then
 * UpdateLines redraws the outgoing lines, taking jump arcs from ParabolaPoints. Gravity and ray
 * casts come through Physics2DSeams, where either may be empty.
 */
#include "battlefield/markers/MarkPoint.h"

#include <charconv>
#include <cmath>

#include "battlefield/map/MapLayerNames.h"
#include "battlefield/map/Physics2DSeams.h"
#include "platform/engine/Material.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Resources.h"
#include "platform/engine/StringFormat.h"

namespace Vantor {

float MarkCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (!(t > keys.front().time)) return keys.front().value;  // NaN too
    if (!(t < keys.back().time)) return keys.back().value;
    // The two checks above leave t strictly inside the key range, so hi is neither begin nor end
    // and hi - 1 is valid. Since lo->time <= t < hi->time, the divisor is not zero even when keys
    // share a time. With keys (0, 0) and (2, 10), t = 0.5 gives 10 * 0.25 = 2.5.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Key& k) { return x < k.time; });
    auto lo = hi - 1;
    return lo->value + (hi->value - lo->value) * ((t - lo->time) / (hi->time - lo->time));
}

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr int kMaxParabolaPoints = 100000;
const Engine::Color kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kMagenta{1, 0, 1, 1};

// A shared pointer can outlast the engine object's life in the scene, so both null and IsAlive are
// tested.
bool Alive(const std::shared_ptr<MarkPoint>& m) { return m && m->IsAlive(); }
}  // namespace

// Only the first digit run counts and a minus sign is skipped like any other character:
// "point12_3" gives 12 and "p-5" gives 5.
std::optional<int> MarkerNumber(std::string_view name) {
    size_t b = 0;
    while (b < name.size() && !(name[b] >= '0' && name[b] <= '9')) ++b;
    if (b == name.size()) return std::nullopt;
    size_t e = b;
    while (e < name.size() && name[e] >= '0' && name[e] <= '9') ++e;
    int v = 0;
    auto r = std::from_chars(name.data() + b, name.data() + e, v);
    if (r.ec != std::errc() || r.ptr != name.data() + e) return std::nullopt;
    return v;
}

// For {4, 1, 2} the sorted list has 4 at index 2, and 4 > 3 returns 3. An empty list gives 1.
int NextFreeNumber(std::vector<int> numbers) {
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] > static_cast<int>(i) + 1) return static_cast<int>(i) + 1;
    return static_cast<int>(numbers.size()) + 1;
}

void SnapToGround(Engine::Transform& marker, int adsorbAngle, float castDistance, bool verticalToGround) {
    float a = adsorbAngle * kDegToRad;
    Engine::Vector2 d{std::cos(a), std::sin(a)};
    auto p = marker.position();
    // The ray starts 0.1 behind the marker, so a marker lying right on the surface can still hit
    // it. The distance counts from there: with castDistance 3 the ray reaches 2.9 past the marker.
    Engine::Vector2 origin{p.x - 0.1f * d.x, p.y - 0.1f * d.y};
    if (!Physics2DSeams::rayCast) return;
    auto hit = Physics2DSeams::rayCast(origin, d, castDistance);
    if (!hit) return;
    marker.SetPosition({hit->point.x, hit->point.y, 0});
    // The marker's up axis is turned to the surface normal: a normal of (0, 1) is at 90 degrees
    // and gives rotation 0, while (1, 0) gives -90.
    if (verticalToGround)
        marker.SetEulerAngles({0, 0, std::atan2(hit->normal.y, hit->normal.x) / kDegToRad - 90});
}

void KeepLabelReadable(Engine::Transform& marker, Engine::TextLabel& label) {
    auto lt = label.transform();
    lt->SetRotation(Engine::Quaternion::identity());
    auto ws = marker.worldScale();
    auto ls = lt->localScale();
    auto sign = [](float v) { return v < 0 ? -1.0f : 1.0f; };
    // A negative marker scale times a negative label scale comes out positive, so the text is not
    // mirrored. Taking the absolute value first makes repeated calls give the same result instead
    // of flipping the label each frame.
    lt->SetLocalScale({sign(ws.x) * std::fabs(ls.x), sign(ws.y) * std::fabs(ls.y), ls.z});
}

std::shared_ptr<Engine::LineRenderer> MarkPointConnection::MakeLine(const std::string& name, Engine::Transform& parent) {
    auto obj = Engine::SceneObject::New(name);
    obj->transform()->SetParent(&parent, false);
    obj->transform()->SetLocalPosition(Engine::Vector3::zero());
    auto line = obj->AddComponent<Engine::LineRenderer>();
    // The cast gives null for a missing resource or one of another type; the line then keeps the
    // material it already has.
    if (auto mat = std::dynamic_pointer_cast<Engine::Material>(Engine::Resources::Load("Materials/ConnectLine")))
        line->SetBaseMaterial(mat);
    line->SetSortingLayerName(std::string(MapLayerNames::SortingLayer));
    line->SetSortingOrder(1000);
    return line;
}

std::shared_ptr<MarkPointConnection> MarkPointConnection::Create(const std::string& name, Engine::Transform& parent) {
    auto c = std::make_shared<MarkPointConnection>();
    c->Line = MakeLine(name, parent);
    return c;
}

void MarkPoint::Awake() { text = sceneObject()->FindComponentBelow<Engine::TextLabel>(true); }

// Without a living label this returns early, so the lines and the gravity are not refreshed
// either.
void MarkPoint::Update() {
    if (!text || !text->IsAlive()) return;
    text->SetText(sceneObject()->name());
    KeepLabelReadable(*transform(), *text);
    UpdateLines();
}

void MarkPoint::Adsorb() { SnapToGround(*transform(), adsorbAngle, castDistance, verticalToGround); }

// To stays unset and UpdateLines does not reach this connection, as it walks only the list.
// shared_from_this needs the marker to be owned by a shared pointer already.
std::shared_ptr<MarkPointConnection> MarkPoint::AddConnection() {
    auto c = MarkPointConnection::Create("line", *transform());
    c->From = std::static_pointer_cast<MarkPoint>(shared_from_this());
    return c;
}

bool MarkPoint::HasFrom(const MarkPoint* marker) const {
    for (auto& w : fromMarkPoints)
        if (auto m = w.lock(); m && m.get() == marker) return true;
    return false;
}

std::shared_ptr<MarkPointConnection> MarkPoint::CreateConnection(const std::shared_ptr<MarkPoint>& from,
                                                                 const std::shared_ptr<MarkPoint>& to, PathType type) {
    if (!Alive(from) || !Alive(to)) return nullptr;
    // The path type is part of the edge's identity, so a walk and a jump may both join the same
    // two markers.
    for (auto& c : from->toMarkPointConnections)
        if (c->From.lock() == from && c->To.lock() == to && c->pathType == type) return nullptr;
    auto nf = MarkerNumber(from->sceneObject()->name());
    auto nt = MarkerNumber(to->sceneObject()->name());
    // The numbers are checked before Create, so a refused edge leaves no line object in the scene.
    // Markers numbered 3 and 7 give the name "line_3_7".
    if (!nf || !nt) return nullptr;
    auto c = MarkPointConnection::Create("line_" + std::to_string(*nf) + "_" + std::to_string(*nt), *from->transform());
    c->From = from;
    c->To = to;
    c->pathType = type;
    from->toMarkPointConnections.push_back(c);
    if (!to->HasFrom(from.get())) to->fromMarkPoints.push_back(from);  // one entry per marker
    return c;
}

void MarkPoint::RemoveConnection(const std::shared_ptr<MarkPointConnection>& connection) {
    if (!connection) return;
    auto& list = toMarkPointConnections;
    list.erase(std::remove(list.begin(), list.end(), connection), list.end());
    if (auto to = connection->To.lock(); to && to->IsAlive()) {
        // The target holds one back reference however many edges lead to it from here, so it goes
        // only with the last of them.
        bool still = std::any_of(list.begin(), list.end(), [&](auto& c) { return c->To.lock() == to; });
        if (!still) {
            auto& from = to->fromMarkPoints;
            from.erase(std::remove_if(from.begin(), from.end(),
                                      [this](auto& w) {
                                          auto m = w.lock();
                                          return !m || m.get() == this;
                                      }),
                       from.end());
        }
    }
    // The whole line object is destroyed, not just its renderer, since MakeLine made it for this
    // line alone.
    if (connection->Line && connection->Line->IsAlive()) Engine::Object::Destroy(connection->Line->sceneObject().get());
}

// Rises to `height` above the higher end, then falls to q. The rise and fall times come from
// distance = G * t * t with G half the gravity. With g = -10, height 5 and level ends 20 apart,
// both times are 1 s, the start velocity is (10, 10), and 100 points result.
std::vector<Engine::Vector3> MarkPoint::ParabolaPoints(Engine::Vector3 p, Engine::Vector3 q, float height, float g) {
    float G = std::fabs(g / 2);
    if (!(G > 0) || !std::isfinite(G)) return {};
    float tu, td;
    if (p.y < q.y) {
        tu = std::sqrt((q.y - p.y + height) / G);
        td = std::sqrt(height / G);
    } else {
        tu = std::sqrt(height / G);
        td = std::sqrt((p.y - q.y + height) / G);
    }
    float t = tu + td;
    // A negative value under a root gives NaN, which this check rejects.
    if (!std::isfinite(t) || !(t > 0)) return {};
    float steps = std::nearbyint(t / 0.02f);
    // The range is tested while still a float, because converting an oversized float to int is
    // undefined. The cap of 100000 points allows a flight of about 2000 s.
    if (!(steps >= 1) || steps > kMaxParabolaPoints) return {};
    int n = static_cast<int>(steps);
    std::vector<Engine::Vector3> pts;
    pts.reserve(n);
    pts.push_back(p);
    Engine::Vector3 v{(q.x - p.x) / t, -tu * g, 0};
    Engine::Vector3 pos = p;
    // Velocity is stepped before position, in steps of 0.02 s. The first point is p and the last
    // falls about one step short of q: in the example above x ends at 19.8, not 20.
    for (int i = 1; i < n; ++i) {
        v.y += g * 0.02f;
        pos = {pos.x + v.x * 0.02f, pos.y + v.y * 0.02f, pos.z + v.z * 0.02f};
        pts.push_back(pos);
    }
    return pts;
}

void MarkPoint::UpdateLines() {
    // Overwrites the field on each call, so a value set by hand does not last; -9.81 stands in
    // when the seam is empty.
    gravity = Physics2DSeams::gravity ? Physics2DSeams::gravity().y : -9.81f;
    auto p = transform()->position();
    for (auto& c : toMarkPointConnections) {
        auto to = c->To.lock();
        if (!Alive(to) || !c->Line || !c->Line->IsAlive()) continue;
        // Green marks a pair joined in both directions, blue an edge with no way back. The line
        // narrows from this marker towards the target.
        auto colour = HasFrom(to.get()) ? kGreen : kBlue;
        c->Line->SetColors(colour, colour);
        auto q = to->transform()->position();
        if (c->pathType == PathType::Line) {
            c->Line->SetWidths(0.2f, 0.03f);
            c->Line->SetPositionCount(2);
            c->Line->SetPositions({p, q});
        } else if (c->pathType == PathType::Parabola) {
            c->Line->SetWidths(0.2f, 0.03f);
            auto pts = ParabolaPoints(p, q, c->GetJumpOverHeight(), gravity);
            if (pts.empty()) continue;  // no flight: the line stays as it was
            c->Line->SetPositionCount(static_cast<int>(pts.size()));
            c->Line->SetPositions(pts);
        }
    }
}

std::shared_ptr<MarkPoint> MarkPoint::NewMarkPoint(Engine::Vector3 offset) {
    Engine::PlatformLog::Info("NewMarkPoint y " + Engine::FloatToString(offset.y));
    return nullptr;
}

// Magenta means the target has the source in its back references, as CreateConnection arranges; a
// connection from AddConnection alone stays green. UpdateLines colours the lines in its list too,
// so on a shared line the later call in a frame wins.
void MarkPointConnectionRenderer::Update() {
    if (!connect || !connect->Line || !connect->Line->IsAlive()) return;
    auto to = connect->To.lock();
    auto from = connect->From.lock();
    if (!Alive(to) || !Alive(from)) return;
    auto colour = to->HasFrom(from.get()) ? kMagenta : kGreen;
    connect->Line->SetColors(colour, colour);
}

}  // namespace Vantor
