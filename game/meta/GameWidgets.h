#pragma once
// The game's widget keywords: the tags by which a template places the
// board's and the meta-game's own widgets in a screen.

#include <string>
#include <vector>

namespace tg {

// The toolkit's keywords (kv::gui::RegisterStandardWidgetCreators), then the
// game's, in their fixed order (GameWidgets.cpp). The init hook calls it once
// before any script runs. The game's keywords are registered by the first
// call only, so a keyword someone else took makes that call throw the
// registry's duplicate-keyword error, and a later call (a second start-up in
// one process, a test) does nothing.
void RegisterGameWidgetCreators();

// The game's keywords in registration order, without the toolkit's.
std::vector<std::string> GetGameWidgetKeywords();

}  // namespace tg
