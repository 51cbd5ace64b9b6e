/*
 * Hands the stored time step to each visited node.
 */
#include "Graph/Meta/TimeStepVisitor.h"

#include "Graph/Meta/Node.h"

namespace orvel::graph::meta
{

bool TimeStepVisitor::Apply(Node* node)
{
    // The node's own result becomes the visitor's answer.
    return node->TimeStep(m_timeStep);
}

} // namespace orvel::graph::meta
