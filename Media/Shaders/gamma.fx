// Passes that cover the screen: laying a buffer over the target, tone mapping, and the two steps of a bloom.

#ifndef BLUR_SIZE
#define BLUR_SIZE 15
#endif

float exposure;
float gamma = 1.0 / 2.2;

// Offsets are in texture coordinates.
float brightpassThreshold;
float2 brightpassOffsets[4];
float2 bloomOffsets[BLUR_SIZE];
float bloomWeights[BLUR_SIZE];

texture hdrTexture;
texture bloomTexture; // no shader reads it

#define CLAMPED_STATES MipFilter = Linear; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; \
                       MaxMipLevel = 0; MipMapLodBias = 0; SRGBTexture = false;

sampler2D hdr_texture = sampler_state { Texture = <hdrTexture>; CLAMPED_STATES };
sampler2D bloom_texture = sampler_state { Texture = <bloomTexture>; CLAMPED_STATES };

static const float3 LuminanceWeights = float3(0.27, 0.67, 0.06);

struct ScreenPoint
{
    float4 position : POSITION;
    float2 texCoords : TEXCOORD0;
};

ScreenPoint TonemapVS(ScreenPoint corner)
{
    return corner;
}

ScreenPoint TonemapZWriteVS(ScreenPoint corner)
{
    ScreenPoint moved = corner;
    moved.position.z = 0.1 * corner.position.w;
    return moved;
}

float4 BlendPS(float2 texCoords : TEXCOORD0) : COLOR
{
    return tex2D(hdr_texture, texCoords);
}

float4 DirectPS(float2 texCoords : TEXCOORD0) : COLOR
{
    return float4(tex2D(hdr_texture, texCoords).rgb, 0.0);
}

// This is the whole tone curve. A negative colour has no power, and counts as black.
float4 GammaPS(float2 texCoords : TEXCOORD0) : COLOR
{
    float3 exposed = max(tex2D(hdr_texture, texCoords).rgb * exposure, 0.0);
    return float4(pow(exposed, gamma), 0.0);
}

float4 BrightPassPS(float2 texCoords : TEXCOORD0) : COLOR
{
    float4 mean = float4(0.0, 0.0, 0.0, 0.0);
    for (int i = 0; i < 4; i++)
        mean += 0.25 * tex2D(hdr_texture, texCoords + brightpassOffsets[i]);

    if (dot(mean.rgb, LuminanceWeights) < brightpassThreshold)
        mean = float4(0.0, 0.0, 0.0, 1.0);
    return min(mean * exposure, 1.0);
}

float4 BlurPS(float2 texCoords : TEXCOORD0) : COLOR
{
    float3 sum = float3(0.0, 0.0, 0.0);
    for (int i = 0; i < BLUR_SIZE; i++)
        sum += bloomWeights[i] * tex2D(hdr_texture, texCoords + bloomOffsets[i]).rgb;
    return float4(sum, 1.0);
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

#define DEPTH(test, write) CullMode = None; ZEnable = test; ZFunc = LessEqual; ZWriteEnable = write;
#define REPLACE AlphaBlendEnable = false;
#define ADD_TO(destinationFactor) \
    AlphaBlendEnable = true; SeparateAlphaBlendEnable = false; BlendOp = Add; SrcBlend = One; \
    DestBlend = destinationFactor;

// The alpha of the sky's buffer is the share of what lies behind sky and clouds that still shows.
technique orvel_cloud_blend
{
    pass p0
    {
        OWN_STATES
        DEPTH(true, false)
        ADD_TO(SrcAlpha)
        VertexShader = compile vs_2_0 TonemapVS();
        PixelShader = compile ps_2_0 BlendPS();
    }
}

technique orvel_brightpass
{
    pass p0
    {
        OWN_STATES
        DEPTH(true, false)
        REPLACE
        VertexShader = compile vs_2_0 TonemapVS();
        PixelShader = compile ps_2_0 BrightPassPS();
    }
}

technique orvel_blur
{
    pass p0
    {
        OWN_STATES
        DEPTH(true, false)
        REPLACE
        VertexShader = compile vs_2_0 TonemapVS();
        PixelShader = compile ps_2_0 BlurPS();
    }
}

technique orvel_gamma_zwrite
{
    pass p0
    {
        OWN_STATES
        DEPTH(true, true)
        REPLACE
        VertexShader = compile vs_2_0 TonemapVS();
        PixelShader = compile ps_2_0 GammaPS();
    }
}

technique orvel_sky_to_screen
{
    pass p0
    {
        OWN_STATES
        DEPTH(false, false)
        ADD_TO(One)
        VertexShader = compile vs_2_0 TonemapVS();
        PixelShader = compile ps_2_0 GammaPS();
    }
}

technique orvel_gamma
{
    pass p0
    {
        OWN_STATES
        DEPTH(true, false)
        ADD_TO(One)
        VertexShader = compile vs_2_0 TonemapVS();
        PixelShader = compile ps_2_0 GammaPS();
    }
}

technique orvel_direct
{
    pass p0
    {
        OWN_STATES
        DEPTH(true, false)
        ADD_TO(One)
        VertexShader = compile vs_2_0 TonemapVS();
        PixelShader = compile ps_2_0 DirectPS();
    }
}

technique orvel_tonemap
{
    pass p0
    {
        OWN_STATES
        DEPTH(true, false)
        REPLACE
        VertexShader = compile vs_2_0 TonemapVS();
        PixelShader = compile ps_2_0 GammaPS();
    }
}

technique orvel_tonemap_zwrite
{
    pass p0
    {
        OWN_STATES
        DEPTH(true, true)
        REPLACE
        VertexShader = compile vs_2_0 TonemapZWriteVS();
        PixelShader = compile ps_2_0 GammaPS();
    }
}
