#include "framework/gui/ToolkitLuaApi.h"

#include <luabind/luabind.hpp>

#include "framework/data/CStringTable_lua.h"
#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CBaseWindow_lua.h"
#include "framework/gui/CButtonWidget_lua.h"
#include "framework/gui/CCheckboxWidget_lua.h"
#include "framework/gui/CEditWidget_lua.h"
#include "framework/gui/CFlashHintWidget_lua.h"
#include "framework/gui/CFlashWidget_lua.h"
#include "framework/gui/CFont_lua.h"
#include "framework/gui/CHyperlinkWidget_lua.h"
#include "framework/gui/CImage_lua.h"
#include "framework/gui/CImageWidget_lua.h"
#include "framework/gui/CLabelWidget_lua.h"
#include "framework/gui/CListWidget_lua.h"
#include "framework/gui/CLoader_lua.h"
#include "framework/gui/CLuaWindow_lua.h"
#include "framework/gui/CScrollWidget_lua.h"
#include "framework/gui/CSexyWidgetAgent_lua.h"
#include "framework/gui/CSliderWidget_lua.h"
#include "framework/gui/CWidgetComposition_lua.h"
#include "framework/gui/SexyWidgetManager_lua.h"
#include "framework/gui/ValueTypes_lua.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaRef.h"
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
    entries, LuaBindCTemplate();  // 3. CTemplate
    entries, LuaBindCChildIterator();  // 4. CChildIterator
    entries, LuaBindCLoader();  // 5. CLoader
    entries, LuaBindCRect();  // 6. CRect
    entries, LuaBindCFRect();  // 7. CFRect
    entries, LuaBindCIntInsets();  // 8. CIntInsets
    entries, LuaBindCColor();  // 9. CColor
    entries, LuaBindCImage();  // 10. CImage
    entries, kv::lua::LuaBindCLua();  // 11. CLua
    entries, LuaBindSexyWidgetManager();  // 12. SexyWidgetManager
    entries, LuaBindSexyFont();  // 13. SexyFont
    entries, LuaBindCFont();  // 14. CFont
    entries, LuaBindSexyResourceManager();  // 15. SexyResourceManager
    entries, LuaBindCBaseWidget();  // 16. CBaseWidget
    entries, LuaBindCWidgetComposition();  // 17. CWidgetComposition
    luabind::module(L)[entries];

    RegisterWidgetLuaBindings(machine);
}

void RegisterWidgetLuaBindings(kv::lua::CLua& machine) {
    lua_State* L = machine.GetState();
    if (!L)
        return;
    luabind::scope entries;
    entries, LuaBindConvertToCWidgetComposition();  // 1. ConvertToCWidgetComposition
    entries, LuaBindConvertToCButtonWidget();  // 2. ConvertToCButtonWidget
    entries, LuaBindConvertToCBaseWindow();  // 3. ConvertToCBaseWindow
    entries, LuaBindConvertToCCheckboxWidget();  // 4. ConvertToCCheckboxWidget
    entries, LuaBindConvertToCEditWidget();  // 5. ConvertToCEditWidget
    entries, LuaBindConvertToCImageWidget();  // 6. ConvertToCImageWidget
    entries, LuaBindConvertToCLabelWidget();  // 7. ConvertToCLabelWidget
    entries, LuaBindConvertToCLuaWindow();  // 8. ConvertToCLuaWindow
    entries, LuaBindConvertToCSliderWidget();  // 9. ConvertToCSliderWidget
    entries, LuaBindConvertToCListWidget();  // 10. ConvertToCListWidget
    entries, LuaBindConvertToCFlashWidget();  // 11. ConvertToCFlashWidget
    entries, LuaBindConvertToCFlashHintWidget();  // 12. ConvertToCFlashHintWidget
    entries, LuaBindConvertToCScrollWidget();  // 13. ConvertToCScrollWidget
    entries, LuaBindCSexyWidgetAgent();  // 14. CSexyWidgetAgent
    entries, LuaBindCBaseWindow();  // 15. CBaseWindow
    entries, LuaBindCLuaWindow();  // 16. CLuaWindow
    entries, LuaBindCButtonWidget();  // 17. CButtonWidget
    entries, LuaBindCCheckboxWidget();  // 18. CCheckboxWidget
    entries, LuaBindCEditWidget();  // 19. CEditWidget
    entries, LuaBindCImageWidget();  // 20. CImageWidget
    entries, LuaBindCLabelWidget();  // 21. CLabelWidget
    entries, LuaBindCSliderWidget();  // 22. CSliderWidget
    entries, LuaBindCHyperlinkWidget();  // 23. CHyperlinkWidget
    entries, LuaBindCListWidget();  // 24. CListWidget
    entries, LuaBindCFlashWidget();  // 25. CFlashWidget
    entries, LuaBindCFlashHintWidget();  // 26. CFlashHintWidget
    entries, LuaBindCScrollWidget();  // 27. CScrollWidget
    entries, LuaBindSetCursor();  // 28. SetCursor
    entries, LuaBindApplyCursor();  // 29. ApplyCursor
    luabind::module(L)[entries];
    kv::lua::GuardScriptReferences(L);
}

}  // namespace kv::gui
