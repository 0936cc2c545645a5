// BMP loading into GL textures and the fading overlay, in a real GL context.
#include "render/texture.h"
#include "render/overlay_picture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "gl_window.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::Colour;
using testing::GlWindow;

// Distinct colours everywhere, so a swapped channel, a flipped row order or a
// shifted row shows up as a wrong value.
Colour pattern(int x, int y) {
    // The cast keeps the low byte, so values wrap: pattern(7, 3) gives red 264 - 256 = 8, green
    // 170 and blue 390 - 256 = 134. The factors 37 and 53 are odd, so red repeats only after 256
    // columns and green only after 256 rows.
    return {static_cast<std::uint8_t>(x * 37 + 5), static_cast<std::uint8_t>(y * 53 + 11),
            static_cast<std::uint8_t>(x * 11 + y * 71 + 100)};
}

// One window and context for the whole suite; pictures go to a fresh folder.
class TextureTest : public ::testing::Test {
  protected:
    // The derived fixtures inherit this, and GoogleTest runs it once for each suite. The suites
    // run one after another, so they can share the two static members, and each gets its own
    // window and folder.
    static void SetUpTestSuite() {
        window = std::make_unique<GlWindow>();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char folderTemplate[] = "/tmp/quorvex_texture_XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        folder = folderTemplate;
    }
    static void TearDownTestSuite() {
        // Resetting here ends the context with its suite. Left to the next suite's assignment, the
        // old window would still be open while the new one is created.
        window.reset();
        fs::remove_all(folder);
    }
    void SetUp() override {
        // A test may have released the context, and glGetError needs a current one, so this comes
        // before the loop below.
        window->makeCurrent();
        // One call returns and clears one error flag, and several may be set. Draining them keeps
        // an earlier test's error out of the GL_NO_ERROR checks that tests make at their end.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    // Only joins the name to the suite's folder. The file need not exist, which the fading test
    // uses to get a missing picture.
    static std::string path(const std::string& name) { return (folder / name).string(); }

    // Owned by the suite: set in SetUpTestSuite, null again after TearDownTestSuite.
    static std::unique_ptr<GlWindow> window;
    static fs::path folder;
};

std::unique_ptr<GlWindow> TextureTest::window;
fs::path TextureTest::folder;

// ---------------------------------------------------------------- loading

enum class Kind { Bgr24, Bgr24TopDown, Index8, Argb32 };

struct LoadCase {
    // Serves as both the file name and the test name, so it must be unique in the list and hold
    // only letters, digits and underscores.
    const char* name;
    Kind kind;
    int width;
    int height;
    bool loads;  // width a power of two
};

// GoogleTest prints a parameter with this operator instead of dumping its bytes. It is found by
// argument-dependent lookup, so it has to stay in the namespace of LoadCase.
std::ostream& operator<<(std::ostream& os, const LoadCase& c) {
    return os << c.name;
}

class LoadBmpTest : public TextureTest, public ::testing::WithParamInterface<LoadCase> {
  protected:
    // Writes the same pattern in whichever format the case asks for and returns the file's path.
    // The test can then compare texels with pattern() without knowing the format.
    std::string writePicture(const LoadCase& c) {
        const std::string file = path(std::string(c.name) + ".bmp");
        switch (c.kind) {
            case Kind::Bgr24:
                testing::writeFile(file, testing::bmp24Bytes(c.width, c.height, pattern));
                break;
            case Kind::Bgr24TopDown:
                testing::writeFile(file, testing::bmp24Bytes(c.width, c.height, pattern, true));
                break;
            case Kind::Index8:
                testing::writeBmp8(file, c.width, c.height, pattern);
                // Checks the writer, not the loader: if the file were 24-bit after all, the case
                // would pass without any conversion taking place.
                EXPECT_EQ(testing::bmpBitsPerPixel(file), 8);
                break;
            case Kind::Argb32:
                // Alpha below 255: the colour must come through unweighted.
                testing::writeBmp32(file, c.width, c.height, pattern, 200);
                EXPECT_EQ(testing::bmpBitsPerPixel(file), 32);
                break;
        }
        return file;
    }
};

TEST_P(LoadBmpTest, LoadsPowerOfTwoWidthsWithTheirColoursTopRowFirst) {
    const LoadCase& c = GetParam();
    const std::string file = writePicture(c);

    unsigned id = 4242;  // a refused picture must leave this alone
    const bool loaded = loadBmpTexture(file, id);
    // Has to be an ASSERT: the rest of the test reads back a texture that exists only if the
    // result was the expected one.
    ASSERT_EQ(loaded, c.loads);
    // Checked before the branch, so a refused picture must leave no GL error behind either.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    if (!c.loads) {
        EXPECT_EQ(id, 4242u);
        return;
    }
    ASSERT_NE(id, 0u);
    ASSERT_NE(id, 4242u);

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The queries below rely on this too: they ask about the bound texture, and the test never
    // binds one itself.
    EXPECT_EQ(static_cast<unsigned>(bound), id) << "the new texture stays bound";
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    // Surface rows are padded to a multiple of four bytes, and this setting makes GL step over the
    // padding. A row 2 pixels wide has 6 bytes of colour but takes up 8.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 4);

    GLint width = 0, height = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(format, GL_RGB);

    // Texture row 0 (t = 0) must be the picture's top row.
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(c.width) * c.height * 3);
    // The vector holds rows without padding. With the default alignment of 4, the 2 x 3 picture
    // would be written at 8 bytes a row, 8 + 8 + 6 = 22 bytes into a vector of 18.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    // Both loops stop at five wrong texels, so a picture that is wrong throughout does not flood
    // the log with thousands of failures.
    int wrong = 0;
    for (int y = 0; y < c.height && wrong < 5; ++y) {
        for (int x = 0; x < c.width && wrong < 5; ++x) {
            // Three bytes a texel, row after row: in a picture 8 wide, texel (1, 2) starts at (2 *
            // 8 + 1) * 3 = 51.
            const std::uint8_t* t = &texels[(static_cast<std::size_t>(y) * c.width + x) * 3];
            const Colour want = pattern(x, y);
            if (!(Colour{t[0], t[1], t[2]} == want)) {
                ++wrong;
                ADD_FAILURE() << "texel (" << x << ", " << y << ") is " << int(t[0]) << ","
                              << int(t[1]) << "," << int(t[2]) << ", want " << int(want.r) << ","
                              << int(want.g) << "," << int(want.b);
            }
        }
    }
    glDeleteTextures(1, &id);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, LoadBmpTest,
    ::testing::Values(
        // The sizes the game uses and the width rule (height is free).
        LoadCase{"bgr24_256x128", Kind::Bgr24, 256, 128, true},
        LoadCase{"bgr24_100x128_width_not_power_of_two", Kind::Bgr24, 100, 128, false},
        LoadCase{"bgr24_128x100_height_free", Kind::Bgr24, 128, 100, true},
        LoadCase{"bgr24_1x1", Kind::Bgr24, 1, 1, true},
        LoadCase{"bgr24_3x4_refused", Kind::Bgr24, 3, 4, false},
        // Rows of 6 and 3 bytes padded to 8 and 4 in the file and the surface.
        LoadCase{"bgr24_2x3_padded_rows", Kind::Bgr24, 2, 3, true},
        LoadCase{"bgr24_1x5_padded_rows", Kind::Bgr24, 1, 5, true},
        // Rows stored top first (negative height in the header).
        LoadCase{"bgr24_top_down_4x3", Kind::Bgr24TopDown, 4, 3, true},
        // Other depths are converted to 24-bit rows.
        LoadCase{"index8_8x4", Kind::Index8, 8, 4, true},
        LoadCase{"index8_2x7", Kind::Index8, 2, 7, true},
        LoadCase{"index8_6x4_refused", Kind::Index8, 6, 4, false},
        LoadCase{"argb32_8x4", Kind::Argb32, 8, 4, true},
        LoadCase{"argb32_64x33", Kind::Argb32, 64, 33, true}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the game's pictures

class GamePictureTest : public TextureTest, public ::testing::WithParamInterface<const char*> {};

// The expected size comes from the file's own header, so a picture can be redrawn at another valid
// size without a change here.
TEST_P(GamePictureTest, LoadsAtItsOwnSize) {
    const std::string file = std::string(QUORVEX_SOURCE_DIR) + "/data/images/" + GetParam();
    const std::vector<std::uint8_t> bytes = testing::readBytes(file);
    // The reads below go up to index 25, so a shorter file has to end the test here.
    ASSERT_GE(bytes.size(), 26u) << file;
    // The header stores width and height as little-endian 32-bit numbers at offsets 18 and 22. The
    // bytes 0, 1, 0, 0 give 1 << 8 = 256. Shifts bind tighter than |, so no brackets are needed.
    const int width = bytes[18] | bytes[19] << 8 | bytes[20] << 16 | bytes[21] << 24;
    const int height = bytes[22] | bytes[23] << 8 | bytes[24] << 16 | bytes[25] << 24;

    unsigned id = 0;
    ASSERT_TRUE(loadBmpTexture(file, id)) << file;
    ASSERT_NE(id, 0u);
    GLint textureWidth = 0, textureHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
    EXPECT_EQ(textureWidth, width);
    // A negative height in a BMP only says that the rows are stored top first; the texture gets
    // its magnitude, so -128 would become 128.
    EXPECT_EQ(textureHeight, height < 0 ? -height : height);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &id);
}

INSTANTIATE_TEST_SUITE_P(Data, GamePictureTest,
                         ::testing::Values("gui_bg2.bmp", "windows.bmp", "panel.bmp", "bumper.bmp",
                                           "ball.bmp", "goodluck.bmp", "gameover.bmp"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Test names may not contain a dot, so "ball.bmp" becomes "ball".
                             return name.substr(0, name.find('.'));
                         });

// ---------------------------------------------------------------- bad input

struct BadCase {
    const char* name;
    // A function rather than a ready path, because the case list is built before SetUpTestSuite
    // has made the folder. It runs inside the test and creates whatever the case needs.
    std::function<std::string(const fs::path& folder)> make;  // returns the path to load
    const char* reason;                                       // part of the warning, after the path
};

std::ostream& operator<<(std::ostream& os, const BadCase& c) {
    return os << c.name;
}

// Returning the path lets a case's make function be a single expression.
std::string writeBytes(const fs::path& folder, const std::string& name,
                       const std::vector<std::uint8_t>& bytes) {
    const std::string file = (folder / name).string();
    testing::writeFile(file, bytes);
    return file;
}

// Complete and loadable: rows of 64 * 3 = 192 bytes need no padding, so the file has 54 + 64 * 192
// = 12342 bytes, the figure in the cut-off warnings below.
std::vector<std::uint8_t> goodPicture() {
    return testing::bmp24Bytes(64, 64, pattern);
}

// An 8-bit run-length compressed BMP (BI_RLE8) of the claimed size whose
// pixel data is one end-of-bitmap mark: about a kilobyte.
std::vector<std::uint8_t> rle8Bytes(std::int32_t width, std::int32_t height) {
    std::vector<std::uint8_t> bytes;
    // Appends the lowest `count` bytes of the value, least significant first, as BMP stores its
    // numbers: put(40, 4) adds 40, 0, 0, 0.
    auto put = [&bytes](std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    const std::uint32_t paletteBytes = 256 * 4;
    // File header, info header and palette: 14 + 40 + 1024 = 1078. With the two bytes of pixel
    // data the whole file has 1080.
    const std::uint32_t dataOffset = 14 + 40 + paletteBytes;
    bytes.push_back('B');
    bytes.push_back('M');
    put(dataOffset + 2, 4);  // file size
    put(0, 4);
    put(dataOffset, 4);
    put(40, 4);  // info header
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);  // planes
    put(8, 2);  // bits per pixel
    put(1, 4);  // BI_RLE8
    put(2, 4);  // compressed data size
    put(2835, 4);
    put(2835, 4);
    put(256, 4);
    put(0, 4);
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Multiplying by 0x010101 copies i into the three colour bytes and leaves the fourth zero,
        // which makes a ramp of greys: entry 2 is 2, 2, 2, 0.
        put(i * 0x010101u, 4);
    }
    bytes.push_back(0);  // end of bitmap
    bytes.push_back(1);
    return bytes;
}

// Takes its own copy, so the caller's bytes stay whole. `size` must not exceed the present length,
// since resize would then pad with zeros instead of cutting.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

class BadFileTest : public TextureTest, public ::testing::WithParamInterface<BadCase> {};

// Refused with one warning naming the file and the reason, however often it
// is loaded (the bumper picture is loaded by three pieces).
TEST_P(BadFileTest, IsRefusedWithoutTouchingTheTextureName) {
    const std::string file = GetParam().make(folder);
    unsigned id = 4242;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(loadBmpTexture(file, id));
    EXPECT_EQ(id, 4242u);

    // A second load of the same file, still inside the capture. The comparison below covers all
    // captured text, so a repeated warning would fail it. For the same reason each case needs a
    // path that no earlier case has loaded.
    OverlayPicture overlay(file);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings,
              "Warning: could not load picture " + file + ": " + GetParam().reason + "\n");
    // A refused picture still gives a usable overlay: texture 0, fully opaque, with no draws at
    // zero counted.
    EXPECT_EQ(overlay.getTextureId(), 0u);
    EXPECT_FLOAT_EQ(overlay.getAlpha(), 1.0f);
    EXPECT_EQ(overlay.getFadeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(
        BadCase{"missing", [](const fs::path& f) { return (f / "no_such.bmp").string(); },
                "No such file or directory"},
        BadCase{"zero_bytes", [](const fs::path& f) { return writeBytes(f, "empty.bmp", {}); },
                "too short for a BMP header"},
        BadCase{"directory",
                [](const fs::path& f) {
                    fs::create_directories(f / "folder.bmp");
                    return (f / "folder.bmp").string();
                },
                "Is a directory"},
        // Refused before it is opened: opening a named pipe would wait for a
        // writer, here for ever.
        BadCase{"named_pipe",
                [](const fs::path& f) {
                    const fs::path pipe = f / "pipe.bmp";
                    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
                    return pipe.string();
                },
                "not a regular file"},
        BadCase{"device",
                [](const fs::path& f) {
                    // The link gives the device a name inside the folder, and the check has to
                    // look through the link to its target. Removing the folder later deletes only
                    // the link.
                    fs::create_symlink("/dev/zero", f / "zero.bmp");
                    return (f / "zero.bmp").string();
                },
                "not a regular file"},
        BadCase{"not_a_bmp",
                [](const fs::path& f) {
                    // These six bytes are also shorter than a header, yet the reason is the wrong
                    // signature. The file cut to 20 bytes still starts with a valid signature and
                    // so gets the length message.
                    return writeBytes(f, "text.bmp", {'h', 'e', 'l', 'l', 'o', '\n'});
                },
                "not a BMP file"},
        BadCase{
            "truncated_in_header",
            [](const fs::path& f) { return writeBytes(f, "cut20.bmp", cut(goodPicture(), 20)); },
            "too short for a BMP header"},
        BadCase{"truncated_in_pixels",
                [](const fs::path& f) {
                    // The 54 header bytes plus half of the 12288 pixel bytes: 54 + 6144 = 6198.
                    return writeBytes(f, "cut_half.bmp", cut(goodPicture(), 54 + 64 * 64 * 3 / 2));
                },
                "cut off: 64 x 64 pixels need 12342 bytes, the file has 6198"},
        BadCase{"truncated_by_one_byte",
                [](const fs::path& f) {
                    const auto bytes = goodPicture();
                    return writeBytes(f, "cut1.bmp", cut(bytes, bytes.size() - 1));
                },
                "cut off: 64 x 64 pixels need 12342 bytes, the file has 12341"},
        // A tiny file whose header claims a picture of gigabytes.
        BadCase{"absurd_size_65536_square",
                [](const fs::path& f) {
                    // Only 4 x 4 pixels are stored; the last two arguments are the size the header
                    // claims. The data is far too short as well, so the expected reason shows that
                    // the edge limit is tested before the file's length.
                    return writeBytes(f, "huge.bmp",
                                      testing::bmp24Bytes(4, 4, pattern, false, 65536, 65536));
                },
                "65536 x 65536 pixels is more than 4096 pixels on an edge"},
        BadCase{"absurd_size_2e9_wide",
                [](const fs::path& f) {
                    // 1 << 30 fits the header's signed field, but three bytes a pixel make a row
                    // of 3221225472 bytes, beyond a signed 32-bit number.
                    return writeBytes(f, "wide.bmp",
                                      testing::bmp24Bytes(4, 4, pattern, false, 1 << 30, 4));
                },
                "1073741824 x 4 pixels is more than 4096 pixels on an edge"},
        BadCase{"absurd_size_minus_2e9_high",
                [](const fs::path& f) {
                    // The lowest 32-bit value, written as a subtraction because 2147483648 does
                    // not fit an int. Its magnitude does not fit either, so the expected message
                    // can only come from wider arithmetic.
                    return writeBytes(
                        f, "tall.bmp",
                        testing::bmp24Bytes(4, 4, pattern, false, 4, -2147483647 - 1));
                },
                "4 x 2147483648 pixels is more than 4096 pixels on an edge"},
        BadCase{"negative_width",
                [](const fs::path& f) {
                    // Unlike a negative height, a negative width has no meaning in a BMP, so the
                    // warning keeps the sign.
                    return writeBytes(f, "negw.bmp",
                                      testing::bmp24Bytes(4, 4, pattern, false, -4, 4));
                },
                "a picture of -4 x 4 pixels"},
        // Run-length compressed: a kilobyte that claims 16384 x 16384 pixels
        // is refused from its header, before any pixel is decoded.
        BadCase{"compressed_16384_square",
                [](const fs::path& f) { return writeBytes(f, "rle.bmp", rle8Bytes(16384, 16384)); },
                "16384 x 16384 pixels is more than 4096 pixels on an edge"},
        BadCase{"compressed_4097_wide",
                [](const fs::path& f) { return writeBytes(f, "rle_wide.bmp", rle8Bytes(4097, 2)); },
                "4097 x 2 pixels is more than 4096 pixels on an edge"},
        // A complete uncompressed picture just over the limit.
        BadCase{"complete_4097_high",
                [](const fs::path& f) {
                    return writeBytes(f, "tall_ok.bmp", testing::bmp24Bytes(4, 4097, pattern));
                },
                "4 x 4097 pixels is more than 4096 pixels on an edge"},
        BadCase{"width_not_a_power_of_two",
                [](const fs::path& f) {
                    return writeBytes(f, "w100.bmp", testing::bmp24Bytes(100, 4, pattern));
                },
                "its width of 100 pixels is not a power of two"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- no texture name

TEST_F(TextureTest, ThrowsATextureErrorWhenGlGivesNoTextureName) {
    // The picture itself is valid, so loading gets as far as asking GL for a texture name.
    const std::string file = path("for_no_context.bmp");
    testing::writeFile(file, testing::bmp24Bytes(8, 8, pattern));
    window->releaseCurrent();  // without a context glGenTextures names nothing
    unsigned id = 4242;
    bool thrown = false;
    try {
        loadBmpTexture(file, id);
    } catch (const TextureError& error) {
        thrown = true;
        EXPECT_STREQ(error.what(), "Could not load texture...");
    }
    EXPECT_TRUE(thrown);
    // Unlike a refused picture, which leaves the caller's 4242 in place.
    EXPECT_EQ(id, 0u) << "the name is cleared before glGenTextures";

    bool thrownByTexture = false;
    try {
        // The constructor must let the error through instead of falling back to texture 0, as it
        // does for a picture it cannot read.
        Texture overlay(file);
    } catch (const TextureError& error) {
        thrownByTexture = true;
        EXPECT_STREQ(error.what(), "Could not load texture...");
    }
    EXPECT_TRUE(thrownByTexture);
    window->makeCurrent();
}

// ---------------------------------------------------------------- Texture

// Both the plain texture and the overlay's: loaded, and deleted when they go.
TEST_F(TextureTest, LoadedTexturesAreDeletedWithTheirOwner) {
    const std::string file = path("overlay_release.bmp");
    testing::writeFile(file, testing::bmp24Bytes(16, 8, pattern));
    // Kept outside the block, because the names are needed after both owners have been destroyed.
    unsigned plainId = 0;
    unsigned overlayId = 0;
    {
        const Texture plain(file);
        plainId = plain.getId();
        ASSERT_NE(plainId, 0u);
        EXPECT_TRUE(glIsTexture(plainId));
        EXPECT_EQ(plain.getFile(), file);

        const OverlayPicture overlay(file);
        overlayId = overlay.getTextureId();
        ASSERT_NE(overlayId, 0u);
        // Two loads of one file give two textures, so neither owner deletes the other's.
        EXPECT_NE(overlayId, plainId);
        EXPECT_TRUE(glIsTexture(overlayId));
        EXPECT_FLOAT_EQ(overlay.getAlpha(), 1.0f);
        EXPECT_EQ(overlay.getFadeCount(), 0);
    }
    // glIsTexture is also false for 0, so this proves a deletion only because both names were
    // asserted to be nonzero above.
    EXPECT_FALSE(glIsTexture(plainId));
    EXPECT_FALSE(glIsTexture(overlayId));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Quadrants of the picture: top-left red, top-right green, bottom-left blue,
// bottom-right white.
Colour quadrants(int x, int y) {
    // Here y counts down from the picture's top row, the opposite of OverlayPoint's y. The halves
    // are fixed at 32, so this suits only a 64 x 64 picture.
    const bool top = y < 32;
    const bool left = x < 32;
    if (top) {
        return left ? Colour{255, 0, 0} : Colour{0, 255, 0};
    }
    return left ? Colour{0, 0, 255} : Colour{255, 255, 255};
}

struct OverlayPoint {
    const char* where;
    int x, y;  // window pixel, y up from the bottom row
    Colour picture;
};

TEST_F(TextureTest, OverlayCoversTheWindowBelowTheTopBandUprightAndBlended) {
    const std::string file = path("quadrants.bmp");
    testing::writeFile(file, testing::bmp24Bytes(64, 64, quadrants));
    OverlayPicture overlay(file);
    ASSERT_NE(overlay.getTextureId(), 0u);

    // The quad's top edge is at y = 0.8 in device coordinates: window row 432.
    const OverlayPoint points[] = {
        {"top left", 20, 420, {255, 0, 0}},    {"top right", 620, 420, {0, 255, 0}},
        {"bottom left", 20, 20, {0, 0, 255}},  {"bottom right", 620, 20, {255, 255, 255}},
        {"top band left", 20, 460, {0, 0, 0}}, {"top band right", 620, 470, {0, 0, 0}},
    };
    // Drawn over a black window with alpha blending: alpha scales the colour.
    const float alphas[] = {1.0f, 0.5f, 0.0f};

    // With both matrices at identity, vertex coordinates are device coordinates, so the edge at
    // 0.8 falls on row (0.8 + 1) / 2 * 480 = 432.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const float alpha : alphas) {
        // Each alpha needs a fresh black window, or the previous round's picture would show
        // through the blend.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Set anew each round because drawOverlay lowers the alpha after use. The pixels must show
        // the value from before that step: 0.05 * 255 is about 13 levels, well outside the
        // tolerance of 3.
        overlay.setAlpha(alpha);
        overlay.drawOverlay();
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "texturing is switched off again";
        for (const OverlayPoint& p : points) {
            // The points keep at least 12 rows away from the edge, so rounding there cannot
            // matter. In the band the scale is 0, so black is expected at any alpha.
            const bool inBand = p.y > 432;
            const GlWindow::Rgb got = GlWindow::readPixel(p.x, p.y);
            const float scale = inBand ? 0.0f : alpha;
            const int tolerance = 3;
            EXPECT_NEAR(got.r, p.picture.r * scale, tolerance) << p.where << " alpha " << alpha;
            EXPECT_NEAR(got.g, p.picture.g * scale, tolerance) << p.where << " alpha " << alpha;
            EXPECT_NEAR(got.b, p.picture.b * scale, tolerance) << p.where << " alpha " << alpha;
        }
    }
    // The context is shared with the suite's later tests, so blending must not stay on.
    glDisable(GL_BLEND);
}

// ---------------------------------------------------------------- fading

TEST_F(TextureTest, FadesByOneTwentiethPerDrawAndCountsDrawsAtZero) {
    const std::string file = path("fade.bmp");
    testing::writeFile(file, testing::bmp24Bytes(8, 8, pattern));
    // A missing picture fades the same way (it draws the default texture).
    for (const std::string& source : {file, path("missing_fade.bmp")}) {
        SCOPED_TRACE(source);
        OverlayPicture overlay(source);
        // Nineteen steps of 0.05 leave 1 - 0.95 = 0.05, the last alpha above zero. Repeated
        // subtraction in float gathers rounding error, hence the tolerance.
        for (int call = 1; call <= 19; ++call) {
            overlay.drawOverlay();
            EXPECT_NEAR(overlay.getAlpha(), 1.0f - 0.05f * call, 1e-5f) << "call " << call;
            EXPECT_GT(overlay.getAlpha(), 0.0f) << "call " << call;
            EXPECT_EQ(overlay.getFadeCount(), 0) << "call " << call;
        }
        overlay.drawOverlay();  // the 20th
        // Compared exactly: the rounding error left by twenty subtractions must not remain as a
        // tiny positive or negative alpha.
        EXPECT_EQ(overlay.getAlpha(), 0.0f);
        // The draw that reaches zero already counts, not just the ones after it.
        EXPECT_EQ(overlay.getFadeCount(), 1);
        overlay.drawOverlay();  // the 21st
        EXPECT_EQ(overlay.getAlpha(), 0.0f);
        EXPECT_EQ(overlay.getFadeCount(), 2);

        // Re-armed part-way, then set to zero: each draw at zero counts once.
        overlay.resetFadeCount();
        EXPECT_EQ(overlay.getFadeCount(), 0);
        overlay.setAlpha(0.5f);
        overlay.drawOverlay();
        EXPECT_NEAR(overlay.getAlpha(), 0.45f, 1e-6f);
        EXPECT_EQ(overlay.getFadeCount(), 0);
        overlay.setAlpha(0.0f);
        overlay.drawOverlay();
        EXPECT_EQ(overlay.getAlpha(), 0.0f);
        // One and not two: setting the alpha to zero does not count by itself, only the draw does.
        EXPECT_EQ(overlay.getFadeCount(), 1);
    }
    // Covers the missing picture as well: drawing with texture 0 must raise no GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace quorvex
