#include "framework/data/CLocalString.h"

#include "framework/data/CStringTable.h"

namespace kv::gui {

CLocalString::CLocalString() { CStringTable::Instance().Register(this); }

CLocalString::CLocalString(const std::string& source) : CLocalString() { *this = source; }

CLocalString::CLocalString(const CLocalString& other)
    : mSource(other.mSource), mText(other.mText), mChanged(other.mChanged) {
    CStringTable::Instance().Register(this);
}

CLocalString& CLocalString::operator=(const CLocalString& other) {
    mSource = other.mSource;
    mText = other.mText;
    mChanged = other.mChanged;
    return *this;
}

CLocalString::~CLocalString() {
    // Never through Instance(): a text destroyed after the table must not
    // bring it back to life.
    if (mRegistered) mRegistered->Unregister(this);
}

CLocalString& CLocalString::operator=(const std::string& source) {
    mSource = source;
    Format();
    return *this;
}

void CLocalString::Format() { mText = CStringTable::Instance().FormatByStringsID(mSource); }

}  // namespace kv::gui
