/*
 * Turns four control points into a sampled cubic curve and passes it to a mesh renderer's
 * material. Start samples into Path; Update samples again first when Test is set, then writes the
 * count and the points. The component and the static list function share one fill loop, so both
 * give the same points for the same input.
 */
#include "render/components/VertexBezier.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"

#include <fmt/format.h>

// Bernstein form: with u = 1 - t the four weights add up to 1, so t = 0 gives p0 and t = 1 gives
// p3. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
engine::Vector3 VertexBezier::CalculateThreePowerBezierPoint(float t, engine::Vector3 p0, engine::Vector3 p1,
                                                             engine::Vector3 p2, engine::Vector3 p3) {
    const float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * t * u * u) + p2 * (3 * t * t * u) + p3 * (t * t * t);
}

namespace {

// The points into out, reusing its storage.
void FillPoints(std::vector<engine::Vector4>& out, engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                engine::Vector3 p3, int segmentNum) {
    out.clear();
    for (int i = 1; i <= segmentNum; ++i) {
        // Both casts are needed: integer division would give 0 for all but the last point. With
        // segmentNum 4, t runs 0.25, 0.5, 0.75, 1.
        const float t = static_cast<float>(i) / static_cast<float>(segmentNum);
        const engine::Vector3 p = VertexBezier::CalculateThreePowerBezierPoint(t, p0, p1, p2, p3);
        out.push_back({p.x, p.y, p.z, 0});
        engine::Log::Info(fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z));
    }
}

} // namespace

std::vector<engine::Vector4> VertexBezier::GetThreePowerBeizerList(engine::Vector3 startPoint,
                                                                   engine::Vector3 controlPoint1,
                                                                   engine::Vector3 controlPoint2,
                                                                   engine::Vector3 endPoint, int segmentNum) {
    std::vector<engine::Vector4> points;
    FillPoints(points, startPoint, controlPoint1, controlPoint2, endPoint, segmentNum);
    return points;
}

void VertexBezier::Sample() {
    if (Count < 1) {
        m_warning.Once(fmt::format("VertexBezier on {}: Count {} is below 1, no path", Name(), Count));
        // Drops points left from an earlier sampling with a valid Count.
        Path.clear();
        return;
    }
    FillPoints(Path, StartPos, MidPos0, MidPos1, EndPos, Count);
}

void VertexBezier::Start() {
    Sample();
}

void VertexBezier::Update() {
    if (Test)
        Sample();
    // Tested again because Sample may have last run at Start, and Count can change since. The
    // warning object is shared with Sample, so the problem is not logged twice.
    if (Count < 1) {
        m_warning.Once(fmt::format("VertexBezier on {}: Count {} is below 1, no path", Name(), Count));
        return;
    }
    auto* renderer = gameObject()->GetComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->GetMaterial()) {
        m_warning.Once("VertexBezier on " + Name() + ": no mesh renderer with a material");
        return;
    }
    engine::Material& m = *renderer->GetMaterial();
    m.SetInt("_BezierCount", Count);
    SceneEffectProperties::VectorArray(m, "_BezierPath", Path);
}

void VertexBezier::Fields(engine::FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("Test", Test);
    a.Field("StartPos", StartPos);
    a.Field("MidPos0", MidPos0);
    a.Field("MidPos1", MidPos1);
    a.Field("EndPos", EndPos);
    a.Field("Count", Count);
}
