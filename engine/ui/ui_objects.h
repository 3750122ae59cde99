// The application object's interface objects: the button manager, the screen-part rectangles and
// the animated sprites' tables.
#pragma once

#include <vector>

#include "engine/data/animation.h"
#include "engine/ui/button_manager.h"
#include "engine/ui/rect_manager.h"

struct UiObjects {
  UiObjects();  // routes the animation reader's errors and log into the application's

  CButtonManager button_manager;
  CRectManager rect_manager;
  std::vector<AnimTexture> anim_textures;
  std::vector<AnimPattern> anim_patterns;
  std::vector<Animation> animations;
  AnimationReader animation_reader;
  // The buttons' leaving fade, from the settings at each snapshot.
  bool button_fade_enabled = true;
};
