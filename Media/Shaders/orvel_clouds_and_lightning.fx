// Volumetric clouds. The renderer draws shells around the eye, far to near, and each shell shows the slice of the
// cloud volume that it cuts. Colours leave premultiplied by their opacity. Positions are in metres with y up.

float4x4 worldViewProj : WorldViewProjection;
float4 eyePosition : EYEPOSITION_WORLDSPACE;

float3 lightDir : Direction; // towards the light
float4 lightResponse;        // x weighs the direct light (with lightning only), w the secondary light
float3 skylightColour;
float cloudEccentricity = 0.87;

float interp;               // 0 shows the first cloud keyframe, 1 the second
float4 fractalScale;        // how far the noise may move a lookup, in cloud coordinates
float alphaSharpness = 0.5; // the higher, the more thin cloud is cut away

float fadeInterp = 0; // 0 reads the first keyframe of the sky's tables, 1 the second
float altitudeTexCoord = 0;
float hazeEccentricity = 0;
float3 mieRayleighRatio;

float4 lightningMultipliers; // the brightness of each of the four strikes
float4 lightningColour;      // w weighs the light that the cloud scatters against the glow of the air
float3 illuminationOrigin;   // the box of the illumination volume, with z up
float3 illuminationScales;

// No shader here reads these. They are declared so that an application may set them for any version of this effect.
float3 sunlightColour;
float distance = 1.0;
float3 cornerPos;
float3 texScales;
float layerFade;

// Cloud texels hold density in x, secondary light in y, direct light in z and ambient light in w.
texture cloudDensity1;
texture cloudDensity2;
texture noiseTexture;
texture lightningIlluminationTexture; // one strike's light in each channel
texture skyLossTexture1;              // the sky's tables run over distance, elevation and altitude
texture skyLossTexture2;
texture skyInscatterTexture1;
texture skyInscatterTexture2;

#define LINEAR_FILTER MipFilter = Linear; MinFilter = Linear; MagFilter = Linear; MaxMipLevel = 0; MipMapLodBias = 0; \
                      SRGBTexture = 0;
#define CLOUD_STATES LINEAR_FILTER AddressU = Wrap; AddressV = Wrap; AddressW = Clamp;
#define SKY_TABLE_STATES LINEAR_FILTER AddressU = Clamp; AddressV = Mirror; AddressW = Clamp;

sampler3D cloud_density_1 = sampler_state { Texture = <cloudDensity1>; CLOUD_STATES };
sampler3D cloud_density_2 = sampler_state { Texture = <cloudDensity2>; CLOUD_STATES };
sampler3D sky_loss_texture_1 = sampler_state { Texture = <skyLossTexture1>; SKY_TABLE_STATES };
sampler3D sky_loss_texture_2 = sampler_state { Texture = <skyLossTexture2>; SKY_TABLE_STATES };
sampler3D sky_inscatter_texture_1 = sampler_state { Texture = <skyInscatterTexture1>; SKY_TABLE_STATES };
sampler3D sky_inscatter_texture_2 = sampler_state { Texture = <skyInscatterTexture2>; SKY_TABLE_STATES };

sampler2D noise_texture = sampler_state
{
    Texture = <noiseTexture>;
    LINEAR_FILTER
    AddressU = Wrap;
    AddressV = Wrap;
    AddressW = Wrap;
};

sampler3D lightning_illumination = sampler_state
{
    Texture = <lightningIlluminationTexture>;
    LINEAR_FILTER
    AddressU = Border;
    AddressV = Border;
    AddressW = Border;
    BorderColor = 0x00000000; // no light outside the box
};

static const float IsotropicPhase = 0.079577; // 1 / (4 pi)
static const float RayleighPhase = 0.0596831; // 3 / (16 pi)
static const float Pi = 3.1415926536;
static const float SkyTableDistance = 200000.0; // metres that the sky's tables span
static const float NoiseCentre = 127.0 / 255.0; // the byte that a zero offset is packed to

struct ShellVertex
{
    float3 position : POSITION;
    float3 texCoords : TEXCOORD0;
    float layerFade : TEXCOORD1;
    float2 texCoordsNoise : TEXCOORD2;
    float3 lightColour : TEXCOORD3;
};

struct ShellPoint
{
    float4 clipPosition : POSITION;
    float2 noiseCoords : TEXCOORD0;
    float fade : TEXCOORD1;
    float4 cloudCoords : TEXCOORD2; // w grows from 0.5 at the cloud base to 1 at the top
    float3 eyeOffset : TEXCOORD3;
    float3 lightningCoords : TEXCOORD4;
    float3 skyCoords : TEXCOORD5;
    float3 lightColour : TEXCOORD6;
};

ShellPoint ShellVS(ShellVertex vertex)
{
    float3 eyeOffset = vertex.position - eyePosition.xyz;

    ShellPoint shell;
    shell.clipPosition = mul(worldViewProj, float4(vertex.position, 1.0));
    shell.noiseCoords = vertex.texCoordsNoise;
    shell.fade = vertex.layerFade;
    shell.cloudCoords = float4(vertex.texCoords, 0.5 + 0.5 * saturate(vertex.texCoords.z));
    shell.eyeOffset = eyeOffset;
    shell.lightningCoords = (vertex.position.xzy - illuminationOrigin) / illuminationScales;
    shell.skyCoords =
        float3(length(eyeOffset) / SkyTableDistance, 0.5 * (1.0 - normalize(eyeOffset).y), altitudeTexCoord);
    shell.lightColour = vertex.lightColour;
    return shell;
}

// Half isotropic, half Henyey-Greenstein with the asymmetry g. The cubed reciprocal root is the power -1.5 in fewer
// instructions, which counts within the 64 of ps_2_0.
float Phase(float g, float cosine)
{
    float root = rsqrt(max(1.0 + g * g - 2.0 * g * cosine, 1e-8));
    return 0.5 * IsotropicPhase + 0.5 * (1.0 - g * g) / (4.0 * Pi) * (root * root * root);
}

// The light that the air scatters towards the eye. The table's alpha is the share of haze along the way.
float3 Inscatter(float4 factor, float cosine)
{
    float3 haze = factor.a * mieRayleighRatio;
    float3 phase = RayleighPhase * (1.0 + cosine * cosine) + Phase(hazeEccentricity, cosine) * haze;
    return phase / (1.0 + haze) * factor.rgb;
}

// What is left of a colour, and what is added to it, on the way to the eye.
float3 SeenThroughAir(float3 colour, float3 skyCoords, float cosine)
{
    float4 loss = lerp(tex3D(sky_loss_texture_1, skyCoords), tex3D(sky_loss_texture_2, skyCoords), fadeInterp);
    float4 factor =
        lerp(tex3D(sky_inscatter_texture_1, skyCoords), tex3D(sky_inscatter_texture_2, skyCoords), fadeInterp);
    return colour * loss.rgb + Inscatter(factor, cosine);
}

// The noise moves the lookup, which gives the coarse grid its fine edges.
float4 SampleCloud(float3 cloudCoords, float3 offset)
{
    float3 coords = cloudCoords + fractalScale.xyz * offset;
    return lerp(tex3D(cloud_density_1, coords), tex3D(cloud_density_2, coords), interp);
}

float3 ScatteredLight(float4 cloud, float directWeight, float cosine, float3 lightColour)
{
    float direct = directWeight * cloud.z * Phase(cloudEccentricity, cosine);
    return (direct + lightResponse.w * cloud.y) * lightColour + cloud.w * skylightColour;
}

float4 CloudsPS(ShellPoint shell) : COLOR
{
    float4 cloud = SampleCloud(shell.cloudCoords.xyz, tex2D(noise_texture, shell.noiseCoords).rgb - NoiseCentre);
    float opacity = saturate(cloud.x * shell.fade * (1.0 + alphaSharpness) - alphaSharpness);
    if (opacity <= 0.0)
        discard;

    float cosine = dot(lightDir, normalize(shell.eyeOffset));
    float3 colour = ScatteredLight(cloud, 1.0, cosine, shell.lightColour);
    return float4(SeenThroughAir(colour, shell.skyCoords, cosine) * opacity, opacity);
}

// Nothing is discarded here, since clear air glows too.
float4 CloudsAndLightningPS(ShellPoint shell) : COLOR
{
    float3 offset = (tex2D(noise_texture, shell.noiseCoords).rgb - 0.5) * shell.cloudCoords.w;
    float4 cloud = SampleCloud(shell.cloudCoords.xyz, offset);
    float opacity = saturate(1.5 * cloud.x * shell.fade - 0.5);
    float3 glow = dot(lightningMultipliers, tex3D(lightning_illumination, shell.lightningCoords)) * lightningColour.rgb;

    float cosine = dot(lightDir, normalize(shell.eyeOffset));
    float3 colour = ScatteredLight(cloud, lightResponse.x, cosine, shell.lightColour) + lightningColour.w * glow;
    return float4(SeenThroughAir(colour, shell.skyCoords, cosine) * opacity + glow * (opacity + shell.fade), opacity);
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
#define SHELL_STATES \
    OWN_STATES \
    ZEnable = true; \
    ZFunc = LessEqual; \
    ZWriteEnable = false; \
    DepthBias = 0; \
    SlopeScaleDepthBias = 0; \
    CullMode = None; \
    AlphaBlendEnable = true; \
    BlendOp = Add; \
    SrcBlend = One; \
    DestBlend = InvSrcAlpha; \
    SeparateAlphaBlendEnable = true; \
    BlendOpAlpha = Add; \
    SrcBlendAlpha = Zero; \
    DestBlendAlpha = InvSrcAlpha;

technique orvel_clouds
{
    pass p0
    {
        SHELL_STATES
        VertexShader = compile vs_3_0 ShellVS();
        PixelShader = compile ps_3_0 CloudsPS();
    }
}

technique orvel_clouds_sm2
{
    pass p0
    {
        SHELL_STATES
        VertexShader = compile vs_2_0 ShellVS();
        PixelShader = compile ps_2_0 CloudsPS();
    }
}

technique orvel_clouds_and_lightning
{
    pass p0
    {
        SHELL_STATES
        VertexShader = compile vs_2_0 ShellVS();
        PixelShader = compile ps_2_0 CloudsAndLightningPS();
    }
}
