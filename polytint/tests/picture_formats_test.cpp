// PNG, SVG and PDF pictures read back by independent readers (Qt's image reader, rsvg-convert,
// pdftoppm) and compared with the bitmap of the same picture.
#include "picture_formats.hpp"
#include "qt_app.hpp"
#include "qt_text_measurer.hpp"
#include "test_files.hpp"
#include "unattended_run.hpp"

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace polytint {
namespace {

bool ToolInstalled(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Share of pixels whose colour differs from the reference by more than `tolerance` in some channel.
// Edges and glyphs are anti-aliased differently by each renderer; colours at the same places are not.
// The two may differ by a pixel in size: SVG and PDF give their size in other units (millimetres,
// points), and their rasterisers round up; the area both cover is compared.
double ShareOfDifferentPixels(const QImage& image, const QImage& reference, int tolerance) {
    if (std::abs(image.width() - reference.width()) > 1 || std::abs(image.height() - reference.height()) > 1)
        return 1.0;
    const int width = std::min(image.width(), reference.width());
    const int height = std::min(image.height(), reference.height());
    std::int64_t different = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QColor a = image.pixelColor(x, y), b = reference.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) > tolerance || std::abs(a.green() - b.green()) > tolerance ||
                std::abs(a.blue() - b.blue()) > tolerance)
                ++different;
        }
    return static_cast<double>(different) / (static_cast<double>(width) * height);
}

class PictureFormatsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureGuiApplication();
        for (const char* name : {"world.MIF", "world.MID", "world-gdp.txt"})
            std::filesystem::copy_file(std::string(POLYTINT_DATA_DIR) + "/" + name, folder.file(name));
    }
    int Run(std::vector<std::string> args) {
        err.str("");
        return RunUnattended(args, out, err, measurer);
    }
    // The shaded world map as EMF, BMP, two PNGs, SVG and PDF in one run.
    void WriteAll() {
        ASSERT_EQ(
            Run({folder.file("world.MIF"), folder.file("world-gdp.txt"), folder.file("map"), "--bmp",
                 folder.file("map.bmp"), "--png", folder.file("map.png"), "--png", folder.file("again.png"),
                 "--svg", folder.file("map.svg"), "--pdf", folder.file("map.pdf")}),
            0)
            << err.str();
        EXPECT_EQ(err.str(), "");
        ASSERT_FALSE(Bitmap().isNull());
    }
    QImage Bitmap() {
        return QImage(QString::fromStdString(folder.file("map.bmp"))).convertToFormat(QImage::Format_RGB32);
    }

    test::TempFolder folder;
    QtTextMeasurer measurer;
    std::ostringstream out, err;
};

TEST_F(PictureFormatsTest, PngIsTheBitmapAndVectorFormatsKeepText) {
    WriteAll();
    const QImage png =
        QImage(QString::fromStdString(folder.file("map.png"))).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(png, Bitmap()); // the same drawing on the same raster
    EXPECT_EQ(folder.Read("again.png"), folder.Read("map.png"));
    EXPECT_NE(folder.Read("map.svg").find("<text"), std::string::npos);
    EXPECT_EQ(folder.Read("map.pdf").substr(0, 5), "%PDF-");
}

TEST_F(PictureFormatsTest, SvgRendersAsTheBitmap) {
    if (!ToolInstalled("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) not installed";
    WriteAll();
    ASSERT_EQ(
        std::system(
            ("rsvg-convert -o '" + folder.file("svg.png") + "' '" + folder.file("map.svg") + "'").c_str()),
        0);
    const QImage svg =
        QImage(QString::fromStdString(folder.file("svg.png"))).convertToFormat(QImage::Format_RGB32);
    const QImage bitmap = Bitmap();
    EXPECT_LT(ShareOfDifferentPixels(svg, bitmap, 48), 0.02);
}

TEST_F(PictureFormatsTest, PdfRendersAsTheBitmapWithItsText) {
    if (!ToolInstalled("pdftoppm") || !ToolInstalled("pdftotext"))
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) not installed";
    WriteAll();
    ASSERT_EQ(std::system(("pdftoppm -r 96 -png -singlefile '" + folder.file("map.pdf") + "' '" +
                           folder.file("pdf") + "'")
                              .c_str()),
              0);
    const QImage pdf =
        QImage(QString::fromStdString(folder.file("pdf.png"))).convertToFormat(QImage::Format_RGB32);
    const QImage bitmap = Bitmap();
    EXPECT_LT(ShareOfDifferentPixels(pdf, bitmap, 48), 0.02);
    ASSERT_EQ(
        std::system(("pdftotext '" + folder.file("map.pdf") + "' '" + folder.file("map.txt") + "'").c_str()),
        0);
    EXPECT_NE(folder.Read("map.txt").find_first_of("0123456789"),
              std::string::npos); // the colour key's scores
}

TEST_F(PictureFormatsTest, SizeFitsThePngIntoTheBoxKeepingProportions) {
    ASSERT_EQ(Run({folder.file("world.MIF"), folder.file("world-gdp.txt"), "--bmp", folder.file("map.bmp"),
                   "--size", "300x1000", "--png", folder.file("small.png")}),
              0)
        << err.str();
    const QImage bitmap = Bitmap();
    const QImage small =
        QImage(QString::fromStdString(folder.file("small.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(small.width(), 300);
    EXPECT_NEAR(small.height(), 300.0 * bitmap.height() / bitmap.width(), 1.0);
    // Scaled down, it is still the bitmap's picture.
    const QImage reference = bitmap.scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(ShareOfDifferentPixels(small, reference, 64), 0.10);
}

TEST_F(PictureFormatsTest, BadSizesAndUnwritableFilesAreReported) {
    for (const char* size : {"300", "0x10", "x", "10x-1", "wide"}) {
        EXPECT_EQ(Run({folder.file("world.MIF"), "--size", size, "--png", folder.file("a.png")}), 1) << size;
        EXPECT_EQ(err.str(), std::string("--size wants WIDTHxHEIGHT in pixels, not ") + size + "\n");
    }
    for (const char* option : {"--png", "--svg", "--pdf"}) {
        EXPECT_EQ(Run({folder.file("world.MIF"), option, folder.file("missing/out")}), 1) << option;
        EXPECT_EQ(err.str(),
                  "Cannot write file " + folder.file("missing/out") + ": No such file or directory\n");
    }
    EXPECT_FALSE(folder.Exists("a.png"));
}

TEST(PictureFormats, FitKeepsProportionsLikeTheWindow) {
    Picture picture;
    picture.width = 800;
    picture.height = 400;
    EXPECT_EQ(FitPictureSize(picture, QSize(400, 400)), QSize(400, 200));
    EXPECT_EQ(FitPictureSize(picture, QSize(1000, 100)), QSize(200, 100));
    EXPECT_EQ(FitPictureSize(picture, QSize(0, 100)), QSize());
}

} // namespace
} // namespace polytint
