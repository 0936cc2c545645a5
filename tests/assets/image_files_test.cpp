// The pictures in data/images: BMP files the game's texture loader takes
// (24 bits per pixel, uncompressed, width a power of two), with content that
// suits the way each one is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "media_files.h"

namespace quorvex::testing {
namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // top row first, 3 bytes per pixel (red, green, blue)
    double luminance(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
};

uint32_t le(const std::string& bytes, size_t offset, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    }
    return value;
}

// Reads the file as the loader needs it; any failed requirement fails the test.
Picture readBmp24(const std::string& path) {
    const std::string bytes = readFile(path);
    Picture picture;
    EXPECT_GE(bytes.size(), 54u);
    if (bytes.size() < 54) {
        return picture;
    }
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    const uint32_t dataOffset = le(bytes, 10, 4);
    EXPECT_GE(le(bytes, 14, 4), 40u) << "info header size";
    const int32_t width = static_cast<int32_t>(le(bytes, 18, 4));
    const int32_t height = static_cast<int32_t>(le(bytes, 22, 4));
    EXPECT_EQ(le(bytes, 26, 2), 1u) << "planes";
    EXPECT_EQ(le(bytes, 28, 2), 24u) << "bits per pixel";
    EXPECT_EQ(le(bytes, 30, 4), 0u) << "compression";
    EXPECT_GT(width, 0);
    EXPECT_EQ(width & (width - 1), 0) << "width " << width << " is not a power of two";
    EXPECT_NE(height, 0);
    const int rows = std::abs(height);
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    EXPECT_GE(bytes.size(), dataOffset + rowBytes * rows) << "pixel data cut short";
    if (::testing::Test::HasFailure() || width <= 0) {
        return picture;
    }
    picture.width = width;
    picture.height = rows;
    picture.rgb.resize(static_cast<size_t>(width) * rows * 3);
    for (int y = 0; y < rows; ++y) {
        const int stored = height > 0 ? rows - 1 - y : y;  // positive height: bottom row first
        const size_t row = dataOffset + rowBytes * stored;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                picture.rgb[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    static_cast<uint8_t>(bytes[row + 3 * x + (2 - c)]);
            }
        }
    }
    return picture;
}

// Fractions of the picture's width and height, top-left origin.
struct Region {
    double left, top, right, bottom;
};

template <typename Visit>
void forEachPixel(const Picture& picture, Region region, Visit visit) {
    for (int y = static_cast<int>(region.top * picture.height);
         y < static_cast<int>(region.bottom * picture.height); ++y) {
        for (int x = static_cast<int>(region.left * picture.width);
             x < static_cast<int>(region.right * picture.width); ++x) {
            visit(picture.luminance(x, y));
        }
    }
}

struct ImageCase {
    const char* file;
    int width;
    int height;
    bool wraps;  // laid round a tube or a sphere: left and right edges meet
};

const ImageCase kImages[] = {
    {"gui_bg2.bmp", 512, 512, false},  {"goodluck.bmp", 512, 512, false},
    {"gameover.bmp", 512, 512, false}, {"windows.bmp", 256, 256, false},
    {"panel.bmp", 256, 256, false},    {"bumper.bmp", 256, 256, true},
    {"ball.bmp", 256, 256, true},
};

void PrintTo(const ImageCase& image, std::ostream* out) {
    *out << image.file;
}

class ImageFile : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageFile, IsA24BitBmpOfItsSizeWithRealContent) {
    const ImageCase& image = GetParam();
    const Picture picture = readBmp24(sourcePath(std::string("data/images/") + image.file));
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(picture.width, image.width);
    EXPECT_EQ(picture.height, image.height);
    double sum = 0.0;
    double squares = 0.0;
    forEachPixel(picture, {0, 0, 1, 1}, [&](double l) {
        sum += l;
        squares += l * l;
    });
    const double count = static_cast<double>(picture.width) * picture.height;
    const double spread = std::sqrt(squares / count - (sum / count) * (sum / count));
    EXPECT_GT(spread, 20.0) << "the picture is nearly flat";
}

INSTANTIATE_TEST_SUITE_P(Images, ImageFile, ::testing::ValuesIn(kImages), [](const auto& info) {
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
});

// The ball and the bumper tube are wrapped around: their left and right edges
// meet, and a seam would show as a line on the piece.
TEST(WrappedPictures, HaveNoSeam) {
    for (const ImageCase& image : kImages) {
        if (!image.wraps) {
            continue;
        }
        SCOPED_TRACE(image.file);
        const Picture picture = readBmp24(sourcePath(std::string("data/images/") + image.file));
        ASSERT_FALSE(HasFailure());
        double seam = 0.0;
        for (int y = 0; y < picture.height; ++y) {
            seam += std::fabs(picture.luminance(0, y) - picture.luminance(picture.width - 1, y));
        }
        EXPECT_LT(seam / picture.height, 8.0) << "mean step across the left/right edge";
    }
}

// The menu writes its two result lines in yellow at 85 % and 90 % of the
// window's height (from the top), starting at 27.5 % of its width; that area
// of the background must be dark and plain.
TEST(MenuBackground, ResultTextAreaIsDarkAndCalm) {
    const Picture picture = readBmp24(sourcePath("data/images/gui_bg2.bmp"));
    ASSERT_FALSE(HasFailure());
    double brightest = 0.0;
    forEachPixel(picture, {0.27, 0.815, 0.95, 0.93},
                 [&](double l) { brightest = std::max(brightest, l); });
    EXPECT_LT(brightest, 40.0);
}

// The overlays are laid over the camera picture: their words must stand out
// strongly, light letters with dark outlines across the middle of the picture.
TEST(OverlayPictures, WordsHaveStrongContrast) {
    for (const char* file : {"goodluck.bmp", "gameover.bmp"}) {
        SCOPED_TRACE(file);
        const Picture picture = readBmp24(sourcePath(std::string("data/images/") + file));
        ASSERT_FALSE(HasFailure());
        std::vector<double> values;
        forEachPixel(picture, {0.1, 0.35, 0.9, 0.65}, [&](double l) { values.push_back(l); });
        std::sort(values.begin(), values.end());
        const double dark = values[values.size() * 5 / 100];
        const double light = values[values.size() * 95 / 100];
        EXPECT_LT(dark, 40.0);
        EXPECT_GT(light - dark, 150.0);
    }
}

}  // namespace
}  // namespace quorvex::testing
