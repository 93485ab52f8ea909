#include "framework/gui/CFont.h"

#include "framework/gui/ResourceManagerPointer.h"

namespace kv::gui {

CFont::CFont(const std::string& id) : mFont(GetFontResource(id)), mId(id) {}

void CFont::SetFont(const std::string& id) {
    mFont = GetFontResource(id);
    mId = id;
}

// Archives keep only the id: a font saved without one comes back without a font.
void CFont::RestoreFont() { mFont = mId.empty() ? nullptr : GetFontResource(mId); }

}  // namespace kv::gui
