#pragma once
// The editor overlay as data: line segments recorded with the colour current when each was
// drawn. Nothing is shown; tests and tools read the record. Main thread only.
#include <vector>

#include "platform/engine/MathTypes.h"

namespace Engine {

class OverlayLines {
public:
    struct Segment {
        Vector3 from, to;
        Color color;
    };
    static Color color();
    static void SetColor(Color c);
    static void DrawLine(Vector3 from, Vector3 to);
    static const std::vector<Segment>& segments();
    static void Clear();
    static void ResetForTests();
};

}  // namespace Engine
