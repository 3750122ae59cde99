// Texts and picture names of the screen effects and scene transitions, in Shift-JIS as the system
// shows them.
#pragma once

namespace effect_texts {

// Pictures in the parts archive.
inline constexpr char kRadialPicture[] = "rad2.kg";
inline constexpr char kRayPicture[] = "ray.kg";
inline constexpr char kWavePicture[] = "wav.kg";
inline constexpr char kIrisPicture[] = "mask.kg";
inline constexpr char kFxPicture[] = "fx.kg";
inline constexpr char kBulletPicture[] = "bullet.kg";
inline constexpr char kHolePicture[] = "holechip.kg";
// The grey-level mask of a mask transition, by its number.
inline constexpr char kMaskPicture[] = "Mask%02d.KG";

// "予期しないエフェクト番号\n種類: %d\nCG: %d"
inline constexpr char kUnexpectedEffect[] =
    "\x97\x5C\x8A\xFA\x82\xB5\x82\xC8\x82\xA2\x83G\x83t\x83"
    "F\x83N\x83g\x94\xD4\x8D\x86\n\x8E\xED\x97\xDE: %d\nCG: %d";

}  // namespace effect_texts
