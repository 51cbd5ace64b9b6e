#pragma once

#include "Graph/Meta/Node.h"
#include "Sky/ColourSky.h"

namespace orvel::sky
{

/// A colour sky in the scene graph. The copy constructor copies everything, assignment and Clone only the four colours.
class ORVEL_API ColourSkyNode : public graph::meta::Node, public ColourSky
{
public:
    ColourSkyNode() = default;
    ColourSkyNode(const ColourSkyNode&) = default;
    explicit ColourSkyNode(const Node& node);

    static Node* Creator();
    Node* Clone() const override;
    const ColourSkyNode& operator=(const ColourSkyNode& other);
    ColourSkyNode& operator=(const Node& node) override;

    bool TimeStep(float seconds) override;

    /// The node header, and then the four colours twice; the second set counts. The state record is empty.
    std::ostream& RecursiveStreamOut(std::ostream& stream, bool recurse) const override;
    std::istream& RecursiveStreamIn(std::istream& stream, bool recurse) override;

    virtual int testSkyNode() { return 1; }

    ColourSky* GetSky() { return this; }
    const ColourSky* GetSky() const { return this; }

    /// The four colours: 64 bytes.
    std::ostream& StreamOut(std::ostream& stream) const;
    std::istream& StreamIn(std::istream& stream);
    using Node::StateStreamIn;
    using Node::StateStreamOut;
};

} // namespace orvel::sky
