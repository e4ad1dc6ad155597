#pragma once
// One-line helpers on sprite and line renderers.
#include "platform/engine/Renderer.h"

class SpriteRendererExtension {
public:
    // Sets the colour's alpha, keeping red, green and blue.
    static Engine::SpriteRenderer& ColorAlpha(Engine::SpriteRenderer& r, float alpha) {
        Engine::Color c = r.color();
        c.a = alpha;
        r.SetColor(c);
        return r;
    }
    static float GetAlpha(const Engine::SpriteRenderer& r) { return r.color().a; }
};

class LineRendererExtension {
public:
    // The other line's point count and every one of its points.
    static void CopyPositionFrom(Engine::LineRenderer& r, const Engine::LineRenderer& other) {
        r.SetPositionCount(other.positionCount());
        r.SetPositions(other.GetPositions());
    }
};
