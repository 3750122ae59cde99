// The graphics object: adapter enumeration and format choice over several machines, device
// creation and its refusals, the letterbox and coordinate mapping, lost devices.
#include "media/graphics/d3d9.h"

#include <gtest/gtest.h>

#include <functional>

#include "media/graphics/surface.h"
#include "platform/gfx/adapter_profile.h"
#include "platform/gfx/window_fit.h"
#include "tests/support/gfx_support.h"

using plat::AdapterProfile;
using plat::Format;

namespace {

// Describes one machine: the change edits the default profile, and the other fields are what
// enumeration and device creation should report for it, in a window and full screen.
struct FormatCase {
  const char* name;
  std::function<void(AdapterProfile&)> change;
  bool single_layer;
  bool usable;
  Format texture;
  Format alpha;
  uint32_t full_screen_refresh;  // 0: not usable full screen
};

// The X8R8G8B8-plus-A8 set picks a separate A8 alpha texture, but with one blend stage or in
// single-layer mode it falls back to A4R4G4B4 alone. A8B8G8R8 is taken when it is the only format.
// An empty list still enumerates but creates no device, and without an 800 x 600 mode only
// windowed use remains.
const FormatCase kFormatCases[] = {
    {"default machine", [](AdapterProfile&) {}, false, true, plat::kFmtA8R8G8B8, plat::kFmtUnknown, 60},
    {"32-bit without alpha takes a separate A8 texture",
     [](AdapterProfile& p) {
       p.texture_formats = {plat::kFmtX8R8G8B8, plat::kFmtA8, plat::kFmtA4R4G4B4};
     },
     false, true, plat::kFmtX8R8G8B8, plat::kFmtA8, 60},
    {"one blend stage never gets a separate alpha texture",
     [](AdapterProfile& p) {
       p.texture_formats = {plat::kFmtX8R8G8B8, plat::kFmtA8, plat::kFmtA4R4G4B4};
       p.caps.max_texture_blend_stages = 1;
     },
     false, true, plat::kFmtA4R4G4B4, plat::kFmtUnknown, 75},
    {"single layer takes a colour format with alpha",
     [](AdapterProfile& p) {
       p.texture_formats = {plat::kFmtX8R8G8B8, plat::kFmtA8, plat::kFmtA4R4G4B4};
     },
     true, true, plat::kFmtA4R4G4B4, plat::kFmtUnknown, 75},
    {"16-bit with a 3-3-2 alpha texture",
     [](AdapterProfile& p) {
       p.texture_formats = {plat::kFmtR5G6B5, plat::kFmtA8R3G3B2};
     },
     false, true, plat::kFmtR5G6B5, plat::kFmtA8R3G3B2, 60},
    {"A8B8G8R8 is the second choice", [](AdapterProfile& p) { p.texture_formats = {plat::kFmtA8B8G8R8}; }, false, true,
     plat::kFmtA8B8G8R8, plat::kFmtUnknown, 60},
    {"no texture format: listed but unusable", [](AdapterProfile& p) { p.texture_formats = {}; }, false, false,
     plat::kFmtUnknown, plat::kFmtUnknown, 0},
    {"no 800x600 mode: windowed only",
     [](AdapterProfile& p) {
       p.modes = {plat::DisplayMode{1024, 768, 60, plat::kFmtX8R8G8B8}};
     },
     false, true, plat::kFmtA8R8G8B8, plat::kFmtUnknown, 0},
};

TEST(AdapterEnumeration, ChoosesTextureFormatsByTheMachine) {
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.name);
    AdapterProfile p = plat::DefaultAdapterProfile();
    c.change(p);
    // The profile list is set before the CD3D9 is built, and SetDisplayMode asks for 800 x 600
    // before EnumAdapters; that is the mode the last case's profile lacks.
    plat::SetAdapterProfiles({p});
    CD3D9 d3d;
    d3d.SetSingleLayer(c.single_layer);
    ASSERT_EQ(d3d.SetDisplayMode(800, 600, plat::kFmtX8R8G8B8), 0);
    ASSERT_EQ(d3d.EnumAdapters(), 1);
    AdapterInfo info;
    ASSERT_TRUE(d3d.GetAdapterInfo(0, &info));
    EXPECT_EQ(info.usable_windowed != 0, c.usable);
    EXPECT_EQ(info.texture_format_windowed, c.texture);
    EXPECT_EQ(info.alpha_texture_format_windowed, c.alpha);
    // Full-screen use is expected exactly when the case names a refresh rate.
    EXPECT_EQ(info.usable_full_screen != 0, c.full_screen_refresh != 0);
    if (c.full_screen_refresh != 0) {
      EXPECT_EQ(info.full_screen_mode.refresh_rate, c.full_screen_refresh);
      EXPECT_EQ(info.full_screen_mode.width, 800u);
      EXPECT_EQ(info.texture_format_full_screen, c.texture);
    }
    // The true argument asks for a window; the full-screen test below passes false.
    EXPECT_EQ(d3d.CreateDevice(0, true, 1), c.usable);
    if (c.usable) {
      EXPECT_EQ(d3d.GetTextureFormat(), c.texture);
      EXPECT_EQ(d3d.GetAlphaTextureFormat(), c.alpha);
    }
  }
}

TEST(AdapterEnumeration, SkipsAdaptersThatCannotServe) {
  AdapterProfile good = plat::DefaultAdapterProfile();
  AdapterProfile no_add = good;
  // no_add starts from the default caps value 0x1848 checked below but clears its 0x40 bit.
  // Together with no_caps and no_mode it is skipped, which leaves good and second as adapters 0
  // and 1.
  no_add.caps.texture_op_caps = 0x1848 & ~0x40u;
  AdapterProfile no_caps = good;
  no_caps.caps_available = false;
  AdapterProfile no_mode = good;
  no_mode.display_mode_available = false;
  AdapterProfile second = good;
  second.identifier.device_identifier.data1 = 0x12345678;
  plat::SetAdapterProfiles({no_add, no_caps, good, no_mode, second});
  CD3D9 d3d;
  d3d.SetDisplayMode(800, 600, plat::kFmtX8R8G8B8);
  ASSERT_EQ(d3d.EnumAdapters(), 2);
  AdapterInfo info;
  ASSERT_TRUE(d3d.GetAdapterInfo(1, &info));
  EXPECT_EQ(info.identifier.device_identifier.data1, 0x12345678u);
  EXPECT_EQ(info.monitor, 5u);                                // monitor of the fifth adapter
  EXPECT_EQ(d3d.GetLastResult(), plat::kGfxErrNotAvailable);  // from the adapter without a display mode
  // Indexes past the count or below zero return false.
  EXPECT_FALSE(d3d.GetAdapterInfo(2, &info));
  EXPECT_FALSE(d3d.GetAdapterInfo(-1, &info));
}

TEST(AdapterEnumeration, DefaultAdapterHasTheFixedIdentifierAndCaps) {
  CD3D9 d3d;
  d3d.SetDisplayMode(800, 600, plat::kFmtUnknown);
  ASSERT_EQ(d3d.EnumAdapters(), 1);
  AdapterInfo info;
  ASSERT_TRUE(d3d.GetAdapterInfo(0, &info));
  EXPECT_EQ(info.identifier.device_identifier, plat::DefaultAdapterProfile().identifier.device_identifier);
  EXPECT_EQ(info.caps.texture_op_caps, 0x1848u);
  EXPECT_EQ(info.caps.max_texture_blend_stages, 3u);
  EXPECT_EQ(info.caps.max_texture_width, 4096u);
  EXPECT_EQ(info.windowed_mode.format, plat::kFmtX8R8G8B8);  // the desktop format when 0 was asked for
}

// While a device exists, display mode changes, enumeration and a second creation fail. After
// Release the scene cannot begin and the texture format reads as unknown.
TEST(Device, CreationRecordsTheDeviceAndRefusesChangesWhileItExists) {
  CD3D9 d3d;
  int window_marker = 0;
  d3d.SetWindow(&window_marker);
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  EXPECT_TRUE(d3d.IsCreated());
  EXPECT_EQ(d3d.GetMaxTextureWidth(), 4096);
  EXPECT_EQ(d3d.GetBackBufferFormat(), plat::kFmtX8R8G8B8);
  EXPECT_EQ(d3d.SetDisplayMode(640, 480, plat::kFmtX8R8G8B8), -1);
  EXPECT_EQ(d3d.GetBackBufferWidth(), 800);
  d3d.SetWindow(nullptr);  // ignored while the device exists
  EXPECT_EQ(d3d.EnumAdapters(), -1);
  EXPECT_FALSE(d3d.CreateDevice(0, true, 1));
  // The back buffer starts black.
  CDD9Surface back;
  ASSERT_TRUE(d3d.GetBackBuffer(&back, 0));
  EXPECT_EQ(testing_support::RawPixel(back.GetSurface(), 400, 300), 0xFF000000u);
  // The borrowed back-buffer surface is detached before the device is released.
  back.Detach();
  EXPECT_TRUE(d3d.Release());
  EXPECT_EQ(d3d.TestCooperativeLevel(), -1);
  EXPECT_FALSE(d3d.BeginScene());
  EXPECT_EQ(d3d.GetTextureFormat(), plat::kFmtUnknown);
  // Re-creation uses the records from the first enumeration.
  EXPECT_TRUE(d3d.CreateDevice(0, true, 1));
}

TEST(Device, FailedCreationLeavesNothing) {
  AdapterProfile p = plat::DefaultAdapterProfile();
  p.device_creation_fails = true;
  plat::SetAdapterProfiles({p});
  CD3D9 d3d;
  d3d.SetDisplayMode(800, 600, plat::kFmtX8R8G8B8);
  ASSERT_EQ(d3d.EnumAdapters(), 1);
  // A failed creation leaves no device and kGfxErrNotAvailable as the last result; index 1 fails
  // too, as there is only one adapter.
  EXPECT_FALSE(d3d.CreateDevice(0, true, 1));
  EXPECT_FALSE(d3d.IsCreated());
  EXPECT_EQ(d3d.GetDevice(), nullptr);
  EXPECT_EQ(d3d.GetLastResult(), plat::kGfxErrNotAvailable);
  EXPECT_FALSE(d3d.CreateDevice(1, true, 1));
}

// Clear takes a COLORREF, 0x00BBGGRR: 0x00336699 reads as red 0x99, green 0x66 and blue 0x33, so
// the pixel becomes 0xFF996633 with full alpha.
TEST(Device, ClearFillsTheTargetWithTheColorrefColour) {
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  CDD9Surface back;
  ASSERT_TRUE(d3d.GetBackBuffer(&back, 0));
  EXPECT_TRUE(d3d.Clear(0x00336699, nullptr, 5));  // a null array clears everything
  EXPECT_EQ(testing_support::RawPixel(back.GetSurface(), 799, 599), 0xFF996633u);
  const plat::GfxRect r{10, 10, 20, 20};
  // The rectangle is half-open: (10, 10) is cleared to red, while (20, 20) keeps the earlier
  // colour.
  EXPECT_TRUE(d3d.Clear(0x000000FF, &r, 1));
  EXPECT_EQ(testing_support::RawPixel(back.GetSurface(), 10, 10), 0xFFFF0000u);
  EXPECT_EQ(testing_support::RawPixel(back.GetSurface(), 20, 20), 0xFF996633u);
  back.Detach();
}

struct LetterboxCase {
  int32_t monitor_w, monitor_h;
  plat::GfxRect letterbox;
};

TEST(Letterbox, FitsThePictureIntoTheMonitorAndMapsCoordinates) {
  // Each monitor gets the largest 4:3 rectangle, centred. 1280 x 1024 scales by 1.6 to 1280 x 960,
  // with (1024 - 960) / 2 = 32 above. 1920 x 1080 scales by 1.8 to 1440 wide, leaving 240 on each
  // side. 1366 x 768 gives a picture 1024 wide with its left edge at 171.
  const LetterboxCase cases[] = {
      {1280, 1024, {0, 32, 1280, 992}},
      {1920, 1080, {240, 0, 1680, 1080}},
      {800, 600, {0, 0, 800, 600}},
      {1366, 768, {171, 0, 1195, 768}},
  };
  for (const LetterboxCase& c : cases) {
    SCOPED_TRACE(c.monitor_w);
    AdapterProfile p = plat::DefaultAdapterProfile();
    p.monitor = plat::GfxRect{0, 0, c.monitor_w, c.monitor_h};
    plat::SetAdapterProfiles({p});
    CD3D9 d3d;
    // With kWindowOptionMonitorSized the device is expected to be letterboxed; with options 0, as
    // in the next test, it is not, and points map unchanged.
    d3d.SetWindowOptions(kWindowOptionMonitorSized);
    ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
    EXPECT_EQ(d3d.GetMonitorRect(), p.monitor);
    EXPECT_EQ(d3d.GetLetterboxRect(), c.letterbox);
    EXPECT_TRUE(d3d.IsLetterboxed());
    EXPECT_EQ(d3d.ClientToGame(c.letterbox.left, c.letterbox.top), (plat::GfxPoint{0, 0}));
    EXPECT_EQ(d3d.GameToClient(0, 0), (plat::GfxPoint{c.letterbox.left, c.letterbox.top}));
    EXPECT_EQ(d3d.GameToClient(800, 600), (plat::GfxPoint{c.letterbox.right, c.letterbox.bottom}));
    // A point and its image come back within one client pixel's worth of game pixels.
    const plat::GfxPoint client = d3d.GameToClient(400, 300);
    const plat::GfxPoint back = d3d.ClientToGame(client.x, client.y);
    EXPECT_NEAR(back.x, 400, 1);
    EXPECT_NEAR(back.y, 300, 1);
  }
}

TEST(Letterbox, PointsLeftOfThePictureAreNegativeAndWindowedFramesDoNotMap) {
  AdapterProfile p = plat::DefaultAdapterProfile();
  p.monitor = plat::GfxRect{0, 0, 1920, 1080};
  plat::SetAdapterProfiles({p});
  CD3D9 d3d;
  d3d.SetWindowOptions(kWindowOptionMonitorSized);
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  // Client x 100 lies in the 240-pixel left bar of a 1920 x 1080 monitor.
  EXPECT_LT(d3d.ClientToGame(100, 500).x, 0);
  d3d.Release();
  d3d.SetWindowOptions(0);
  ASSERT_TRUE(d3d.CreateDevice(0, true, 1));
  EXPECT_FALSE(d3d.IsLetterboxed());
  EXPECT_EQ(d3d.ClientToGame(100, 500), (plat::GfxPoint{100, 500}));
  EXPECT_EQ(d3d.GameToClient(100, 500), (plat::GfxPoint{100, 500}));
}

struct WindowSizeCase {
  int32_t client_w, client_h;
  plat::GfxRect picture;
};

// Whatever size the window manager gives the window, the 800 x 600 picture keeps its shape,
// centred between bars, and the pointer maps through the same rectangle.
TEST(PictureFit, AnyWindowSizeKeepsTheShapeAndMapsThePointerBothWays) {
  // 1000 x 700 takes the smaller scale, 700 / 600, making the picture 933 wide from 33 to 966. 900
  // x 450 scales by 0.75 to 600 wide at 150. 640 x 800 scales by 0.8 to 480 high at 160. A 1 x 1
  // client still gets a one-pixel picture.
  const WindowSizeCase cases[] = {
      {800, 600, {0, 0, 800, 600}},   {1000, 700, {33, 0, 966, 700}},
      {900, 450, {150, 0, 750, 450}}, {1280, 1024, {0, 32, 1280, 992}},
      {640, 800, {0, 160, 640, 640}}, {1920, 1080, {240, 0, 1680, 1080}},
      {1, 1, {0, 0, 1, 1}},
  };
  for (const WindowSizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.client_w << "x" << c.client_h);
    const plat::GfxRect r = plat::FitPicture(800, 600, c.client_w, c.client_h);
    ASSERT_EQ(r, c.picture);
    EXPECT_EQ(plat::ClientToPicture(r, 800, 600, {r.left, r.top}), (plat::GfxPoint{0, 0}));
    EXPECT_EQ(plat::PictureToClient(r, 800, 600, {0, 0}), (plat::GfxPoint{r.left, r.top}));
    EXPECT_EQ(plat::PictureToClient(r, 800, 600, {800, 600}), (plat::GfxPoint{r.right, r.bottom}));
    // A point and its image come back within one client pixel's worth of game pixels.
    const plat::GfxPoint client = plat::PictureToClient(r, 800, 600, {400, 300});
    const plat::GfxPoint back = plat::ClientToPicture(r, 800, 600, client);
    // The tolerance grows as the picture shrinks: 800 / 1440 + 1 is one game pixel at 1920 x 1080,
    // while the 1 x 1 case allows 801.
    EXPECT_NEAR(back.x, 400, 800 / r.Width() + 1);
    EXPECT_NEAR(back.y, 300, 600 / r.Height() + 1);
    // A click on a bar lands outside the picture, where no button is.
    if (r.left >= 2) {
      EXPECT_LT(plat::ClientToPicture(r, 800, 600, {r.left - 2, 300}).x, 0);
    }
    if (r.right + 2 <= c.client_w) {
      EXPECT_GE(plat::ClientToPicture(r, 800, 600, {r.right + 1, 300}).x, 800);
    }
    if (r.top >= 2) {
      EXPECT_LT(plat::ClientToPicture(r, 800, 600, {10, r.top - 2}).y, 0);
    }
    if (r.bottom + 2 <= c.client_h) {
      EXPECT_GE(plat::ClientToPicture(r, 800, 600, {10, r.bottom + 1}).y, 600);
    }
  }
  // No area, no picture; and nothing maps through an empty rectangle.
  EXPECT_EQ(plat::FitPicture(800, 600, 0, 600), plat::GfxRect{});
  EXPECT_EQ(plat::ClientToPicture(plat::GfxRect{}, 800, 600, {5, 7}), (plat::GfxPoint{5, 7}));
}

// Full screen covers the monitor, so the pointer maps through the picture's place on it as in the
// monitor-sized window (headless: the window is as it was asked to be).
TEST(PictureFit, FullScreenMapsThePointerThroughThePicture) {
  AdapterProfile p = plat::DefaultAdapterProfile();
  p.monitor = plat::GfxRect{0, 0, 1280, 1024};
  plat::SetAdapterProfiles({p});
  CD3D9 d3d;
  ASSERT_EQ(d3d.SetDisplayMode(800, 600, plat::kFmtX8R8G8B8), 0);
  ASSERT_EQ(d3d.EnumAdapters(), 1);
  // false asks for full screen. The 1280 x 1024 monitor gives the same rectangle as the
  // monitor-sized window, so client (640, 32) maps to (640 / 1.6, 0) = (400, 0), and y 10, above
  // the picture, goes negative.
  ASSERT_TRUE(d3d.CreateDevice(0, false, 1));
  EXPECT_EQ(d3d.GetPictureRect(), (plat::GfxRect{0, 32, 1280, 992}));
  EXPECT_EQ(d3d.ClientToGame(640, 32), (plat::GfxPoint{400, 0}));
  EXPECT_EQ(d3d.GameToClient(800, 600), (plat::GfxPoint{1280, 992}));
  EXPECT_LT(d3d.ClientToGame(640, 10).y, 0);
}

TEST(LostDevice, CooperativeLevelFollowsTheDeviceState) {
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  // The level follows the device: 0 when usable, -1 with kGfxErrDeviceLost while lost, and 1 with
  // kGfxErrDeviceNotReset once it can be reset; Present fails while the device is lost.
  EXPECT_EQ(d3d.TestCooperativeLevel(), 0);
  plat::LoseGraphicsDevices(false);
  EXPECT_EQ(d3d.TestCooperativeLevel(), -1);
  EXPECT_EQ(d3d.GetLastResult(), plat::kGfxErrDeviceLost);
  EXPECT_FALSE(d3d.Present());
  EXPECT_EQ(d3d.GetLastResult(), plat::kGfxErrDeviceLost);
  plat::LoseGraphicsDevices(true);
  EXPECT_EQ(d3d.TestCooperativeLevel(), 1);
  EXPECT_EQ(d3d.GetLastResult(), plat::kGfxErrDeviceNotReset);
  // The engine rebuilds: release and create again.
  d3d.Release();
  ASSERT_TRUE(d3d.CreateDevice(0, true, 1));
  EXPECT_EQ(d3d.TestCooperativeLevel(), 0);
  EXPECT_TRUE(d3d.Present());
}

TEST(Scene, BeginEndAndPresentKeepTheBackBuffer) {
  CD3D9 d3d;
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  EXPECT_TRUE(d3d.BeginScene());
  EXPECT_FALSE(d3d.BeginScene());  // scenes do not nest
  // 0x00FF0000 is blue as a COLORREF, so the presented pixel reads 0xFF0000FF.
  EXPECT_TRUE(d3d.Clear(0x00FF0000, nullptr, 0));
  EXPECT_TRUE(d3d.EndScene());
  EXPECT_TRUE(d3d.Present());
  EXPECT_TRUE(d3d.Present());
  const plat::PresentedFrame frame = d3d.GetDevice()->GetPresentedFrame();
  // Two presents count two, and a plain window's frame carries no destination rectangle.
  EXPECT_EQ(frame.count, 2u);
  EXPECT_EQ(frame.width, 800);
  EXPECT_EQ(frame.pixels[0], 0xFF0000FFu);
  EXPECT_FALSE(frame.has_destination);
  // The back buffer still holds the frame after presenting (copy swap effect).
  CDD9Surface back;
  ASSERT_TRUE(d3d.GetBackBuffer(&back, 0));
  EXPECT_EQ(testing_support::RawPixel(back.GetSurface(), 5, 5), 0xFF0000FFu);
  back.Detach();
}

// The window places the picture in the size it really has; the monitor's letterbox would be wrong
// for a window the window manager gave another size.
TEST(Scene, LetterboxedPresentLeavesThePlaceToTheWindow) {
  AdapterProfile p = plat::DefaultAdapterProfile();
  p.monitor = plat::GfxRect{0, 0, 1920, 1080};
  plat::SetAdapterProfiles({p});
  CD3D9 d3d;
  d3d.SetWindowOptions(kWindowOptionMonitorSized);
  ASSERT_TRUE(testing_support::CreateTestDevice(&d3d));
  ASSERT_TRUE(d3d.Present());
  const plat::PresentedFrame frame = d3d.GetDevice()->GetPresentedFrame();
  EXPECT_FALSE(frame.has_destination);
  // GetPictureRect still reports the letterbox, {240, 0, 1680, 1080}, though Present was given no
  // destination.
  EXPECT_EQ(d3d.GetPictureRect(), (plat::GfxRect{240, 0, 1680, 1080}));
}

}  // namespace
