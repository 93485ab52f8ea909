#include "framework/lua/CLuaRefSerializator.h"

#include "framework/lua/CLua.h"

namespace kv::lua {

std::string CLuaRefSerializator::SavedId() const {
    return mMember ? mMember->GetId() : std::string();
}

void CLuaRefSerializator::Restore(const std::string& id) const {
    if (!id.empty())
        mMember = CLua::FindById(id);
}

}  // namespace kv::lua
