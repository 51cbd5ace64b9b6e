// Lightning strikes, added to the picture. The first texture coordinate of a strike is its brightness, and the second
// runs from 0 to 1 across a ribbon.

float4x4 worldViewProj : WorldViewProjection;

// The profile across a strike, with the hot core in the middle. The renderer sets the texture and its states.
sampler2D lightningTexture : register(s0);

struct StrikeVertex
{
    float3 position : POSITION;
    float2 texCoords : TEXCOORD0;
};

struct StrikePoint
{
    float4 clipPosition : POSITION;
    float2 texCoords : TEXCOORD0;
};

StrikePoint StrikeVS(StrikeVertex vertex)
{
    StrikePoint strike;
    strike.clipPosition = mul(worldViewProj, float4(vertex.position, 1.0));
    strike.texCoords = vertex.texCoords;
    return strike;
}

float4 TexturedPS(StrikePoint strike) : COLOR
{
    return tex2D(lightningTexture, strike.texCoords);
}

float4 Profile(float across, float brightness)
{
    float4 profile = tex2D(lightningTexture, float2(across, 0.5));
    return float4(profile.rgb * brightness, profile.a);
}

float4 RibbonPS(StrikePoint strike) : COLOR
{
    return Profile(strike.texCoords.y, strike.texCoords.x);
}

// A line is all core.
float4 LinePS(StrikePoint strike) : COLOR
{
    return Profile(0.5, strike.texCoords.x);
}

// A game leaves its own states on the device. Each pass sets every state that its picture depends on, and the effect
// gives the game's states back when it ends.
#define OWN_STATES \
    FillMode = Solid; \
    AlphaTestEnable = false; \
    FogEnable = false; \
    StencilEnable = false; \
    ColorWriteEnable = 0x0000000F; \
    SRGBWriteEnable = false; \
    ClipPlaneEnable = 0; \
    ScissorTestEnable = false; \
    ShadeMode = Gouraud; \
    Wrap0 = 0; Wrap1 = 0; Wrap2 = 0; Wrap3 = 0; Wrap4 = 0; Wrap5 = 0; Wrap6 = 0; Wrap7 = 0;

#define STRIKE_STATES \
    OWN_STATES \
    ZEnable = false; \
    ZWriteEnable = false; \
    CullMode = None; \
    AlphaBlendEnable = true; \
    SeparateAlphaBlendEnable = false; \
    BlendOp = Add; \
    SrcBlend = SrcAlpha; \
    DestBlend = One;

technique orvel_lightning
{
    pass p0
    {
        STRIKE_STATES
        VertexShader = compile vs_2_0 StrikeVS();
        PixelShader = compile ps_2_0 TexturedPS();
    }
}

technique orvel_lightning_quads
{
    pass p0
    {
        STRIKE_STATES
        VertexShader = compile vs_2_0 StrikeVS();
        PixelShader = compile ps_2_0 RibbonPS();
    }
}

technique orvel_lightning_lines
{
    pass p0
    {
        STRIKE_STATES
        VertexShader = compile vs_2_0 StrikeVS();
        PixelShader = compile ps_2_0 LinePS();
    }
}
