#pragma once

#include "Clouds/CellularCloudNode.h"

namespace orvel::clouds
{

/// A cloud whose density comes straight from its noise, so that it evolves as Daytime advances. There is cloud where
/// the noise exceeds 1 - Humidity, and it reaches its full density over a band of width Diffusivity. In a grid of more
/// than two layers the bottom and the top one stay empty.
class ORVEL_API FastCloudNode : public CellularCloudNode
{
public:
    ORVEL_REFLECTED(FastCloudNode, 528, 535);

    ORVEL_PROPERTY(528, float, HeightDistribution, 0, Limits(0, 64).OnChange(&Self::NeedRelight),
                   "Height distribution factor");

    /// A new cloud has sharper edges than the setter allows.
    ORVEL_PROPERTY(535, float, Diffusivity, 0.01f, Limits(0.02f, 1).OnChange(&Self::NeedRelight),
                   "How diffused the cloud density is.");

    FastCloudNode() = default;
    FastCloudNode(const FastCloudNode&) = default;

    /// These copy what StreamOut writes, which for this class is nothing.
    explicit FastCloudNode(const Node& other);
    FastCloudNode& operator=(const FastCloudNode& other);
    FastCloudNode& operator=(const Node& other) override;
    Node* Clone() const override;

    static Node* Creator();

    /// The records of the base class, followed by the two properties and by Daytime once more.
    std::ostream& RecursiveStreamOut(std::ostream& stream, bool recurse) const override;
    std::istream& RecursiveStreamIn(std::istream& stream, bool recurse) override;
    std::ostream& RecursiveStateStreamOut(std::ostream& stream, bool recurse) const override;
    std::istream& RecursiveStateStreamIn(std::istream& stream, bool recurse) override;
    std::ostream& StreamOut(std::ostream& stream) const { return stream; }
    std::istream& StreamIn(std::istream& stream) { return stream; }

    /// The callback is not owned. Null removes it. Like the noise's filter, it is asked about a cell only once in a
    /// lighting, so if its answers change while one is under way, begin that anew with StartMarching.
    void SetHumidityCallback(HumidityCallbackInterface* callback) { m_humidityCallback = callback; }

    float GetCloud(unsigned x, unsigned y, unsigned z) const override;
    using CellularCloudNode::GetCloud;

    /// 0 in the bottom and the top layer, however few layers there are.
    float GetCloudDensity(const math::Vector3& position) const override;

    /// With work pending, a new Humidity takes effect here as it does in Generate.
    bool UpdatePartial(float fraction) override;

protected:
    const std::type_info& GetLibraryClass() const override { return typeid(FastCloudNode); }
    void GetCloudLine(const CellLine& line, float* densities) const override;
    std::optional<DensityCache::Sources> GetDensitySources() const override;

private:
    bool IsEmptyLayer(unsigned z) const { return GridHeight > 2 && (z == 0 || z == GridHeight - 1); }
    float GetMultiplier(float x, float y, float z) const;
    float GetDensity(float noise, float multiplier) const;

    HumidityCallbackInterface* m_humidityCallback = nullptr;
};

} // namespace orvel::clouds
