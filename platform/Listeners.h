#pragma once

namespace Sexy {

// The application derives from these as the game's framework did; the layer
// has no framework dialogs or buttons, so they declare nothing.
class ButtonListener {
public:
    virtual ~ButtonListener() = default;
};

class DialogListener {
public:
    virtual ~DialogListener() = default;
};

}  // namespace Sexy
