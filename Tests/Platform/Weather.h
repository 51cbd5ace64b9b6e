#pragma once

#include "Platform/Windows/DirectX 9/OrvelHDRRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelWeatherRenderer.h"
#include "Sky/InterpolatedFadeTable.h"
#include "Tests/Platform/Stage.h"

namespace test
{

/// A weather renderer and an HDR renderer on a stage, driven as a game drives them.
struct Weather
{
    struct Options
    {
        int width = 96, height = 72;
        bool useBuffer = true, gammaPass = false;
        bool sky = true, clouds = true, cirrus = false, rain = true, colourSky = false;
    };

    explicit Weather(const Options& o)
        : stage(o.width, o.height), hdr(o.width, o.height),
          renderer(o.useBuffer, o.gammaPass, o.width, o.height, o.sky, o.clouds, o.cirrus, o.rain, o.colourSky)
    {
        stage.Look(0, 20, 2);
        renderer.SetDevice(stage);
    }
    Weather() : Weather(Options()) {}

    /// Shrinks the grids and tables, for tests that do not mind how the sky looks.
    void Coarsen()
    {
        const auto shrink = [](orvel::dx9::CloudLayerRenderer* layer)
        {
            if (!layer)
                return;
            layer->GetCloudInterface()->SetGridWidth(16);
            layer->GetCloudInterface()->SetGridLength(16);
        };
        shrink(renderer.GetCloudRenderer());
        shrink(renderer.Get2DCloudRenderer());
        auto& table =
            dynamic_cast<orvel::sky::InterpolatedFadeTable&>(*renderer.GetSkyRenderer()->GetFadeTableInterface());
        table.SetTableWidth(8);
        table.SetTableHeight(16);
    }

    HRESULT Restore()
    {
        hdr.RestoreDeviceObjects(stage);
        return renderer.RestoreDeviceObjects(stage);
    }

    void Invalidate()
    {
        renderer.InvalidateDeviceObjects();
        hdr.InvalidateDeviceObjects();
    }

    /// Starts the day at an hour, and runs frames until sky, clouds and rain know of the camera and of one another.
    void Start(float hour, float cloudiness)
    {
        GetSky().SetDaytime(hour / 24);
        if (OrvelCloudRenderer* clouds = renderer.GetCloudRenderer())
            clouds->SetCloudiness(cloudiness);
        ASSERT_EQ(Restore(), S_OK);
        Draw();
        Draw();
        renderer.GetSkyRenderer()->GetFadeTableInterface()->Reset(); // or the overcast would take an hour to show
    }

    /// One frame, tone-mapped and clamped as a display would show it.
    Image Draw(float seconds = 0)
    {
        renderer.Update(seconds);
        hdr.StartRender();
        renderer.Render(false);
        renderer.RenderPrecipitation();
        hdr.FinishRender();

        Image picture = stage.ReadTarget();
        for (Pixel& p : picture.pixels)
            p = {std::min(p.r, 1.0f), std::min(p.g, 1.0f), std::min(p.b, 1.0f), 1};
        return picture;
    }

    /// The weather renderer alone, in linear light.
    Image DrawLinear(bool cubeMapFace = false)
    {
        stage.Clear(0xFF000000);
        EXPECT_EQ(renderer.Render(cubeMapFace), S_OK);
        return stage.ReadTarget();
    }

    orvel::sky::SkyInterface& GetSky() const { return *renderer.GetSkyRenderer()->GetSkyInterface(); }

    Stage stage;
    OrvelHDRRenderer hdr;
    OrvelWeatherRenderer renderer;
};

} // namespace test
