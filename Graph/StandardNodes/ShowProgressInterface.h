#pragma once

#include "Graph/Meta/Node.h"

namespace orvel::graph::standardnodes
{

/// Follows a node's long computations, and may cancel them.
class ORVEL_API ShowProgressInterface
{
public:
    virtual void StartProgress(meta::Node* source, const char* text) = 0;

    /// @param fraction  of the task that is done, 0 to 1
    virtual void SetProgress(meta::Node* source, float fraction) = 0;
    virtual void EndProgress(meta::Node* source) = 0;

    /// Polled by long loops; true stops them.
    virtual bool CancelRequested(meta::Node* source) = 0;

protected:
    ~ShowProgressInterface() = default;
};

} // namespace orvel::graph::standardnodes
