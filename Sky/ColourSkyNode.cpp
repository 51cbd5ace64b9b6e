/*
 * Puts a colour sky into the scene graph by handing its work on. Conversion and assignment from a
 * node, cloning and copy assignment go through shared helpers, and streaming goes through the
 * properties' own code. Reading mirrors writing step by step.
 */
#include "Sky/ColourSkyNode.h"

#include "Graph/Meta/StreamingCopy.h"

namespace orvel::sky
{

using graph::meta::Node;

ColourSkyNode::ColourSkyNode(const Node& node)
{
    AssignFromNode(*this, node);
}

Node* ColourSkyNode::Creator()
{
    return new ColourSkyNode;
}

Node* ColourSkyNode::Clone() const
{
    return CloneByStreaming(*this);
}

const ColourSkyNode& ColourSkyNode::operator=(const ColourSkyNode& other)
{
    return AssignByStreaming(*this, other);
}

ColourSkyNode& ColourSkyNode::operator=(const Node& node)
{
    return AssignFromNode(*this, node);
}

bool ColourSkyNode::TimeStep(float seconds)
{
    // Without the qualifier this would call the override itself without end.
    ColourSky::TimeStep(seconds);
    return true;
}

std::ostream& ColourSkyNode::RecursiveStreamOut(std::ostream& stream, bool recurse) const
{
    Node::RecursiveStreamOut(stream, recurse);
    StreamOutAutoPropertiesDefinition(stream);
    // A second set of 64 bytes; RecursiveStreamIn must take in both, or whatever follows in the
    // stream is read from the wrong place.
    return StreamOut(stream);
}

std::istream& ColourSkyNode::RecursiveStreamIn(std::istream& stream, bool recurse)
{
    Node::RecursiveStreamIn(stream, recurse);
    StreamInAutoPropertiesDefinition(stream);
    return StreamIn(stream);
}

std::ostream& ColourSkyNode::StreamOut(std::ostream& stream) const
{
    StreamOutAutoPropertiesDefinition(stream);
    return stream;
}

std::istream& ColourSkyNode::StreamIn(std::istream& stream)
{
    StreamInAutoPropertiesDefinition(stream);
    return stream;
}

} // namespace orvel::sky
