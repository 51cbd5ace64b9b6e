// The cirrus layer: one curved sheet above the eye, whose vertices carry the sky's loss and inscatter. Colours leave
// premultiplied by their opacity. Positions are in metres with y up.

float4x4 worldViewProj : WorldViewProjection;
float4 eyePosition = {0, 0, 0, 0};

float4 lightDir = {1, -1, 1, 0}; // towards the light
float4 lightResponse;            // x weighs the direct light, y the secondary light
float3 sunlightColour = {1, 1, 1};
float3 ambientColour = {0, 0, 0};
float cloudEccentricity = 0.87;

float2 interp = {0, 1};  // x: 0 shows the first cloud keyframe, 1 the second
float imageEffect = 0.2; // how strongly the image streaks the cloud

// How far the noise may move a lookup, in cloud coordinates: 600 m in a box of 80 km by 80 km by 3.5 km.
float4 fractalScale = {600.0 / 80000.0, 600.0 / 80000.0, 600.0 / 3500.0, 0};

// No shader here reads these. They are declared so that an application may set them for any version of this effect.
float layerDensity = 1;
float hazeEccentricity = 0;
float3 mieRayleighRatio;

// Cloud texels hold density in red, secondary light in green, direct light in blue and ambient light in alpha.
texture cloudDensity1;
texture cloudDensity2;
texture noiseTexture;
texture imageTexture;

#define TILED_STATES MipFilter = Linear; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; \
                     MaxMipLevel = 0; MipMapLodBias = 0; SRGBTexture = false;

sampler2D cloud_density_1 = sampler_state { Texture = <cloudDensity1>; TILED_STATES };
sampler2D cloud_density_2 = sampler_state { Texture = <cloudDensity2>; TILED_STATES };
sampler2D noise_texture = sampler_state { Texture = <noiseTexture>; TILED_STATES };
sampler2D image_texture = sampler_state { Texture = <imageTexture>; TILED_STATES };

static const float IsotropicPhase = 0.079577; // 1 / (4 pi)
static const float Pi = 3.1415926536;

struct SheetVertex
{
    float3 position : POSITION;
    float2 texCoords : TEXCOORD0;
    float4 loss : TEXCOORD1;
    float4 inscatter : TEXCOORD2;
    float2 texCoordNoise : TEXCOORD3;
    float2 imageCoords : TEXCOORD4;
};

struct SheetPoint
{
    float4 clipPosition : POSITION;
    float2 cloudCoords : TEXCOORD0;
    float3 loss : TEXCOORD1;
    float3 inscatter : TEXCOORD2;
    float2 noiseCoords : TEXCOORD3;
    float2 imageCoords : TEXCOORD4;
    float3 view : TEXCOORD5;
};

SheetPoint SheetVS(SheetVertex vertex)
{
    SheetPoint sheet;
    sheet.clipPosition = mul(worldViewProj, float4(vertex.position, 1.0));
    sheet.cloudCoords = vertex.texCoords;
    sheet.loss = vertex.loss.rgb;
    sheet.inscatter = vertex.inscatter.rgb;
    sheet.noiseCoords = vertex.texCoordNoise;
    sheet.imageCoords = vertex.imageCoords;
    sheet.view = normalize(vertex.position - eyePosition.xyz);
    return sheet;
}

// Half isotropic, half Henyey-Greenstein with the asymmetry g.
float Phase(float g, float cosine)
{
    float root = rsqrt(max(1.0 + g * g - 2.0 * g * cosine, 1e-8));
    return 0.5 * IsotropicPhase + 0.5 * (1.0 - g * g) / (4.0 * Pi) * (root * root * root);
}

float4 SheetPS(SheetPoint sheet) : COLOR
{
    // The noise moves the lookup, which gives the coarse grid its fine edges.
    float2 coords = sheet.cloudCoords + fractalScale.xy * (tex2D(noise_texture, sheet.noiseCoords).xy - 0.5);
    float4 cloud = lerp(tex2D(cloud_density_1, coords), tex2D(cloud_density_2, coords), interp.x);
    float streaks = tex2D(image_texture, sheet.imageCoords).r;
    float opacity = saturate(cloud.r * (0.5 + imageEffect * (streaks - 0.5)));

    float direct = lightResponse.x * Phase(cloudEccentricity, dot(lightDir.xyz, sheet.view)) * cloud.b;
    float3 colour = (direct + lightResponse.y * cloud.g) * sunlightColour + cloud.a * ambientColour;
    return float4((colour * sheet.loss + sheet.inscatter) * opacity, opacity);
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

// Alpha blends on its own, so that it keeps the share of the background that still shows.
technique orvel_clouds_2d
{
    pass p0
    {
        OWN_STATES
        ZEnable = false;
        ZWriteEnable = false;
        DepthBias = 0;
        SlopeScaleDepthBias = 0;
        CullMode = None;
        AlphaBlendEnable = true;
        BlendOp = Add;
        SrcBlend = One;
        DestBlend = InvSrcAlpha;
        SeparateAlphaBlendEnable = true;
        BlendOpAlpha = Add;
        SrcBlendAlpha = Zero;
        DestBlendAlpha = InvSrcAlpha;
        VertexShader = compile vs_2_0 SheetVS();
        PixelShader = compile ps_2_a SheetPS();
    }
}
