/*
 * Tests the Qt-backed parts of the renderer: how a font request becomes a QFont and is measured by
 * QtTextMeasurer, and how a Picture's operation list plays back into a QImage that SaveBmpFile
 * writes to disk. SetUp calls EnsureGuiApplication before every test, because QFont, QFontInfo and
 * QImage painting need a GUI application object to exist.
 */
#include "picture_formats.hpp"
#include "picture_painter.hpp"
#include "qt_app.hpp"
#include "qt_text_measurer.hpp"
#include "test_files.hpp"
#include "test_support/scoped_state.hpp"

#include <QFontInfo>
#include <filesystem>
#include <gtest/gtest.h>

namespace polytint {
namespace {

using test::IsOk;

class QtGuiTest : public ::testing::Test {
  protected:
    void SetUp() override { test::EnsureGuiApplication(); }
};

// The 8-point request must map to a pixel size of 11, and the text height must be at least that.
// The measured width must equal the sum of the four per-character advances. Bold text must be no
// narrower than regular, and an empty string must measure 0 wide.
TEST_F(QtGuiTest, ArialResolvesToLiberationSansAtScreenPixels) {
    const QFont font = ToQFont({"Arial", 8, false});
    EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans");
    EXPECT_EQ(font.pixelSize(), 11);
    QtTextMeasurer measurer;
    const TextMetrics m = measurer.Measure({"Arial", 8, false}, u"Wide");
    ASSERT_EQ(m.advances.size(), 4u);
    EXPECT_EQ(m.cx, m.advances[0] + m.advances[1] + m.advances[2] + m.advances[3]);
    EXPECT_GT(m.advances[0], m.advances[1]); // W is wider than i
    EXPECT_GE(m.cy, 11);
    const TextMetrics bold = measurer.Measure({"Arial", 8, true}, u"Wide");
    EXPECT_GE(bold.cx, m.cx);
    EXPECT_EQ(measurer.Measure({"Arial", 8, false}, u"").cx, 0);
}

TEST_F(QtGuiTest, PlaybackFillsPolygonsAndWritesBitmaps) {
    Picture picture;
    picture.width = 40;
    picture.height = 30;
    // The visible 1-wide pen with colour 0 and a blue brush first draw the whole 40 × 30 frame.
    // The red brush and the invisible pen then fill the inner square, x 10..30 and y 5..25. So
    // (20,15) is red, (5,15) is blue, and (0,15) lies on the black outline.
    picture.ops = {PenOp{1, 0, true},         BrushOp{RGBColor(0, 0, 255), true},
                   RectangleOp{0, 0, 40, 30}, BrushOp{RGBColor(255, 0, 0), true},
                   PenOp{0, 0, false},        PolygonOp{{{10, 5}, {30, 5}, {30, 25}, {10, 25}}}};
    const QImage image = RenderPictureImage(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixelColor(20, 15), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(5, 15), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(0, 15), QColor(0, 0, 0)); // the frame

    test::TempFolder folder;
    ASSERT_TRUE(IsOk(SaveBmpFile(image, folder.file("map.BMP"))));
    EXPECT_EQ(folder.Read("map.BMP").substr(0, 2), "BM");
    // The message is built from the target path and the system's error text. Here the folder
    // "missing" does not exist.
    EXPECT_EQ(SaveBmpFile(image, folder.file("missing/map.BMP")).message(),
              "Cannot write file " + folder.file("missing/map.BMP") + ": No such file or directory");

    // An old bitmap is there first; a full disk must leave it.
    folder.Write("old.BMP", "the good old bitmap");
    Status written = Status::Ok();
    {
        // While this guard is in scope the process may write at most 100 bytes to a file. The 40 ×
        // 30 bitmap is larger, so the save must fail with "File too large".
        const tarnex::test::ScopedFileSizeLimit full_disk(100);
        written = SaveBmpFile(image, folder.file("old.BMP"));
    }
    EXPECT_EQ(written.kind(), ErrorKind::Write);
    EXPECT_EQ(written.message(), "Cannot write file " + folder.file("old.BMP") + ": File too large");
    EXPECT_EQ(folder.Read("old.BMP"), "the good old bitmap");
    // Only map.BMP and old.BMP may be in the folder, so the failed save must leave no partial or
    // extra file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);

    Picture huge;
    huge.width = 100000;
    huge.height = 100000;
    // A 100000 × 100000 picture must give a null image.
    EXPECT_TRUE(RenderPictureImage(huge).isNull());
}

} // namespace
} // namespace polytint
