#pragma once

#include "Graph/Meta/NodeVisitor.h"

namespace orvel::graph::meta
{

/// Advances every node that it reaches, going down, by one step of time.
class ORVEL_API TimeStepVisitor : public NodeVisitor
{
public:
    bool Apply(Node* node) override;

    /// Seconds; default 0.
    void SetTimeStep(float seconds) { m_timeStep = seconds; }
    float GetTimeStep() const { return m_timeStep; }

private:
    float m_timeStep = 0;
};

} // namespace orvel::graph::meta
