// The rules of the diagram that need no window: arrow routes, path
// destinations, titles of pasted modules, box heights, the recent files and
// the numeric check.
#include <designer/DiagramRules.h>
#include <designer/PathRouting.h>

#include <gtest/gtest.h>

namespace {

using designer::BoxRect;
using designer::DrawStep;
using designer::Point;
using designer::RouteKind;
using designer::RoutePath;

std::vector<Point> Pixels(const designer::Route& r) {
    std::vector<Point> out;
    for (const DrawStep& s : r.steps)
        if (s.kind == DrawStep::Kind::Pixel) out.push_back(s.at);
    return out;
}
std::vector<Point> LineEnds(const designer::Route& r) {
    std::vector<Point> out;
    for (const DrawStep& s : r.steps)
        if (s.kind == DrawStep::Kind::LineTo) out.push_back(s.at);
    return out;
}
const DrawStep& Head(const designer::Route& r) { return r.steps.back(); }

const BoxRect kSource{0, 0, 155, 69};

TEST(ArrowRoute, StraightDownWhenTheCentresAreAtMost18PixelsApart) {
    // 28 below the source, centres 78 and 96 (half pixels round to even).
    const auto r = RoutePath(kSource, {18, 97, 155, 69});
    EXPECT_EQ(r.kind, RouteKind::Vertical);
    EXPECT_EQ(r.steps.front().at, (Point{78, 69}));
    EXPECT_EQ(LineEnds(r), (std::vector<Point>{{78, 97}}));
    EXPECT_TRUE(Pixels(r).empty());
    EXPECT_EQ(Head(r).polygon, (std::vector<Point>{{78, 97}, {73, 87}, {83, 87}}));
}

TEST(ArrowRoute, JogsSidewaysTenPixelsBelowTheSourceWhenTheCentresAreFurther) {
    const auto r = RoutePath(kSource, {20, 97, 155, 69}); // centres 78 and 98
    EXPECT_EQ(r.kind, RouteKind::Vertical);
    EXPECT_EQ(LineEnds(r), (std::vector<Point>{{78, 79}, {94, 83}, {98, 97}}));
    EXPECT_EQ(Pixels(r),
              (std::vector<Point>{
                  {78, 79}, {79, 80}, {79, 81}, {80, 82}, {81, 82}, {94, 83}, {95, 84}, {96, 84}, {97, 85}, {97, 86}}));
    EXPECT_EQ(Head(r).at, (Point{98, 97}));
}

TEST(ArrowRoute, RuleOrderAtTheThresholds) {
    struct Case {
        BoxRect dest;
        RouteKind kind;
    };
    const Case cases[] = {
        {{400, 97, 155, 69}, RouteKind::Vertical}, // 28 below: vertical whatever the offset
        {{400, 96, 155, 69}, RouteKind::Horizontal}, // 27 below, far to the right
        {{10, 96, 155, 69}, RouteKind::Vertical}, // 27 below, centres 10 apart
        {{183, 0, 155, 69}, RouteKind::Horizontal}, // 28 to the right
        {{170, 30, 155, 69}, RouteKind::Around}, // 15 to the right, middles 30 apart
        {{170, 10, 155, 69}, RouteKind::Horizontal}, // 15 to the right, middles 10 apart
        {{-300, -200, 155, 69}, RouteKind::Around}, // above and to the left
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(RoutePath(kSource, cases[i].dest).kind, cases[i].kind) << "case " << i;
}

TEST(ArrowRoute, HorizontalJogAtTheSourcesRightAndAStraightLineWithin8Pixels) {
    const auto jog = RoutePath(kSource, {300, 96, 155, 69}); // middles 34 and 130
    EXPECT_EQ(jog.kind, RouteKind::Horizontal);
    EXPECT_EQ(LineEnds(jog), (std::vector<Point>{{165, 34}, {169, 126}, {300, 130}}));
    EXPECT_EQ(Head(jog).polygon, (std::vector<Point>{{300, 130}, {290, 125}, {290, 135}}));
    const auto flat = RoutePath(kSource, {300, 8, 155, 69}); // middles 34 and 42
    EXPECT_EQ(LineEnds(flat), (std::vector<Point>{{300, 34}}));
}

TEST(ArrowRoute, APathToItsOwnBoxGoesAroundIntoItsLeftEdge) {
    const BoxRect box{100, 100, 155, 69};
    const auto r = RoutePath(box, box);
    EXPECT_EQ(r.kind, RouteKind::Around);
    // Down from the bottom middle, left 14 below the box, up beside it and
    // right into the middle of its left edge.
    EXPECT_EQ(LineEnds(r), (std::vector<Point>{{178, 179}, {90, 183}, {86, 138}, {100, 134}}));
    EXPECT_EQ(Head(r).at, (Point{100, 134}));
}

TEST(PathDestinations, TheFirstBracketedTextAfterEachTrigger) {
    struct Case {
        std::string path;
        std::vector<std::string> dests;
    };
    const Case cases[] = {
        {"ON {1} GOTO [Main Menu]", {"Main Menu"}},
        {"on {1} goto [A]\r\non {2} goto [B]\r\n", {"A", "B"}},
        {"on {1} gosub [S.hvs|Ask] return [Back]", {"S.hvs|Ask"}},
        {"on {0} return", {}},
        {"on {1} goto\r\n[A]", {}}, // the "[" is on the next line
        {"on {1} goto [A\r\non {2} goto [B]", {"A\r\non {2} goto [B"}}, // no "]" on the line: up to the next one
        {"on {1} goto [open", {}}, // no closing bracket at all
        {"on {1} goto []", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(designer::PathDestinations(c.path), c.dests) << c.path;
}

TEST(PasteTitle, ReplacesAShortSuffixElseAppends) {
    EXPECT_EQ(designer::PasteTitle("Menu", 12), "Menu_12");
    EXPECT_EQ(designer::PasteTitle("Menu_12", 13), "Menu_13");
    EXPECT_EQ(designer::PasteTitle("Main_Menu", 14), "Main_Menu_14");
    EXPECT_EQ(designer::PasteTitle("", 5), "_5");
}

TEST(BoxHeight, SnapsAtTheMidpoint) {
    EXPECT_EQ(designer::SnapBoxHeight(46, 24, 69), 24);
    EXPECT_EQ(designer::SnapBoxHeight(47, 24, 69), 69);
    EXPECT_EQ(designer::SnapBoxHeight(1, 24, 69), 24);
}

TEST(RecentFiles, MovesToTheTopAndDropsTheOldest) {
    std::array<std::string, 9> r{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    designer::PushRecentFile(r, "c");
    EXPECT_EQ(r, (std::array<std::string, 9>{"c", "a", "b", "d", "e", "f", "g", "h", "i"}));
    designer::PushRecentFile(r, "C"); // another letter case is another file
    EXPECT_EQ(r, (std::array<std::string, 9>{"C", "c", "a", "b", "d", "e", "f", "g", "h"}));
}

TEST(Texts, NumericClampAndLineJoins) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c :
         {Case{"12", "12"}, Case{" 7 ", "7"}, Case{"25", "20"}, Case{"-3", "0"}, Case{"", "0"}, Case{"abc", "0"},
          Case{"99999", "0"}, Case{"12.5", "12"}, Case{"13.5", "14"}, Case{" $RV[x] ", " $RV[x] "}, Case{"rv", "0"}})
        EXPECT_EQ(designer::ClampNumericText(c.in, 0, 20), c.out) << c.in;
    EXPECT_EQ(designer::JoinLinesWithBlanks("a\r\nb"), "a b");
    EXPECT_EQ(designer::JoinLinesWithBlanks("a\r\n" + std::string(25000, 'x')).size(), 20002u);
    EXPECT_EQ(designer::StripCrLf("a\r\nb"), "a  b");
    EXPECT_EQ(designer::CleanTitle(" [Me]nu{} "), "Menu");
}

} // namespace
