// The sky behind the clouds: its colour from the tables of the sky model, and the sun, its flare and the planets.
//
// USE_ALTITUDE_INTERPOLATION  the tables have a row for each altitude
// Z_VERTICAL                  z is up, in place of y
// XBOX                        there is no fixed-function lighting to switch off

float4x4 worldViewProj : WorldViewProjection;
float4 eyePosition : EYEPOSITION_WORLDSPACE; // no shader reads it

float4 lightDir : Direction; // towards the light; for a planet, towards the sun and turned as its quad is
float4 MieRayleighRatio;
float HazeEccentricity;

float skyInterp; // 0 shows the first table, 1 the second
float3 colour;   // of the sun, the flare or a planet

texture skyTexture1;
texture skyTexture2;
texture flareTexture; // the image of the flare or of a planet

#define FILTERED MipFilter = Linear; MinFilter = Linear; MagFilter = Linear; MaxMipLevel = 0; MipMapLodBias = 0; \
                 SRGBTexture = false;
#define TABLE_STATES FILTERED AddressU = Mirror; AddressV = Clamp;

#ifdef USE_ALTITUDE_INTERPOLATION
float altitudeTexCoord = 0;
sampler2D texture1 = sampler_state { Texture = <skyTexture1>; TABLE_STATES };
sampler2D texture2 = sampler_state { Texture = <skyTexture2>; TABLE_STATES };
#define READ_TABLE(table, elevationCoord) tex2D(table, float2(elevationCoord, altitudeTexCoord))
#else
sampler1D texture1 = sampler_state { Texture = <skyTexture1>; TABLE_STATES };
sampler1D texture2 = sampler_state { Texture = <skyTexture2>; TABLE_STATES };
#define READ_TABLE(table, elevationCoord) tex1D(table, elevationCoord)
#endif

sampler2D flare_texture = sampler_state { Texture = <flareTexture>; FILTERED AddressU = Clamp; AddressV = Clamp; };

static const float Pi = 3.1415926536;
static const float IsotropicPhase = 0.079577;      // 1 / (4 pi)
static const float RayleighPhaseScale = 0.0596831; // 3 / (16 pi)

// The sun's disc fades out between these radii of its quad.
static const float SunCore = 0.59;
static const float SunRim = 0.99;

struct SkyPoint
{
    float4 clipPosition : POSITION;
    float3 direction : TEXCOORD0;
};

struct QuadPoint
{
    float4 clipPosition : POSITION;
    float2 quadCoords : TEXCOORD0; // -1 to 1
};

// The cube lies on the far plane, behind all that is in the depth buffer.
SkyPoint SkyVS(float3 position : POSITION)
{
    SkyPoint sky;
    sky.clipPosition = mul(worldViewProj, float4(position, 1.0)).xyww;
    sky.direction = normalize(position);
    return sky;
}

QuadPoint QuadVS(float3 position : POSITION)
{
    QuadPoint corner;
    corner.clipPosition = mul(worldViewProj, float4(position, 1.0));
    corner.quadCoords = position.xy;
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

float4 SkyPS(float3 direction : TEXCOORD0) : COLOR
{
    float3 view = normalize(direction);
#ifdef Z_VERTICAL
    float elevationCoord = 0.5 * (1.0 - view.z);
#else
    float elevationCoord = 0.5 * (1.0 - view.y);
#endif
    float4 factor = lerp(READ_TABLE(texture1, elevationCoord), READ_TABLE(texture2, elevationCoord), skyInterp);
    return float4(Inscatter(factor, dot(lightDir.xyz, view)), 1.0);
}

float4 SunPS(float2 quadCoords : TEXCOORD0) : COLOR
{
    return float4(saturate((SunRim - length(quadCoords)) / (SunRim - SunCore)) * colour, 1.0);
}

float4 FlarePS(float2 quadCoords : TEXCOORD0) : COLOR
{
    return float4(colour * tex2D(flare_texture, 0.5 + 0.5 * quadCoords).rgb, 1.0);
}

// The quad shows a sphere. Its corners lie outside the sphere, and are lit as its rim is.
float4 PlanetPS(float2 quadCoords : TEXCOORD0) : COLOR
{
    float4 image = tex2D(flare_texture, 0.5 - 0.5 * quadCoords);
    float3 normal = float3(quadCoords, sqrt(saturate(1.0 - dot(quadCoords, quadCoords))));
    return float4(image.rgb * colour * saturate(dot(normal, lightDir.xyz)), image.a);
}

float4 QueryPS() : COLOR
{
    return float4(1.0, 0.0, 0.0, 1.0);
}

#ifdef XBOX
#define UNLIT
#else
#define UNLIT Lighting = false;
#endif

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

#define DEPTH_TEST(test) CullMode = None; ZEnable = test; ZFunc = LessEqual; ZWriteEnable = false;
#define ADD(sourceFactor) \
    AlphaBlendEnable = true; SeparateAlphaBlendEnable = false; BlendOp = Add; SrcBlend = sourceFactor; DestBlend = One;

technique orvel_sky
{
    pass p0
    {
        UNLIT
        OWN_STATES
        DEPTH_TEST(true)
        AlphaBlendEnable = false;
        VertexShader = compile vs_2_0 SkyVS();
        PixelShader = compile ps_2_0 SkyPS();
    }
}

technique orvel_sun
{
    pass p0
    {
        UNLIT
        OWN_STATES
        DEPTH_TEST(false)
        ADD(One)
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 SunPS();
    }
}

// Direct3D runs a model 3 pixel shader only after a model 3 vertex shader.
technique orvel_planet
{
    pass p0
    {
        UNLIT
        OWN_STATES
        DEPTH_TEST(false)
        ADD(SrcAlpha)
        VertexShader = compile vs_3_0 QuadVS();
        PixelShader = compile ps_3_0 PlanetPS();
    }
}

technique orvel_flare
{
    pass p0
    {
        UNLIT
        OWN_STATES
        DEPTH_TEST(false)
        ADD(One)
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 FlarePS();
    }
}

// For counting the visible pixels of a quad.
technique orvel_query
{
    pass p0
    {
        UNLIT
        OWN_STATES
        DEPTH_TEST(true)
        ADD(SrcAlpha)
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_2_0 QueryPS();
    }
}
