/*
 * Tests the map renderer without a real text engine. Helpers build rows of unit squares with
 * scores and pass them through PrepareMap. The Fixture then turns a map into a Picture with
 * MakeMapMetafile, using the live option set, a RenderState and an ApproximateTextMeasurer. Tests
 * read back the region colours, the TextOutOp strings and counts of each operation kind to check
 * colour scaling, score formatting, scale and image size, key placement and labelling. Options
 * change only through SetOptionFromText, keyed by option name.
 */
#include "number_format.hpp"
#include "renderer.hpp"
#include "scores.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace polytint {
namespace {

// Builds a closed ring of five points whose last point repeats the first. It starts at (x, y),
// goes up, then right, then back down.
tpoly Square(double x, double y, double side) {
    tpoly poly;
    poly.points = {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}};
    return poly;
}

// n unit squares in a row, region i scored scores[i-1].
tmap Row(const std::vector<double>& scores) {
    tmap map;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        tregion region;
        region.regname = "R" + std::to_string(i + 1);
        // Squares start at x = 0, 2, 4 and so on, so neighbours never touch: five squares span x
        // 0..5 and y 0..1 in map units. PrepareMap runs only after every region is filled in.
        region.polys.push_back(Square(static_cast<double>(2 * i), 0, 1));
        region.RawScore = scores[i];
        map.regions.push_back(region);
    }
    map.HasScores = !scores.empty();
    PrepareMap(map);
    return map;
}

// RegColor is filled in by a Draw, so call this only after drawing the map.
std::vector<TColor> Colours(const tmap& map) {
    std::vector<TColor> colours;
    for (const auto& r : map.regions)
        colours.push_back(r.RegColor);
    return colours;
}

std::vector<std::string> Texts(const Picture& picture) {
    std::vector<std::string> texts;
    for (const auto& op : picture.ops)
        if (const auto* t = std::get_if<TextOutOp>(&op)) texts.emplace_back(t->text.begin(), t->text.end());
    return texts;
}

template <typename Op> int Count(const Picture& picture) {
    return static_cast<int>(std::count_if(picture.ops.begin(), picture.ops.end(), [](const PictureOp& op) {
        return std::holds_alternative<Op>(op);
    }));
}

struct Fixture {
    EmfOptions options;
    RenderState state;
    ApproximateTextMeasurer measurer;
    // The state persists across Draw calls, so tests read ImgW, ImgH, ScaleX and the scale flags
    // from the latest draw.
    Picture Draw(tmap& map) { return MakeMapMetafile(map, options.live, state, measurer); }
    void Set(const char* key, const char* value) {
        // The option is looked up by name, and the assertion fails the test if the key is unknown
        // or its text is rejected.
        ASSERT_TRUE(options.SetOptionFromText(options.FindOption(key), value));
    }
};

TEST(ColourScale, OrdinalShadingWithDefaults) {
    Fixture f;
    tmap five = Row({10, 20, 30, 40, 50});
    const Picture picture = f.Draw(five);
    const auto& o = f.options.live;
    const auto colours = Colours(five);
    EXPECT_EQ(colours[0], o.LowColor);
    EXPECT_EQ(colours[2], o.MidColor);
    EXPECT_EQ(colours[4], o.HighColor);
    // With ordinal shading, region 2 has rank 2. That is halfway between rank 1, which gets the
    // low colour, and rank 3, the median, which gets the mid colour.
    EXPECT_EQ(colours[1], RGBColor(202, 240, 172)); // halfway low..mid, halves to even
    const auto texts = Texts(picture);
    // The last five texts are the key rows, from the minimum up to the maximum.
    const std::vector<std::string> legend(texts.end() - 5, texts.end());
    EXPECT_EQ(legend, (std::vector<std::string>{"10.00 (minimum)", "20.00", "30.00 (median)", "40.00",
                                                "50.00 (maximum)"}));

    tmap four = Row({1, 2, 3, 4}); // mid rank (4 - 1) div 2 + 1 = 2
    f.Draw(four);
    // With four regions the median rank is 2, so region 2 takes the mid colour and region 4, rank
    // 4, the high colour.
    EXPECT_EQ(Colours(four)[1], o.MidColor);
    EXPECT_EQ(Colours(four)[3], o.HighColor);
}

TEST(ColourScale, FixedScaleClampsAndMarksTheKey) {
    Fixture f;
    f.Set("AutoScale", "False");
    f.Set("OrdinalShades", "False");
    tmap map = Row({0, 5.5, 12});
    // With AutoScale off, the key texts show a fixed scale from 1 to 10. The score 0 lies below it
    // and 12 above it, so both clamp to the low and high colours and set BelowScale and
    // AboveScale. The score 5.5 is the midpoint of 1 and 10, so it gets the mid colour.
    const auto texts = Texts(f.Draw(map));
    EXPECT_EQ(Colours(map), (std::vector<TColor>{f.options.live.LowColor, f.options.live.MidColor,
                                                 f.options.live.HighColor}));
    EXPECT_TRUE(f.state.BelowScale);
    EXPECT_TRUE(f.state.AboveScale);
    EXPECT_EQ(texts[texts.size() - 5], "1.00 or less");
    EXPECT_EQ(texts.back(), "10.00 or more");

    tmap inside = Row({2, 3});
    // Scores 2 and 3 lie inside the scale, so the key's end rows carry no "or less" or "or more"
    // suffix.
    const auto plain = Texts(f.Draw(inside));
    EXPECT_EQ(plain[plain.size() - 5], "1.00");
    EXPECT_EQ(plain.back(), "10.00");
}

TEST(ColourScale, GreysAndRgbScores) {
    Fixture f;
    f.Set("UseGreys", "True");
    EXPECT_EQ(ScaleColor(0, 0, 1, 2, f.options.live), f.options.live.LowGrey);
    EXPECT_EQ(ScaleColor(1, 1, 1, 1, f.options.live), f.options.live.MidGrey); // M = H gives t = 0

    Fixture rgb;
    rgb.Set("RGBScores", "True");
    // Each score is read as a colour value: 255 gives 0x0000FF, 65280.4 rounds to 65280, which is
    // 0x00FF00, and -1 gives 0xFFFFFFFF. No key is drawn, so the only texts are the region
    // numbers.
    tmap map = Row({255, 65280.4, -1});
    const Picture picture = rgb.Draw(map);
    EXPECT_EQ(Colours(map), (std::vector<TColor>{0x0000FF, 0x00FF00, 0xFFFFFFFF}));
    EXPECT_EQ(Texts(picture), (std::vector<std::string>{"1", "2", "3"})); // labels, no key
}

TEST(FormatScore, DecimalRounding) {
    struct Case {
        double x;
        int decimals;
        const char* text;
    };
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. The double 1.005 is stored
    // just below that value, so it gives 1.00. A negative result that rounds to zero prints with
    // no minus sign. A negative number of decimals acts as 0.
    const Case cases[] = {
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {1, 2, "1.00"},
        {0.125, 2, "0.13"},
        {1.005, 2, "1.00"} /* 1.00499999999999989 */,
        {-0.001, 2, "0.00"},
        {0, 2, "0.00"},
        {999.996, 2, "1000.00"},
        {1234567.891, 1, "1234567.9"},
        {0.5, 0, "1"},
        {1e-20, 3, "0.000"},
        {7, -1, "7"},
        {123, 6, "123.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatScore(c.x, c.decimals), c.text) << c.x << " " << c.decimals;
    // The separator setting applies to the whole process. It is restored before the check, so a
    // failed check cannot leave a comma behind for later tests.
    SetProcessDecimalSeparator(',');
    const std::string comma = FormatScore(1.25, 2);
    SetProcessDecimalSeparator('.');
    EXPECT_EQ(comma, "1,25");
}

TEST(Geometry, ScaleSizeAndRoundTrip) {
    Fixture f;
    tmap map;
    tregion region;
    region.polys.push_back(tpoly{});
    // The rectangle is 3.4 wide and 1 high.
    region.polys[0].points = {{0, 0}, {0, 1}, {3.4, 1}, {3.4, 0}, {0, 0}};
    map.regions.push_back(region);
    PrepareMap(map);
    ComputeMapScale(map, f.options.live, f.state);
    EXPECT_DOUBLE_EQ(f.state.ScaleX, 300); // rounded width 3 at unit scale
    // The width 3.4 at a scale of 300 gives 1020 pixels, and the height 1 gives 300. Both sides
    // then gain 10.
    EXPECT_EQ(f.state.ImgW, 1020 + 10);
    EXPECT_EQ(f.state.ImgH, 300 + 10);

    f.Set("yytrans", "50");
    ComputeMapScale(map, f.options.live, f.state);
    // A yytrans of 50 halves the vertical size: 150 + 10.
    EXPECT_EQ(f.state.ImgH, 150 + 10);

    f.Set("xDistort", "30");
    f.Set("yDistort", "-20");
    ComputeMapScale(map, f.options.live, f.state);
    // Device points are rounded to whole pixels, so mapping back may be off by at most one pixel
    // in map units, which is 1 / scale.
    for (const tmappoint p : {tmappoint{1.2, 0.3}, tmappoint{3.0, 0.9}, tmappoint{0.1, 0.1}}) {
        const DevicePoint d = MapToDeviceRounded(p, map, f.options.live, f.state);
        const tmappoint back = DeviceToMap(d.x, d.y, map, f.options.live, f.state);
        EXPECT_NEAR(back.x, p.x, 1.0 / f.state.ScaleX) << p.x;
        EXPECT_NEAR(back.y, p.y, 1.0 / f.state.ScaleY) << p.y;
    }
}

TEST(Geometry, DegenerateAndHugeMapsStayInRange) {
    Fixture f;
    tmap line; // all points on one horizontal line: no vertical extent
    tregion region;
    region.polys.push_back(tpoly{});
    region.polys[0].points = {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {0, 5}};
    line.regions.push_back(region);
    PrepareMap(line);
    const Picture picture = f.Draw(line);
    // The width 3 at a scale of 300 gives 900 + 10. The line has no height, so only the 10
    // remains.
    EXPECT_EQ(picture.width, 910);
    EXPECT_EQ(picture.height, 10);

    // A very large DesiredWidth must still give a positive picture width.
    f.Set("DesiredWidth", "2000000000");
    tmap squares = Row({1, 2});
    const Picture big = f.Draw(squares);
    EXPECT_GT(big.width, 0);
    // Out-of-range values clamp to INT32_MAX, and halves round to the even neighbour.
    EXPECT_EQ(RoundToInt32(1e300), INT32_MAX);
    EXPECT_EQ(RoundToInt32(2.5), 2);
    EXPECT_EQ(RoundToInt32(3.5), 4);
}

TEST(Drawing, OperationsFollowTheOptions) {
    Fixture f;
    // With HasScores cleared, no key is drawn. Regions are labelled by number, and every solid
    // brush other than the background is white.
    tmap plain = Row({0, 0});
    plain.HasScores = false;
    const Picture picture = f.Draw(plain);
    ASSERT_FALSE(picture.ops.empty());
    EXPECT_EQ(Count<PolygonOp>(picture), 2);
    EXPECT_EQ(Count<RectangleOp>(picture), 1); // background only: no key without scores
    EXPECT_EQ(Texts(picture), (std::vector<std::string>{"1", "2"}));
    for (const auto& op : picture.ops)
        if (const auto* b = std::get_if<BrushOp>(&op);
            b && b->solid && b->color != f.options.live.BackgroundColor) {
            EXPECT_EQ(b->color, 0xFFFFFFu);
        }

    // A RegLineWidth of -1 must produce an invisible pen. Names replace numbers as labels.
    // DotCentroids1 adds one ellipse per region. The title is drawn last, so its FontOp is the
    // second-to-last operation, at 8 points and bold.
    f.Set("RegLineWidth", "-1");
    f.Set("ShowNames", "True");
    f.Set("NumberRegions", "False");
    f.Set("DotCentroids1", "True");
    f.Set("Title", "Title");
    const Picture named = f.Draw(plain);
    bool invisible_pen = false;
    for (const auto& op : named.ops)
        if (const auto* p = std::get_if<PenOp>(&op); p && !p->visible) invisible_pen = true;
    EXPECT_TRUE(invisible_pen);
    EXPECT_EQ(Count<EllipseOp>(named), 2);
    EXPECT_EQ(Texts(named), (std::vector<std::string>{"R1", "R2", "Title"}));
    const auto* title_font = std::get_if<FontOp>(&named.ops[named.ops.size() - 2]);
    ASSERT_NE(title_font, nullptr);
    EXPECT_EQ(title_font->point_size, 8);
    EXPECT_TRUE(title_font->bold);
}

TEST(Drawing, ExtremeOptionValuesAndLabelPointsStayInRange) {
    // OPT files may hold any 32-bit value; each row below once overflowed picture coordinates.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"FontSize", "2147483647"},  {"yDistort", "2147483647"},    {"xDistort", "-2147483648"},
        {"LineWidth", "2147483647"}, {"SpaceAround", "2147483647"}, {"LegendPos", "100 100"},
    };
    // Each row gets a fresh Fixture, so only one extreme value applies at a time. Region 2's label
    // point has y = 1e30. Even so, all nine texts must still be drawn, and every font must stay at
    // or below 1333 points.
    for (const auto& [key, value] : rows) {
        Fixture f;
        f.Set(key, value);
        f.Set("Title", "Title");
        f.Set("DotCentroids", "True");
        tmap map = Row({1, 2, 3});
        map.region(2).polys[0].showcentroid = {0.5, 1e30}; // a CTR line "0.5 1e30"
        const Picture picture = f.Draw(map);
        EXPECT_EQ(Texts(picture).size(), 9u) << key; // 3 labels, 5 key rows, the title
        for (const auto& op : picture.ops) {
            if (const auto* font = std::get_if<FontOp>(&op)) {
                EXPECT_LE(font->point_size, 1333) << key;
            }
        }
    }
    // Inside the drawable limits a file's value is drawn as given, range or not.
    Fixture f;
    // A size of 25 lies within the drawable limit, so it must reach the FontOp unchanged.
    f.Set("FontSize", "25");
    tmap map = Row({1});
    const Picture picture = f.Draw(map);
    const auto font = std::find_if(picture.ops.begin(), picture.ops.end(),
                                   [](const PictureOp& op) { return std::holds_alternative<FontOp>(op); });
    ASSERT_NE(font, picture.ops.end());
    EXPECT_EQ(std::get<FontOp>(*font).point_size, 25);
}

TEST(Drawing, TheKeyMovesOnlyWhenItWouldLeaveThePicture) {
    auto key_boxes = [](const Picture& picture) {
        std::vector<RectangleOp> boxes;
        for (const auto& op : picture.ops)
            if (const auto* r = std::get_if<RectangleOp>(&op)) boxes.push_back(*r);
        // The first rectangle is the background. The five that remain are the key's colour boxes.
        boxes.erase(boxes.begin()); // the background
        return boxes;
    };
    // A square map: the key fits where the options put it.
    Fixture f;
    tmap square;
    tregion region;
    region.polys.push_back(Square(0, 0, 10));
    region.RawScore = 1;
    square.regions.push_back(region);
    square.HasScores = true;
    PrepareMap(square);
    auto boxes = key_boxes(f.Draw(square));
    ASSERT_EQ(boxes.size(), 5u);
    // On the square map the key starts 10 % across and 80 % down the image.
    EXPECT_EQ(boxes[0].y1, RoundToInt32(0.8 * f.state.ImgH));
    EXPECT_EQ(boxes[0].x1, RoundToInt32(0.1 * f.state.ImgW));

    // Five squares in a row: 910 x 190, and the key from 80 % down would end below the picture. It moves
    // up until its last row's text ends at the bottom edge, and stays at its left.
    tmap row = Row({1, 2, 3, 4, 5});
    const Picture picture = f.Draw(row);
    boxes = key_boxes(picture);
    ASSERT_EQ(boxes.size(), 5u);
    const auto& texts = picture.ops;
    std::int32_t bottom = 0, right = 0;
    for (const auto& op : texts)
        if (const auto* t = std::get_if<TextOutOp>(&op)) bottom = std::max(bottom, t->y + t->height);
    for (const auto& box : boxes)
        right = std::max(right, box.x2);
    EXPECT_LT(boxes[0].y1, RoundToInt32(0.8 * f.state.ImgH));
    // The lower of the last text bottom and the last box bottom must land exactly on the image
    // height.
    EXPECT_EQ(std::max(bottom, boxes[4].y2), f.state.ImgH);
    EXPECT_EQ(boxes[0].x1, RoundToInt32(0.1 * f.state.ImgW));

    // Placed at the right edge, it also moves left, but never past the top-left corner.
    f.Set("LegendPos", "100 100");
    // "100 100" places the key at the bottom-right corner, so it must shift left and up but keep
    // non-negative coordinates.
    boxes = key_boxes(f.Draw(row));
    EXPECT_LT(boxes[0].x1, f.state.ImgW - 50);
    EXPECT_GE(boxes[0].x1, 0);
    EXPECT_GE(boxes[0].y1, 0);
}

TEST(Drawing, QuotedNamesAreLabelledWithoutTheirQuotes) {
    Fixture f;
    f.Set("ShowNames", "True");
    tmap map = Row({0, 0});
    map.HasScores = false;
    // Only a name wrapped in a single pair of quotes loses its quotes. A name like "Name","Code"
    // is shown as it stands.
    map.region(1).regname = "\"Canada\"";
    map.region(2).regname = "\"Name\",\"Code\"";
    EXPECT_EQ(Texts(f.Draw(map)), (std::vector<std::string>{"Canada", "\"Name\",\"Code\""}));
    EXPECT_EQ(map.region(1).regname, "\"Canada\""); // the name itself is kept for writing back
}

TEST(Drawing, SubPolygonsLabelledByShareOfArea) {
    // Each region is split into two squares with areas 1 − a and a. A second part with a 0.4 share
    // gets its own label, while one with a 0.2 share does not.
    for (const auto& [second_area, labels] : {std::pair{0.4, 2}, std::pair{0.2, 1}}) {
        Fixture f;
        tmap map;
        tregion region;
        region.polys.push_back(Square(0, 0, std::sqrt(1 - second_area)));
        region.polys.push_back(Square(5, 5, std::sqrt(second_area)));
        map.regions.push_back(region);
        PrepareMap(map);
        EXPECT_EQ(static_cast<int>(Texts(f.Draw(map)).size()), labels) << second_area;
    }
}

} // namespace
} // namespace polytint
