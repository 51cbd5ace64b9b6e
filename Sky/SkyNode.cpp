/*
 * Joins the sky to the scene graph: it scales the clock, and it streams the node's part before the
 * sky's, while cloning and assignment go through the same streams.
 */
#include "Sky/SkyNode.h"

#include "Graph/Meta/StreamingCopy.h"

namespace orvel::sky
{

using graph::meta::Node;

SkyNode::SkyNode(const Node& node)
{
    AssignFromNode(*this, node);
}

Node* SkyNode::Creator()
{
    return new SkyNode;
}

Node* SkyNode::Clone() const
{
    return CloneByStreaming(*this);
}

const SkyNode& SkyNode::operator=(const SkyNode& other)
{
    return AssignByStreaming(*this, other);
}

SkyNode& SkyNode::operator=(const Node& node)
{
    return AssignFromNode(*this, node);
}

bool SkyNode::TimeStep(float seconds)
{
    // The qualified call reaches the base class; a plain one would recurse. With a TimeMultiplier
    // of 60, a step of 0.5 seconds moves the sky by 30.
    Sky::TimeStep(TimeMultiplier * seconds);
    return true;
}

std::ostream& SkyNode::RecursiveStreamOut(std::ostream& stream, bool recurse) const
{
    Node::RecursiveStreamOut(stream, recurse);
    StreamOutAutoPropertiesDefinition(stream);
    return StreamOut(stream);
}

// Must read in the order in which RecursiveStreamOut writes.
std::istream& SkyNode::RecursiveStreamIn(std::istream& stream, bool recurse)
{
    Node::RecursiveStreamIn(stream, recurse);
    StreamInAutoPropertiesDefinition(stream);
    return StreamIn(stream);
}

std::ostream& SkyNode::StreamOut(std::ostream& stream) const
{
    Sky::StreamOutAutoPropertiesDefinition(stream);
    return stream;
}

std::istream& SkyNode::StreamIn(std::istream& stream)
{
    Sky::StreamInAutoPropertiesDefinition(stream);
    return stream;
}

} // namespace orvel::sky
