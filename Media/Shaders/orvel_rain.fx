// Rain: streaks that run down a double cone around the eye.

float4x4 worldViewProj : WorldViewProjection;
float offset;    // how far the streaks have fallen, in heights of the texture
float intensity; // 0 shows next to nothing, 1 every streak
float4 lightColour;

// The renderer puts the texture on stage 0.
sampler2D rain_texture : register(s0) = sampler_state
{
    MipFilter = Linear;
    MinFilter = Linear;
    MagFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
    MaxMipLevel = 0;
    MipMapLodBias = 0;
    SRGBTexture = false;
};

struct ConePoint
{
    float4 clipPosition : POSITION;
    float3 texCoords : TEXCOORD0; // around the cone, along it, and 1 on the ring falling to 0 at the tips
};

ConePoint RainVS(float3 position : POSITION, float3 texCoords : TEXCOORD0)
{
    ConePoint cone;
    cone.clipPosition = mul(worldViewProj, float4(position, 1.0));
    cone.texCoords = texCoords;
    return cone;
}

float Streaks(float3 texCoords, float scale, float speed)
{
    return tex2D(rain_texture, float2(texCoords.x, scale * texCoords.y + speed * offset)).r;
}

// Shorter, slower and fainter layers look farther away.
float4 RainPS(float3 texCoords : TEXCOORD0) : COLOR
{
    float fade = 2.0 * texCoords.z;
    float layers = Streaks(texCoords, 1.0, 1.0) + 0.7 * Streaks(texCoords, 4.0, 2.0) + 0.5 * Streaks(texCoords, 16.0, 4.0);
    float shown = saturate(fade * layers - (1.0 - intensity));
    return float4(shown * lightColour.rgb, fade);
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

technique orvel_rain
{
    pass p0
    {
        OWN_STATES
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SeparateAlphaBlendEnable = false;
        BlendOp = Add;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        VertexShader = compile vs_2_0 RainVS();
        PixelShader = compile ps_2_0 RainPS();
    }
}
