// The toolkit's own widget keywords and the classes they make.
#include "framework/gui/CWidgetCreatorRegistry.h"

#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CCheckboxWidget.h"
#include "framework/gui/CEditWidget.h"
#include "framework/gui/CFlashHintWidget.h"
#include "framework/gui/CFlashWidget.h"
#include "framework/gui/CHyperlinkWidget.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CListWidget.h"
#include "framework/gui/CLuaWindow.h"
#include "framework/gui/CScrollWidget.h"
#include "framework/gui/CSliderWidget.h"

namespace kv::gui {

namespace {

// Template-built Lua windows start without a machine; their "lua" attribute
// names one.
boost::shared_ptr<CBaseWidget> CreateLuaWindow(const CLoader::CTemplate* t) {
    return boost::shared_ptr<CBaseWidget>(new CLuaWindow(t, nullptr));
}

// The toolkit's keywords in their fixed order. Each widget class adds its
// line to the table as it lands, for instance
//   {"button_widget", &CreateWidgetFromTemplate<CButtonWidget>},
// in this order:
//   "checkbox_widget"   CCheckboxWidget
//   "edit_widget"       CEditWidget
//   "image_widget"      CImageWidget
//   "label_widget"      CLabelWidget
//   "slider_widget"     CSliderWidget
//   "button_widget"     CButtonWidget
//   "hyperlink_widget"  CHyperlinkWidget
//   "scroll_widget"     CScrollWidget
//   "list_widget"       CListWidget
//   "flash_widget"      CFlashWidget
//   "flash_hint_widget" CFlashHintWidget
//   "lua_window"        CLuaWindow (from the template and a null machine)
struct StandardCreator {
    const char* keyword;
    WidgetCreator creator;
};
const StandardCreator kStandardCreators[] = {
    {"checkbox_widget", &CreateWidgetFromTemplate<CCheckboxWidget>},
    {"edit_widget", &CreateWidgetFromTemplate<CEditWidget>},
    {"image_widget", &CreateWidgetFromTemplate<CImageWidget>},
    {"label_widget", &CreateWidgetFromTemplate<CLabelWidget>},
    {"slider_widget", &CreateWidgetFromTemplate<CSliderWidget>},
    {"button_widget", &CreateWidgetFromTemplate<CButtonWidget>},
    {"hyperlink_widget", &CreateWidgetFromTemplate<CHyperlinkWidget>},
    {"scroll_widget", &CreateWidgetFromTemplate<CScrollWidget>},
    {"list_widget", &CreateWidgetFromTemplate<CListWidget>},
    {"flash_widget", &CreateWidgetFromTemplate<CFlashWidget>},
    {"flash_hint_widget", &CreateWidgetFromTemplate<CFlashHintWidget>},
    {"lua_window", &CreateLuaWindow},
    {nullptr, nullptr},  // end of the list
};

}  // namespace

void RegisterStandardWidgetCreators() {
    CWidgetCreatorRegistry& registry = CWidgetCreatorRegistry::Instance();
    // Every program and test that builds from templates asks for the list;
    // the registry holds it once.
    if (registry.IsRegistered(kStandardCreators[0].keyword))
        return;
    for (const StandardCreator& entry : kStandardCreators)
        if (entry.keyword)
            registry.Register(entry.creator, entry.keyword);
}

}  // namespace kv::gui
