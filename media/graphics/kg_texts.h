// The texts of the KG texture cache, in Shift-JIS as the system shows them.
#pragma once

namespace kg_texts {

// "KGManager: %sが開けませんでした"
inline constexpr char kCannotOpen[] =
    "KGManager: %s\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD";

}  // namespace kg_texts
