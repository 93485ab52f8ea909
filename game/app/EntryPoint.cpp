#include "game/app/EntryPoint.h"

#include <exception>

#include "platform/MessageBox.h"

namespace tg {

int RunGuarded(const std::function<int()>& body) {
    try {
        return body();
    } catch (const char* text) {
        platform::ShowMessageBox(text ? text : "", "Message");
    } catch (const std::exception& e) {
        platform::ShowMessageBox(e.what(), "Message");
    } catch (...) {
        platform::ShowMessageBox("Unknown error", "Message");
    }
    return 1;
}

}  // namespace tg
