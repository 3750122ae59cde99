// The application object's six font slots: what each is made with, when they are made again, and
// how they come back on a new device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/morvane.h"
#include "media/graphics/dd9_font2.h"
#include "platform/gfx/adapter_profile.h"
#include "platform/system/codepage.h"
#include "tests/support/gfx_support.h"

namespace {

std::string Sjis(const char* utf8) {
  std::string out;
  plat::Utf8ToCp932(utf8, &out);
  return out;
}

class FontSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = GetMorvane();
    app_->SetDefaultSettings();
    ASSERT_TRUE(testing_support::CreateTestDevice(&app_->Graphics().d3d));
  }
  void TearDown() override {
    for (int i = 0; i < kFontSlotCount; ++i) app_->GetFont(i)->Free();
    app_->Graphics().d3d.Release();
  }
  void SetFace(const std::string& face) {
    std::memset(app_->Scenario().settings.font_face, 0, sizeof app_->Scenario().settings.font_face);
    std::strncpy(app_->Scenario().settings.font_face, face.c_str(), sizeof app_->Scenario().settings.font_face - 1);
  }

  CMorvane* app_ = nullptr;
};

TEST_F(FontSlots, SixSlotsTakeTheirFaceHeightKindAndAntialiasing) {
  const std::string gothic = Sjis("ＭＳ ゴシック"), mincho = Sjis("ＭＳ 明朝");
  for (bool d3dxfont : {true, false}) {
    for (bool antialias : {true, false}) {
      SCOPED_TRACE(testing::Message() << "d3dxfont " << d3dxfont << " antialias " << antialias);
      app_->Scenario().ini_config.d3dxfont = d3dxfont;
      app_->Scenario().settings.antialiased_fonts = antialias;
      SetFace(mincho);
      app_->SetFontName(mincho.c_str(), true);
      ASSERT_TRUE(app_->CreateFonts());
      EXPECT_FALSE(app_->Graphics().fonts_outdated.load());
      EXPECT_EQ(app_->Graphics().fonts_face_name, mincho);
      constexpr int32_t kHeights[kFontSlotCount] = {12, 13, 27, 54, 9, 20};
      for (int i = 0; i < kFontSlotCount; ++i) {
        CDD9Font* font = app_->GetFont(i)->GetFont();
        ASSERT_NE(font, nullptr) << i;
        EXPECT_EQ(font->GetHeight(), kHeights[i]) << i;
        EXPECT_EQ(dynamic_cast<CDD9Font2*>(font) != nullptr, !d3dxfont) << i;
        EXPECT_EQ(font->GetAntialias(), i != 0 && antialias) << i;
        EXPECT_STREQ(font->GetFaceName(), (i == 0 ? gothic : mincho).c_str()) << i;
      }
    }
  }
  EXPECT_EQ(app_->GetFont(-1), nullptr);
  EXPECT_EQ(app_->GetFont(kFontSlotCount), nullptr);
}

TEST_F(FontSlots, ANewFaceOrAForceMakesTheSlotsAgainOnce) {
  const std::string gothic = Sjis("ＭＳ ゴシック");
  ASSERT_TRUE(app_->Graphics().fonts_outdated.load());  // nothing made yet
  EXPECT_TRUE(app_->SetFontName(gothic.c_str(), false));
  ASSERT_TRUE(app_->CreateFonts());

  // The current face, letters in another case: nothing to do, and the slots stay as they are.
  EXPECT_FALSE(app_->SetFontName(gothic.c_str(), false));
  const std::string ascii = "ipagothic";
  SetFace("IPAGothic");
  app_->SetFontName("IPAGothic", false);
  ASSERT_TRUE(app_->CreateFonts());
  EXPECT_FALSE(app_->SetFontName(ascii.c_str(), false));
  EXPECT_FALSE(app_->Graphics().fonts_outdated.load());
  // A mark on the font shows whether it was made again: a new font starts opaque.
  app_->GetFont(2)->SetAlpha(7);
  EXPECT_TRUE(app_->CreateFonts());
  EXPECT_EQ(app_->GetFont(2)->GetFont()->GetAlpha(), 7);

  // Forced with the current face: false, yet the next call builds every slot again.
  EXPECT_FALSE(app_->SetFontName("IPAGothic", true));
  EXPECT_TRUE(app_->Graphics().fonts_outdated.load());
  ASSERT_TRUE(app_->CreateFonts());
  EXPECT_EQ(app_->GetFont(2)->GetFont()->GetAlpha(), 255);

  // A different face goes into the settings and is used by the next building.
  const std::string mincho = Sjis("ＭＳ 明朝");
  EXPECT_TRUE(app_->SetFontName(mincho.c_str(), false));
  EXPECT_STREQ(app_->Scenario().settings.font_face, mincho.c_str());
  ASSERT_TRUE(app_->CreateFonts());
  EXPECT_STREQ(app_->GetFont(1)->GetFont()->GetFaceName(), mincho.c_str());

  // Trail bytes are not letters: "ｌ" and "Ｌ" differ only in a trail byte's letter case.
  const std::string small_l = Sjis("ｌ"), capital_l = Sjis("Ｌ");
  ASSERT_EQ(small_l.size(), 2u);
  EXPECT_TRUE(app_->SetFontName(small_l.c_str(), false));
  app_->CreateFonts();
  EXPECT_TRUE(app_->SetFontName(capital_l.c_str(), false));
  // A face name longer than the setting holds is cut to 31 bytes.
  const std::string long_name(40, 'Q');
  EXPECT_TRUE(app_->SetFontName(long_name.c_str(), false));
  EXPECT_EQ(std::strlen(app_->Scenario().settings.font_face), 31u);
}

TEST_F(FontSlots, ANewDeviceKeepsEachSlotsAntialiasing) {
  for (bool d3dxfont : {true, false}) {
    app_->Scenario().ini_config.d3dxfont = d3dxfont;
    app_->Scenario().settings.antialiased_fonts = 0;
    app_->SetFontName(app_->Scenario().settings.font_face, true);
    ASSERT_TRUE(app_->CreateFonts());
    app_->Scenario().settings.antialiased_fonts = 1;
    app_->GetFont(3)->Create(&app_->Graphics().d3d, app_->Scenario().settings.font_face, 54, true);

    app_->ReleaseFonts();
    app_->Graphics().d3d.Release();
    ASSERT_TRUE(testing_support::CreateTestDevice(&app_->Graphics().d3d));
    ASSERT_TRUE(app_->RecreateFonts());
    ASSERT_TRUE(app_->Graphics().d3d.BeginScene());
    for (int i = 0; i < kFontSlotCount; ++i) {
      CDD9Font* font = app_->GetFont(i)->GetFont();
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(font->GetAntialias(), i == 3) << "slot " << i << " d3dxfont " << d3dxfont;
      EXPECT_EQ(font->GetD3D(), &app_->Graphics().d3d);
      EXPECT_TRUE(app_->GetFont(i)->DrawText(Sjis("字").c_str(), -1, 0, 0)) << i;
    }
    app_->Graphics().d3d.EndScene();
  }
}

}  // namespace
