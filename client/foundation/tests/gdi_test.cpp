#include <gtest/gtest.h>

#include <afxwin.h>

#include <vector>

#include "../GDIMgr.h"
#include "support.h"
#include "wnd_fixture.h"

namespace {
// A memory surface of 8 x 8 pixels, filled with one marker colour.
class Surface {
public:
    static constexpr COLORREF kMarker = RGB(1, 2, 3);
    Surface() {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateBitmap(8, 8, 1, 32, nullptr);
        old = SelectObject(dc, bmp);
        RECT all = {0, 0, 8, 8};
        HBRUSH br = CreateSolidBrush(kMarker);
        FillRect(dc, &all, br);
        DeleteObject(br);
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
};
}  // namespace

TEST(Gradient, RowsStepFromTopTowardsBottomColour) {
    struct Case {
        const char* what;
        COLORREF top, bottom;
        RECT rc;
        std::vector<COLORREF> rows;  // colour of each row of the rectangle
    };
    const Case cases[] = {
        {"black to white over 3 rows", RGB(0, 0, 0), RGB(255, 255, 255), {1, 2, 5, 5},
         {RGB(0, 0, 0), RGB(85, 85, 85), RGB(170, 170, 170)}},
        {"one row is the top colour only", RGB(10, 20, 30), RGB(200, 100, 0), {0, 0, 4, 1}, {RGB(10, 20, 30)}},
        {"downwards per component", RGB(255, 0, 100), RGB(0, 255, 100), {0, 0, 2, 2},
         {RGB(255, 0, 100), RGB(128, 128, 100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface s;
        FillVerticalGradient(s.dc, c.top, c.bottom, c.rc);
        for (size_t i = 0; i < c.rows.size(); ++i)
            for (int x = c.rc.left; x < c.rc.right; ++x)
                EXPECT_EQ(s.At(x, c.rc.top + static_cast<int>(i)), c.rows[i]) << "row " << i << " x " << x;
        // Nothing outside the rectangle changes.
        if (c.rc.left > 0) EXPECT_EQ(s.At(c.rc.left - 1, c.rc.top), Surface::kMarker);
        EXPECT_EQ(s.At(c.rc.left, c.rc.bottom), Surface::kMarker);
        EXPECT_EQ(s.At(c.rc.right, c.rc.top), Surface::kMarker);
    }
}

TEST(Gradient, EmptyRectanglesPaintNothing) {
    const RECT rects[] = {{2, 2, 2, 6}, {2, 2, 1, 6}, {2, 2, 6, 2}};
    for (const RECT& rc : rects) {
        Surface s;
        FillVerticalGradient(s.dc, RGB(9, 9, 9), RGB(9, 9, 9), rc);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(s.At(x, y), Surface::kMarker) << rc.left << "," << rc.right;
    }
    FillVerticalGradient(static_cast<CDC*>(nullptr), 0, 0, RECT{0, 0, 4, 4});  // no device: no crash
}

TEST(SharedGdi, FontsAndIconFallBackToTheBuiltInIcon) {
    TempDir dir;
    CGDIMgr mgr;
    mgr.Init(dir.Path());  // no main_frame.ico there
    ASSERT_NE(mgr.GetListFont()->GetSafeHandle(), nullptr);
    ASSERT_NE(mgr.GetCodeFont()->GetSafeHandle(), nullptr);
    LOGFONT lf = {};
    ASSERT_TRUE(GetObject(mgr.GetListFont()->GetSafeHandle(), sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, 18);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_STREQ(lf.lfFaceName, "微软雅黑");
    ASSERT_TRUE(GetObject(mgr.GetCodeFont()->GetSafeHandle(), sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, 19);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_FALSE(mgr.IsMainIconFromFile());
    // A second Init keeps the same objects.
    HGDIOBJ font = mgr.GetListFont()->GetSafeHandle();
    mgr.Init(dir.Path());
    EXPECT_EQ(mgr.GetListFont()->GetSafeHandle(), font);
}

TEST(SharedGdi, CentreImageStyleOnlyForAnExistingItem) {
    RecordingWindows wnds;
    HWND dlg = wnds.Create();
    HWND item = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, dlg,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(1201)), nullptr, nullptr);
    ASSERT_NE(item, nullptr);
    const LONG before = GetWindowLong(item, GWL_STYLE);
    SetItemCenterImage(dlg, 1202);  // no such item
    EXPECT_EQ(GetWindowLong(item, GWL_STYLE), before);
    SetItemCenterImage(dlg, 1201);
    EXPECT_EQ(GetWindowLong(item, GWL_STYLE), before | SS_CENTERIMAGE);
    SetItemCenterImage(static_cast<HWND>(nullptr), 1201);
    DestroyWindow(dlg);
}

TEST(SharedGdi, MainIconComesFromTheIconFile) {
    TempDir dir;
    // A 64 x 64 picture saved as PNG and wrapped as the one entry of an icon
    // file.
    HBITMAP bmp = CreateBitmap(64, 64, 1, 32, nullptr);
    RECT all = {0, 0, 64, 64};
    ASSERT_TRUE(PlatformSaveBitmapPNG(bmp, &all, (dir / "p.png").c_str()));
    DeleteObject(bmp);
    const std::string png = ReadFileBytes(dir / "p.png");
    std::string ico("\0\0\1\0\1\0", 6);
    const unsigned size = static_cast<unsigned>(png.size()), offset = 22;
    const unsigned char entry[16] = {64, 64, 0, 0, 1, 0, 32, 0,
                                     static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                     static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24),
                                     offset, 0, 0, 0};
    ico.append(reinterpret_cast<const char*>(entry), 16);
    ico += png;
    WriteFileBytes(dir / "Res/main_frame.ico", ico);
    CGDIMgr mgr;
    mgr.Init(dir / "Res/");
    EXPECT_TRUE(mgr.IsMainIconFromFile());
    EXPECT_NE(mgr.GetMainIcon(), nullptr);
}
