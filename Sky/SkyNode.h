#pragma once

#include "Graph/Meta/Node.h"
#include "Sky/Sky.h"

namespace orvel::sky
{

/// A physical sky in the scene graph.
///
/// The copy constructor copies everything. Assignment and Clone copy only what StreamOut writes, which is the
/// definition of the air: not the planet, the haze, the date, the place or TimeMultiplier.
class ORVEL_API SkyNode : public graph::meta::Node, public Sky
{
public:
    SkyNode() = default;
    SkyNode(const SkyNode&) = default;
    explicit SkyNode(const Node& node);

    static Node* Creator();
    Node* Clone() const override;
    const SkyNode& operator=(const SkyNode& other);
    SkyNode& operator=(const Node& node) override;

    /// Moves the clock by the step times TimeMultiplier.
    bool TimeStep(float seconds) override;

    /// The node header, TimeMultiplier, and what StreamOut writes. The state record is empty.
    std::ostream& RecursiveStreamOut(std::ostream& stream, bool recurse) const override;
    std::istream& RecursiveStreamIn(std::istream& stream, bool recurse) override;

    virtual int testSkyNode() { return 1; }

    ORVEL_REFLECTED(SkyNode, 327, 327);
    ORVEL_PROPERTY(327, float, TimeMultiplier, 1, Stored(), "How fast time flows relative to real time.");

    Sky* GetSky() { return this; }
    const Sky* GetSky() const { return this; }

    /// The sky's definition chain: 95 bytes.
    std::ostream& StreamOut(std::ostream& stream) const;
    std::istream& StreamIn(std::istream& stream);
    using Node::StateStreamIn;
    using Node::StateStreamOut;

private:
    bool HasOwnLight() const override { return typeid(*this) == typeid(SkyNode); }
};

} // namespace orvel::sky
