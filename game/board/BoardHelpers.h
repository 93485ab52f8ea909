#pragma once
// Small steps the board widgets share.

#include "framework/gui/CWidgetComposition.h"

namespace tg {

// remaining / time × 255, truncated and kept to 0..255 (0 for NaN), so that
// an endless or broken length a script passes never reaches the cast.
inline int FadeAlpha(float remaining, float time) {
    const float alpha = remaining / time * 255.0f;
    if (!(alpha > 0))
        return 0;
    return alpha >= 255.0f ? 255 : static_cast<int>(alpha);
}

// Takes a widget the owner holds off the owner's children, unless a script
// has removed it already or given it to another parent: a second removal
// would throw from inside an update.
template <class Widget>
void ReleaseChild(kv::gui::CWidgetComposition& owner, const Widget& child) {
    if (child && child->GetParent() == &owner)
        owner.RemoveWidget(child);
}

}  // namespace tg
