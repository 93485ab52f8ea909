#include "framework/gui/ToolkitLuaApi.h"

#include <luabind/luabind.hpp>

#include "framework/data/CStringTable_lua.h"
#include "framework/lua/CLua.h"
#include "framework/lua/CLua_lua.h"

namespace kv::gui {

// Each class comes after its Lua base; the numbered slots keep the order in
// which scripts have always seen the classes appear. One line per class.

void RegisterToolkitLuaBindings(kv::lua::CLua& machine) {
    lua_State* L = machine.GetState();
    if (!L)
        return;
    luabind::scope entries;
    entries, LuaBindCStringTable();  // 1. CStringTable, 2. string_table
    // 3. CTemplate
    // 4. CChildIterator
    // 5. CLoader
    // 6. CRect
    // 7. CFRect
    // 8. CIntInsets
    // 9. CColor
    // 10. CImage
    entries, kv::lua::LuaBindCLua();  // 11. CLua
    // 12. SexyWidgetManager
    // 13. SexyFont
    // 14. CFont
    // 15. SexyResourceManager
    // 16. CBaseWidget
    // 17. CWidgetComposition
    luabind::module(L)[entries];

    RegisterWidgetLuaBindings(machine);
}

void RegisterWidgetLuaBindings(kv::lua::CLua& machine) {
    lua_State* L = machine.GetState();
    if (!L)
        return;
    luabind::scope entries;
    // 1. ConvertToCWidgetComposition
    // 2. ConvertToCButtonWidget
    // 3. ConvertToCBaseWindow
    // 4. ConvertToCCheckboxWidget
    // 5. ConvertToCEditWidget
    // 6. ConvertToCImageWidget
    // 7. ConvertToCLabelWidget
    // 8. ConvertToCLuaWindow
    // 9. ConvertToCSliderWidget
    // 10. ConvertToCListWidget
    // 11. ConvertToCFlashWidget
    // 12. ConvertToCFlashHintWidget
    // 13. ConvertToCScrollWidget
    // 14. CSexyWidgetAgent
    // 15. CBaseWindow
    // 16. CLuaWindow
    // 17. CButtonWidget
    // 18. CCheckboxWidget
    // 19. CEditWidget
    // 20. CImageWidget
    // 21. CLabelWidget
    // 22. CSliderWidget
    // 23. CHyperlinkWidget
    // 24. CListWidget
    // 25. CFlashWidget
    // 26. CFlashHintWidget
    // 27. CScrollWidget
    // 28. SetCursor
    // 29. ApplyCursor
    luabind::module(L)[entries];
}

}  // namespace kv::gui
