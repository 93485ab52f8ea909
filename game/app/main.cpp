#include "tools/testpattern/TestPatternApp.h"

// Until the game's application shell lands, the program shows the test pattern.
int main() {
    platform::TestPatternApp app;
    app.Init();
    app.Start();
    return 0;
}
