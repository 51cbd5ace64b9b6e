/*
 * Feeds small PNG, JPEG and DDS files, built in memory, to the D3DX texture loaders and reads the
 * texels back. The fixture's Load keeps the latest texture, which the checks then inspect. Damaged
 * files must be told apart from a failing device by their error codes. The last test creates a
 * texture without a file and checks how its size and format are adjusted.
 */
#include "Tests/Support/TestDevice.h"

#include <d3dx9.h>
#include <stb_image_write.h>

using namespace test;

namespace
{

// Has the signature of an stb write callback, with the target string as its context; MakeDds also
// calls it directly.
void Append(void* file, void* bytes, int count)
{
    static_cast<std::string*>(file)->append(static_cast<const char*>(bytes), count);
}

/// Red and green above blue and a transparent white.
std::string MakePng()
{
    const BYTE rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
    std::string file;
    stbi_write_png_to_func(Append, &file, 2, 2, 4, rgba, 0);
    return file;
}

/// Five by three texels of one grey.
std::string MakeJpeg()
{
    const std::vector<BYTE> grey(5 * 3, 102);
    std::string file;
    stbi_write_jpg_to_func(Append, &file, 5, 3, 1, grey.data(), 100);
    return file;
}

/// Two texels in a row, and a second level of one.
std::string MakeDds(DWORD formatFlags, DWORD bits, const std::vector<DWORD>& masks, DWORD firstTexel)
{
    // The 32 words take 128 bytes, and the texels follow directly.
    DWORD header[32] = {0x20534444, 124, 0x21007, 1, 2, 0, 0, 2};
    header[19] = 32;
    header[20] = formatFlags;
    header[22] = bits;
    // Masks that are not given stay zero, which is how a case goes without alpha.
    std::copy(masks.begin(), masks.end(), header + 23);

    std::string file;
    Append(&file, header, sizeof header);
    // Takes the low bytes of the value, as memory is little-endian. With 24 bits that is 3 bytes,
    // and the 6 zero bytes added below are the second texel and the one-texel level.
    Append(&file, &firstTexel, bits / 8);
    return file.append(2 * bits / 8, '\0');
}

class TextureFile : public testing::Test
{
protected:
    HRESULT Load(const std::string& file)
    {
        IDirect3DTexture9* loaded = nullptr;
        const HRESULT result = D3DXCreateTextureFromFileInMemory(device, file.data(), file.size(), &loaded);
        // Runs after a failure too, so a texture from an earlier load does not linger.
        texture.reset(loaded);
        return result;
    }

    D3DSURFACE_DESC Describe() const
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        return desc;
    }

    // Declared before the texture, so that it is destroyed after it.
    TestDevice device;
    Held<IDirect3DTexture9> texture;
};

TEST_F(TextureFile, KeepsItsColoursAndGetsAMipChain)
{
    ASSERT_EQ(Load(MakePng()), D3D_OK);
    EXPECT_TRUE(IsNear(standin::ReadBack(texture.get()).At(0, 0), {1, 0, 0, 1}));
    EXPECT_TRUE(IsNear(standin::ReadBack(texture.get()).At(0, 1), {0, 0, 1, 1}));
    // The mean of the four texels: each colour is full in two of them, and alpha in three.
    EXPECT_TRUE(IsNear(standin::ReadBack(texture.get(), 1).At(0, 0), {0.5f, 0.5f, 0.5f, 0.75f}, 0.005f));
}

TEST_F(TextureFile, GrowsToPowersOfTwo)
{
    ASSERT_EQ(Load(MakeJpeg()), D3D_OK);
    EXPECT_EQ(Describe().Width, 8u);
    EXPECT_EQ(Describe().Height, 4u);
    EXPECT_EQ(Describe().Pool, D3DPOOL_MANAGED);
    // The levels are 8x4, 4x2, 2x1 and 1x1.
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    // This corner lies outside the file's 5 by 3 texels, so its grey shows that the picture fills
    // the grown texture.
    EXPECT_TRUE(IsNear(standin::ReadBack(texture.get()).At(7, 3), {0.4f, 0.4f, 0.4f, 1}, 0.01f));
}

TEST_F(TextureFile, DdsChannelsFollowTheirMasks)
{
    // In the first case red is 0x66 of 0xFF, or 0.4, and alpha is 0x33, or 0.2. Without an alpha
    // mask alpha reads as 1, and the lone mask of the last case feeds all three colours.
    const std::pair<std::string, Pixel> cases[] = {
        {MakeDds(0x41, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x336699CC), {0.4f, 0.6f, 0.8f, 0.2f}},
        {MakeDds(0x40, 24, {0xFF, 0xFF00, 0xFF0000}, 0x6699CC), {0.8f, 0.6f, 0.4f, 1}},
        {MakeDds(0x40, 16, {0xF800, 0x7E0, 0x1F}, 0x07E0), {0, 1, 0, 1}},
        {MakeDds(0x20000, 8, {0xFF}, 0x33), {0.2f, 0.2f, 0.2f, 1}},
    };
    for (const auto& [file, expected] : cases)
    {
        ASSERT_EQ(Load(file), D3D_OK);
        EXPECT_TRUE(IsNear(standin::ReadBack(texture.get()).At(0, 0), expected));
    }
}

TEST_F(TextureFile, ThatIsMissingCutShortOrAbsurdIsInvalidData)
{
    const std::string dds = MakeDds(0x40, 32, {0xFF0000, 0xFF00, 0xFF}, 0);
    // Tries each length from empty to one byte short, so even a cut in the last DDS level has to
    // be noticed.
    for (const std::string& file : {MakePng(), MakeJpeg(), dds})
        for (std::size_t length = 0; length < file.size(); ++length)
            EXPECT_EQ(Load(file.substr(0, length)), D3DXERR_INVALIDDATA) << length << " of " << file.size();

    // Each round spoils one header word of a fresh copy with 0xF8F8F8F8, leaving the other words
    // valid.
    for (const int word : {1, 3, 4, 22, 28}) // header size, height, width, bits, cube faces
        EXPECT_EQ(Load(std::string(dds).replace(4 * word, 4, 4, '\xF8')), D3DXERR_INVALIDDATA) << word;
    EXPECT_EQ(Load(MakeDds(0x4, 32, {}, 0)), D3DXERR_INVALIDDATA) << "compressed";

    IDirect3DTexture9* loaded = nullptr;
    for (const char* name : {"missing.dds", "."})
        EXPECT_EQ(D3DXCreateTextureFromFileA(device, name, &loaded), D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXCreateTextureFromResourceA(device, nullptr, MAKEINTRESOURCEA(0), &loaded), D3DXERR_INVALIDDATA);

    // The file is whole this time, so the error has to come from the device and not be reported as
    // bad data.
    device.Faults().failingLocks = true;
    EXPECT_EQ(Load(dds), E_FAIL);
    EXPECT_FALSE(texture);
}

TEST_F(TextureFile, AnEmptyTextureIsFittedToTheDevice)
{
    device.Faults().refusedFormats = {D3DFMT_A16B16G16R16F};
    IDirect3DTexture9* created = nullptr;
    // The width is cut to 8192, the height of 0 becomes 1, and the refused format gives way to one
    // with wider float channels.
    ASSERT_EQ(D3DXCreateTexture(device, 100000, 0, 1, 0, D3DFMT_A16B16G16R16F, D3DPOOL_MANAGED, &created), D3D_OK);
    texture.reset(created);
    EXPECT_EQ(Describe().Width, 8192u);
    EXPECT_EQ(Describe().Height, 1u);
    EXPECT_EQ(Describe().Format, D3DFMT_A32B32G32R32F);
}

} // namespace
