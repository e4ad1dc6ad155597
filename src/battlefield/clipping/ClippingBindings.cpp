/*
 * Lets Lua scripts build triangles, scale outlines and clip them. CreatePolygons and Clip first
 * check the argument count, then ask FormOf what shape each argument has, and from that choose the
 * ClipperHelper overload. ReadPoints and ReadPaths copy the tables into C++ vectors, and PushPaths
 * or PushIntPaths builds fresh result tables. Wrong input is reported by throwing, and the readers
 * leave the Lua stack as they found it when they succeed.
 */
#include "battlefield/clipping/ClippingBindings.h"

#include "battlefield/clipping/ClipperHelper.h"
#include "battlefield/clipping/ClippingLua.h"
#include "platform/lua/Binder.h"

#include <algorithm>
#include <typeinfo>

using namespace Engine::Lua;

namespace {

// Points are taken as `Engine.Vector2` values (where that type is bound) or tables
// {x = number, y = number}, and given back as tables {x, y}; outlines are sequences of points
// and path lists sequences of outlines.
float ReadNumberField(lua_State* L, int idx, const char* key, int arg) {
    // idx must be absolute, because this push would shift a relative index. The raw read ignores
    // metatables, so the field has to be stored in the table itself, and the type test refuses
    // numeric strings such as "1".
    lua_pushstring(L, key);
    int t = lua_rawget(L, idx);
    if (t != LUA_TNUMBER) {
        lua_pop(L, 1);
        ThrowBadArgument(arg, std::string("point field '") + key + "' must be a number");
    }
    float v = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return v;
}

// Reads one point in either form and returns it by value, so nothing refers to the Lua object
// afterwards. The index is made absolute first, since reading the fields pushes onto the stack.
Engine::Vector2 ReadPoint(lua_State* L, int idx, int arg) {
    idx = lua_absindex(L, idx);
    if (Box* b = ToBox(L, idx)) {
        // A boxed object must be exactly the class registered for Vector2; only then is the cast
        // of its raw pointer below valid.
        if (b->cls != FindClass(typeid(Engine::Vector2))) ThrowBadArgument(arg, "point expected, got " + b->cls->name);
        return *static_cast<const Engine::Vector2*>(b->raw);
    }
    if (lua_type(L, idx) != LUA_TTABLE) ThrowBadArgument(arg, "point table {x, y} expected, got " + TypeNameAt(L, idx));
    float x = ReadNumberField(L, idx, "x", arg);
    float y = ReadNumberField(L, idx, "y", arg);
    return {x, y};
}

// Copies a sequence of points; an empty table gives an empty list. Any element that is not a point
// stops the whole read.
ClipperHelper::Points ReadPoints(lua_State* L, int idx, int arg) {
    idx = lua_absindex(L, idx);
    if (lua_type(L, idx) != LUA_TTABLE) ThrowBadArgument(arg, "list of points expected, got " + TypeNameAt(L, idx));
    ClipperHelper::Points out;
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    // The reserve is capped, so a table with a huge length does not claim all its memory before
    // its elements have been checked. Longer lists simply grow as they are read.
    out.reserve(std::min(static_cast<size_t>(n), kSequenceReserve));
    for (lua_Integer i = 1; i <= n; ++i) {
        if (lua_rawgeti(L, idx, i) == LUA_TNIL)
            ThrowBadArgument(arg, MissingElementMessage(static_cast<size_t>(i)));
        out.push_back(ReadPoint(L, -1, arg));
        // Each element is popped before the next is fetched, which keeps the stack depth constant
        // for long lists.
        lua_pop(L, 1);
    }
    return out;
}

// Reads a list of outlines with the same length and gap rules as ReadPoints. An empty inner table
// stays in the result as an empty outline.
ClipperHelper::PathList ReadPaths(lua_State* L, int idx, int arg) {
    idx = lua_absindex(L, idx);
    if (lua_type(L, idx) != LUA_TTABLE) ThrowBadArgument(arg, "list of paths expected, got " + TypeNameAt(L, idx));
    ClipperHelper::PathList out;
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    out.reserve(std::min(static_cast<size_t>(n), kSequenceReserve));
    for (lua_Integer i = 1; i <= n; ++i) {
        if (lua_rawgeti(L, idx, i) == LUA_TNIL)
            ThrowBadArgument(arg, MissingElementMessage(static_cast<size_t>(i)));
        out.push_back(ReadPoints(L, -1, arg));
        lua_pop(L, 1);
    }
    return out;
}

// The shape of an argument. Empty is a table with nothing at index 1, which could be either kind
// of list, so the callers decide how to read it.
enum class Form { Empty, Points, Paths, Triangle, Other };

// A list is a path list when its first element is itself a sequence (a table without "x");
// a point list when it is a point.
Form FormOf(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TUSERDATA) {
        Box* b = ToBox(L, idx);
        // Any other userdata is Other, including a single Vector2, which is a point and not a
        // list.
        return b && b->cls == ClassOf<Delaunay::Triangle>() ? Form::Triangle : Form::Other;
    }
    if (lua_type(L, idx) != LUA_TTABLE) return Form::Other;
    if (lua_rawgeti(L, idx, 1) == LUA_TNIL) {
        lua_pop(L, 1);
        return Form::Empty;
    }
    // A userdata first element is taken for a point without checking its class; ReadPoint does
    // that later. A number or string as first element leaves Other.
    Form f = lua_type(L, -1) == LUA_TUSERDATA ? Form::Points : Form::Other;
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_pushstring(L, "x");
        // For example {{x=1, y=2}} is Points and {{{x=1, y=2}}} is Paths. {{}} also counts as
        // Paths, holding one empty outline. Only the first element is looked at, so a mixed list
        // fails later in the readers.
        f = lua_rawget(L, -2) == LUA_TNIL ? Form::Paths : Form::Points;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return f;
}

void PushPoint(lua_State* L, Engine::Vector2 p) {
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, p.x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, p.y);
    lua_setfield(L, -2, "y");
}

// Leaves one new table on the stack, with C++ index 0 stored at Lua index 1. No paths give an
// empty table, not nil.
void PushPaths(lua_State* L, const ClipperHelper::PathList& paths) {
    lua_createtable(L, static_cast<int>(paths.size()), 0);
    for (size_t i = 0; i < paths.size(); ++i) {
        lua_createtable(L, static_cast<int>(paths[i].size()), 0);
        for (size_t j = 0; j < paths[i].size(); ++j) {
            PushPoint(L, paths[i][j]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(j + 1));
        }
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

// Points keep their scaled integers under the capital keys X and Y: with the multiplier at 1000,
// {x=1.5, y=2} comes out as {X=1500, Y=2000}. ReadPoint looks for lower-case keys, so these tables
// cannot be passed back in as points.
void PushIntPaths(lua_State* L, const ClipperLib::Paths& paths) {
    lua_createtable(L, static_cast<int>(paths.size()), 0);
    for (size_t i = 0; i < paths.size(); ++i) {
        lua_createtable(L, static_cast<int>(paths[i].size()), 0);
        for (size_t j = 0; j < paths[i].size(); ++j) {
            lua_createtable(L, 0, 2);
            lua_pushinteger(L, static_cast<lua_Integer>(paths[i][j].X));
            lua_setfield(L, -2, "X");
            lua_pushinteger(L, static_cast<lua_Integer>(paths[i][j].Y));
            lua_setfield(L, -2, "Y");
            lua_rawseti(L, -2, static_cast<lua_Integer>(j + 1));
        }
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

Pushed CreatePolygons(lua_State* L) {
    if (lua_gettop(L) != 1) throw std::runtime_error("invalid arguments to ClipperHelper.createPolygons");
    switch (FormOf(L, 1)) {
        case Form::Triangle: PushIntPaths(L, ClipperHelper::createPolygons(*GetObjectPtr<Delaunay::Triangle>(L, 1))); break;
        case Form::Paths: PushIntPaths(L, ClipperHelper::createPolygons(ReadPaths(L, 1, 1))); break;
        // An empty table is read as an outline without points, so the script gets back a list
        // holding one empty path.
        case Form::Empty:
        case Form::Points: PushIntPaths(L, ClipperHelper::createPolygons(ReadPoints(L, 1, 1))); break;
        case Form::Other: ThrowBadArgument(1, "list of points, list of paths or Delaunay.Triangle expected, got " + TypeNameAt(L, 1));
    }
    return {1};
}

// Picks the overload from both forms together. A triangle may only be the clip shape, and it goes
// with a single outline, not with a path list.
Pushed Clip(lua_State* L) {
    if (lua_gettop(L) != 2) throw std::runtime_error("invalid arguments to ClipperHelper.clip");
    Form a = FormOf(L, 1), b = FormOf(L, 2);
    if (a == Form::Other || a == Form::Triangle)
        ThrowBadArgument(1, "list of points or list of paths expected, got " + TypeNameAt(L, 1));
    if (b == Form::Other) ThrowBadArgument(2, "list of points, list of paths or Delaunay.Triangle expected, got " + TypeNameAt(L, 2));
    if (b == Form::Triangle) {
        if (a == Form::Paths) throw std::runtime_error("invalid arguments to ClipperHelper.clip");
        auto polygon = ReadPoints(L, 1, 1);
        PushPaths(L, ClipperHelper::clip(polygon, *GetObjectPtr<Delaunay::Triangle>(L, 2)));
    } else if (a == Form::Paths || b == Form::Paths) {
        // A path list may be paired only with another path list or an empty table; ReadPaths turns
        // the empty table into an empty list. Two empty tables fall through to the outline form
        // below.
        if (a == Form::Points || b == Form::Points) throw std::runtime_error("invalid arguments to ClipperHelper.clip");
        auto subject = ReadPaths(L, 1, 1);
        auto clipPaths = ReadPaths(L, 2, 2);
        PushPaths(L, ClipperHelper::clip(subject, clipPaths));
    } else {
        auto subject = ReadPoints(L, 1, 1);
        auto clipPoints = ReadPoints(L, 2, 2);
        PushPaths(L, ClipperHelper::clip(subject, clipPoints));
    }
    return {1};
}

}  // namespace

void RegisterClippingBindings(LuaEnv& env) {
    Class<Delaunay::Triangle>(env, "Delaunay.Triangle")
        .Constructor([](lua_State* L) -> Pushed {
            // Called through the class table: the three sites are arguments 2 to 4.
            if (lua_gettop(L) != 4) throw std::runtime_error("invalid arguments to Delaunay.Triangle");
            Delaunay::Triangle t;
            for (int i = 0; i < 3; ++i) {
                // The stack index is also the argument number shown in errors: site 0 is argument
                // 2, because the class table takes position 1.
                Engine::Vector2 p = ReadPoint(L, i + 2, i + 2);
                t.sites[static_cast<size_t>(i)] = {p.x, p.y};
            }
            Push(L, t);
            return {1};
        })
        .Getter("sites", [](const Delaunay::Triangle& t, lua_State* L) -> Pushed {
            // A new table is built at each read, so changing it in a script does not alter the
            // triangle.
            lua_createtable(L, 3, 0);
            for (size_t i = 0; i < 3; ++i) {
                PushPoint(L, {t.sites[i].x, t.sites[i].y});
                lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
            }
            return {1};
        });

    // The helper is bound for its static members alone. Since each call loads the multiplier once,
    // a value written by a script applies from the next call on.
    Class<ClipperHelper>(env, "ClipperHelper")
        .StaticField("multiplier", &ClipperHelper::multiplier)
        .Static("createPolygons", &CreatePolygons)
        .Static("clip", &Clip);
}
