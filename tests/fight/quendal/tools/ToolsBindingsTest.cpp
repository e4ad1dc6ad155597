/*
 * Runs the shape, partition and clipping tools from Lua to check what the bindings add to the C++
 * behaviour. Each test passes one script to Run, and the script checks itself with assert. On the
 * script side, lists are one-based tables, output parameters come back as return values, and C++
 * exceptions arrive as Lua errors that pcall can catch.
 */
#include <gtest/gtest.h>

#include <string>

#include "fight/quendal/CircleShape.h"
#include "fight/quendal/QuendalBindings.h"
#include "fight/quendal/tools/QuendalToolsBindings.h"
#include "platform/lua/LuaEnv.h"
#include "support/LuaScripts.h"

using Engine::Lua::LuaEnv;

namespace {

class ToolsScripts : public LuaTest::Scripts<> {
protected:
    void SetUp() override {
        // The physics bindings go in before the tools, whose functions take and return physics
        // values such as FP numbers and shapes.
        Engine::Lua::Require(env, &RegisterQuendalBindings);
        Engine::Lua::Require(env, &RegisterQuendalToolsBindings);
    }
};

}  // namespace

// Indexes passed to SetVertices stay zero-based, but the vertices table is one-based, so v[2] is
// the point set with index 1 and its 30000 units read as 3. Eight points form a concave U and need
// at least two shapes, while the first three alone form one triangle. A fractional index such as
// 1.5 is refused, not rounded.
TEST_F(ToolsScripts, ShapesFromScriptUnitsAndTheirErrors) {
    Run(R"(
        local F = Quendal.FSHelper
        F.SetVertices(0, 0, 0)
        F.SetVertices(1, 30000, 0)
        F.SetVertices(2, 30000, 30000)
        F.SetVertices(3, 20000, 30000)
        F.SetVertices(4, 20000, 10000)
        F.SetVertices(5, 10000, 10000)
        F.SetVertices(6, 10000, 30000)
        F.SetVertices(7, 0, 30000)
        local v = F.vertices
        assert(#v == 128 and v[2].x == Quendal.FP(3))
        local shapes = F.GetPolygonShapesByVerts(v, 8)
        assert(#shapes >= 2, #shapes)
        for _, s in ipairs(shapes) do assert(s:Validate()); F.ReturnShape(s) end
        assert(F.polygonShapePool.Count >= #shapes)
        assert(#F.GetPolygonShapesByVerts(v, 3) == 1)

        local ok, err = pcall(F.SetVertices, 128, 0, 0)
        assert(not ok and err:find("outside 0..127"), err)
        ok, err = pcall(F.GetPolygonShapesByVerts, v, 129)
        assert(not ok and err:find("vertex count 129"), err)
        ok, err = pcall(F.SetVertices, 1.5, 0, 0)
        assert(not ok and err:find("integer representation"), err)

        local circle = Quendal.CircleShape(Quendal.FP(2))
        local pts = F.GetPoints(Quendal.QnVector2(1, 1), 0, circle)
        assert(#pts == 13 and pts[13].x == 1 and pts[13].y == 1)
        assert(F.positionComparer:Compare(Engine.Vector2(0, 0), Engine.Vector2(0.00005, 1)) == -1)
    )");
}

// Get and NextIndex are zero-based, so Get(2) is (4, 4) and Get(4) is out of range, while the
// Holes table starts at 1. A refused Holes assignment must leave the old list in place. The inner
// hole is removed again before partitioning, so the square has one plain hole and ten joined
// points give 10 - 2 = 8 pieces.
TEST_F(ToolsScripts, PartitionVerticesAndEarClipping) {
    // Plain tables of points are accepted where a Vertices object is expected. The five-point
    // outline is dented at (1, 1), so each algorithm has to return at least two pieces. The two
    // nil arguments of Triangulate fill the places of its output parameters, and the indexes must
    // arrive as Lua integers, not floats.
    Run(R"(
        local V2 = Quendal.QnVector2
        local A = Quendal.Physics2D.TriangulationAlgorithm
        local square = Quendal.Vertices({V2(0, 0), V2(4, 0), V2(4, 4), V2(0, 4)})
        assert(square.Count == 4 and square:IsConvex() and square:IsCounterClockWise())
        assert(square:GetArea() == Quendal.FP(16))
        assert(square:CheckPolygon() == Quendal.PolygonError.NoError)
        local lo, hi = square:ProjectToAxis(V2(1, 0))
        assert(lo == Quendal.FP(0) and hi == Quendal.FP(4))
        assert(square:NextIndex(3) == 0 and square:Get(2).x == Quendal.FP(4))
        square.Holes = {Quendal.Vertices({V2(1, 1), V2(3, 1), V2(3, 3), V2(1, 3)})}
        assert(#square.Holes == 1)
        -- An outline among its own holes (directly or through another) would never be freed.
        local hole = square.Holes[1]
        for _, holes in ipairs({{square}, {hole, square}}) do
            local ok, err = pcall(function() square.Holes = holes end)
            assert(not ok and err:find("a hole may not be its own outline"), err)
        end
        local inner = Quendal.Vertices({V2(2, 2), V2(2.5, 2), V2(2.5, 2.5)})
        hole.Holes = {inner}
        local ok, err = pcall(function() inner.Holes = {square} end)
        assert(not ok and err:find("a hole may not be its own outline"), err)
        hole.Holes = {}
        assert(#square.Holes == 1 and square.Holes[1] == hole)
        local pieces = Quendal.Physics2D.Triangulate.ConvexPartition(square, A.Delauny, true, 0.001)
        assert(#pieces == 8, #pieces)
        for name, a in pairs(A) do
            local p = Quendal.Physics2D.Triangulate.ConvexPartition({V2(0, 0), V2(2, 0), V2(2, 2), V2(1, 1), V2(0, 2)}, a)
            assert(#p >= 2, name)
        end
        local ok, err = pcall(Quendal.Physics2D.Triangulate.ConvexPartition, square, 9)
        assert(not ok and err:find("algorithm"), err)
        ok, err = pcall(square.Get, square, 4)
        assert(not ok and err:find("outside 0..3"), err)

        local cw = Quendal.Vertices.ReverseWindingOrder({V2(0, 0), V2(4, 0), V2(4, 4), V2(0, 4)})
        assert(Quendal.Vertices.DetermineWindingOrder(cw) == Quendal.WindingOrder.Clockwise)
        local out, idx = Quendal.Vertices.Triangulate(cw, Quendal.WindingOrder.CounterClockwise, nil, nil)
        assert(#out == 4 and #idx == 6 and math.type(idx[1]) == "integer")
    )");
}

// The output point becomes the return value. Comparing with == is sound because the corners are at
// halves, which floats hold exactly: (2.5 + 3.5 + 3.5 + 2.5) / 4 is 3. An empty list gives the
// zero vector, and Clip without a target body must raise a Lua error.
TEST_F(ToolsScripts, ClipPositionFromScripts) {
    Run(R"(
        local E = Engine.Vector2
        local function sq(x) return {E(x - 0.5, 0), E(x + 0.5, 0), E(x + 0.5, 1), E(x - 0.5, 1)} end
        local hit = Quendal.FSHelper.GetClipPosition({sq(5), sq(1), sq(3)}, E(2, 0), E(10, 0))
        assert(hit.x == Quendal.FP(3), tostring(hit))
        hit = Quendal.FSHelper.GetClipPosition({sq(5), sq(1), sq(3)}, E(2, 0), E(-10, 0))
        assert(hit.x == Quendal.FP(1))
        hit = Quendal.FSHelper.GetClipPosition({}, E(2, 0), E(10, 0))
        assert(hit.x == Quendal.FP(0) and hit.y == Quendal.FP(0))
        local ok, err = pcall(Quendal.FSHelper.Clip, {}, nil)
        assert(not ok, err)
    )");
}
