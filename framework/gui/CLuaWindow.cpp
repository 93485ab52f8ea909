#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CLuaWindow.h"

#include "framework/lua/CLua.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CLuaWindow)

namespace kv::gui {

namespace {

const char* const kLuaAttribute = "lua";
const char* const kUpdateAttribute = "update";
const char* const kGenericHandlerAttribute = "generic_handler";
const char* const kKeyHandlerAttribute = "on_key_handler";
const char* const kHandlerElement = "handler";
const char* const kHandlerActionAttribute = "action";
const char* const kHandlerWidgetIdAttribute = "widget_id";
const char* const kHandlerFunctionAttribute = "function";

const char* const kInitAction = "init";
const char* const kLoadTemplateAction = "load_template";

}  // namespace

CLuaWindow::CLuaWindow() { OnAction(kInitAction, nullptr); }

CLuaWindow::CLuaWindow(kv::lua::CLua* lua, const CImage& back, const std::string& id, int layer)
    : CBaseWindow(back, id, layer), mLua(lua) {
    OnAction(kInitAction, nullptr);
}

CLuaWindow::CLuaWindow(const CLoader::CTemplate* t, kv::lua::CLua* lua)
    : CBaseWindow(CImage(), "", 0), mLua(lua) {
    // The handlers raised while it is applied may reload the templates.
    const auto held = t ? t->Hold() : nullptr;
    if (t) {
        if (t->IsTopLevel())
            t->RegisterWidget(this);
        CLuaWindow::LoadTemplate(*t);
    }
    OnAction(kInitAction, nullptr);
}

CLuaWindow::~CLuaWindow() = default;

const std::string& CLuaWindow::GetTypeId() const {
    static const std::string kTypeId = "CLuaWindow";
    return kTypeId;
}

void CLuaWindow::Update(float dt) {
    // A handler may drop the window from the tree; it lives until the call
    // is over.
    const boost::shared_ptr<CBaseWidget> keepAlive = weak_from_this().lock();
    CWidgetComposition::Update(dt);
    if (mLua && !mUpdateHandler.empty()) {
        const std::string function = mUpdateHandler;
        kv::lua::CLua::Call(mLua, function, this, dt);
    }
}

void CLuaWindow::KeyDown(int key, int mods) {
    const boost::shared_ptr<CBaseWidget> keepAlive = weak_from_this().lock();
    CWidgetComposition::KeyDown(key, mods);
    if (mLua && !mKeyHandler.empty()) {
        const std::string function = mKeyHandler;
        kv::lua::CLua::Call(mLua, function, this, key, mods);
    }
}

void CLuaWindow::LoadTemplate(const CLoader::CTemplate& t) {
    // The children built below may run scripts that reload the templates;
    // what is read after them must still be there.
    const auto held = t.Hold();
    CBaseWindow::LoadTemplate(t);

    std::string machineId;
    if (t.GetAttribute(kLuaAttribute, machineId))
        mLua = kv::lua::CLua::FindById(machineId);
    t.GetAttribute(kUpdateAttribute, mUpdateHandler);
    t.GetAttribute(kGenericHandlerAttribute, mGenericHandler);
    t.GetAttribute(kKeyHandlerAttribute, mKeyHandler);

    for (CLoader::CTemplate::CChildIterator it = t.GetFirstChild(); it.Get(); it.Next()) {
        const CLoader::CTemplate* child = it.Get();
        if (child->Name() != kHandlerElement)
            continue;
        std::string action, widgetId, function;
        child->GetAttribute(kHandlerActionAttribute, action);
        child->GetAttribute(kHandlerWidgetIdAttribute, widgetId);
        child->GetAttribute(kHandlerFunctionAttribute, function);
        SetActionHandler(function, widgetId, action);
    }

    OnAction(kLoadTemplateAction, nullptr);
}

void CLuaWindow::OnAction(const std::string& action, CBaseWidget* source) {
    if (!mLua)
        return;
    // The function is copied out: the call may change the handlers.
    std::string function;
    bool taken = false;
    const auto entries = mHandlers.find(action);
    if (entries != mHandlers.end()) {
        const std::string sourceId = source ? source->GetId() : std::string();
        for (const CHandler& entry : entries->second)
            if (entry.widgetId == sourceId) {
                function = entry.function;
                taken = true;
                break;
            }
    }
    if (!taken) {
        if (mGenericHandler.empty())
            return;
        function = mGenericHandler;
    }
    // A handler may drop the window from the tree; it lives until the call
    // is over.
    const boost::shared_ptr<CBaseWidget> keepAlive = weak_from_this().lock();
    kv::lua::CLua::Call(mLua, function, this, action, source);
}

void CLuaWindow::SetActionHandler(const std::string& function, const std::string& widgetId,
                                  const std::string& action) {
    HandlerList& entries = mHandlers[action];
    for (CHandler& entry : entries)
        if (entry.widgetId == widgetId) {
            entry.function = function;
            return;
        }
    entries.push_back(CHandler{widgetId, function});
}

}  // namespace kv::gui
