// Aerial perspective: dims a finished image by the air in front of each pixel, and adds the light of that air.
// The image's alpha is the pixel's distance, as a coordinate of the fade tables. Directions have y up.

float4x4 invViewProj; // from clip space to directions from the eye

float4 lightDir; // towards the light
float4 MieRayleighRatio;
float HazeEccentricity;

float fadeInterp; // 0 shows the first keyframe of the tables, 1 the second
float altitudeTexCoord;

texture imageTexture;
texture depthTexture; // no shader reads it

// By distance, elevation and altitude.
texture lossTexture1;
texture lossTexture2;
texture inscatterTexture1;
texture inscatterTexture2;

#define FILTERED MipFilter = Linear; MinFilter = Linear; MagFilter = Linear; MaxMipLevel = 0; MipMapLodBias = 0; \
                 SRGBTexture = false;
#define IMAGE_STATES FILTERED AddressU = Clamp; AddressV = Clamp;
#define TABLE_STATES FILTERED AddressU = Clamp; AddressV = Mirror; AddressW = Clamp;

sampler2D image_texture = sampler_state { Texture = <imageTexture>; IMAGE_STATES };
sampler2D depth_texture = sampler_state { Texture = <depthTexture>; IMAGE_STATES };
sampler3D loss_texture_1 = sampler_state { Texture = <lossTexture1>; TABLE_STATES };
sampler3D loss_texture_2 = sampler_state { Texture = <lossTexture2>; TABLE_STATES };
sampler3D inscatter_texture_1 = sampler_state { Texture = <inscatterTexture1>; TABLE_STATES };
sampler3D inscatter_texture_2 = sampler_state { Texture = <inscatterTexture2>; TABLE_STATES };

static const float Pi = 3.1415926536;
static const float IsotropicPhase = 0.079577;      // 1 / (4 pi)
static const float RayleighPhaseScale = 0.0596831; // 3 / (16 pi)
static const float SkyDistance = 0.99;             // from here on a pixel is sky, which has had its air already

struct ScreenPoint
{
    float4 clipPosition : POSITION;
    float2 imageCoords : TEXCOORD0;
    float2 onScreen : TEXCOORD1; // clip space: at each pixel, the point that the projection puts there
};

ScreenPoint AtmosphericsVS(float2 position : POSITION, float3 texCoords : TEXCOORD0)
{
    ScreenPoint corner;
    corner.clipPosition = float4(position, 0.0, 1.0);
    corner.imageCoords = texCoords.yz;
    corner.onScreen = position;
    return corner;
}

// Half isotropic, half Henyey-Greenstein with the asymmetry g.
float Phase(float g, float cosine)
{
    float root = rsqrt(max(1.0 + g * g - 2.0 * g * cosine, 1e-8));
    return 0.5 * IsotropicPhase + 0.5 * (1.0 - g * g) / (4.0 * Pi) * (root * root * root);
}

// A table holds the light scattered in all directions together, and in alpha the weight of the haze in it.
float3 Inscatter(float4 factor, float cosine)
{
    float rayleigh = RayleighPhaseScale * (1.0 + cosine * cosine);
    float3 haze = factor.a * MieRayleighRatio.xyz;
    return (rayleigh + Phase(HazeEccentricity, cosine) * haze) / (1.0 + haze) * factor.rgb;
}

float4 AtmosphericsPS(float2 imageCoords : TEXCOORD0, float2 onScreen : TEXCOORD1) : COLOR
{
    float4 image = tex2D(image_texture, imageCoords);
    clip(image.a < SkyDistance ? 1.0 : -1.0);

    float4 farPoint = float4(onScreen, 1.0, 1.0);
    float3 view = normalize(mul(invViewProj, farPoint).xyz);

    float3 coords = float3(image.a, 0.5 * (1.0 - view.y), altitudeTexCoord);
    float4 loss = lerp(tex3D(loss_texture_1, coords), tex3D(loss_texture_2, coords), fadeInterp);
    float4 factor = lerp(tex3D(inscatter_texture_1, coords), tex3D(inscatter_texture_2, coords), fadeInterp);
    return float4(image.rgb * loss.rgb + Inscatter(factor, dot(view, lightDir.xyz)), 1.0);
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

technique orvel_atmospherics
{
    pass p0
    {
        OWN_STATES
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        VertexShader = compile vs_3_0 AtmosphericsVS();
        PixelShader = compile ps_3_0 AtmosphericsPS();
    }
}
