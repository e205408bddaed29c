// VertexBezier: samples the cubic Bezier curve of its four control points into Path
// (Count points, the end point last, the start point not included) and hands
// "_BezierCount" and "_BezierPath" to its mesh renderer's material every frame; with
// Test set the curve is sampled again every frame.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "render/components/SceneEffectWarning.h"

#include <vector>

class VertexBezier : public engine::Behaviour {
public:
    bool Test = false;
    engine::Vector3 StartPos, MidPos0, MidPos1, EndPos;
    int Count = 30;
    std::vector<engine::Vector4> Path;
    std::vector<engine::Vector4> PathTest;

    void Start() override;
    void Update() override;
    void Fields(engine::FieldArchive& archive) override;

    static engine::Vector3 CalculateThreePowerBezierPoint(float t, engine::Vector3 p0, engine::Vector3 p1,
                                                          engine::Vector3 p2, engine::Vector3 p3);
    // segmentNum points at t = 1/segmentNum .. 1 as (x, y, z, 0); none for segmentNum below 1.
    static std::vector<engine::Vector4> GetThreePowerBeizerList(engine::Vector3 startPoint,
                                                                engine::Vector3 controlPoint1,
                                                                engine::Vector3 controlPoint2,
                                                                engine::Vector3 endPoint, int segmentNum);

private:
    void Sample();
    SceneEffectWarning m_warning;
};
