#pragma once
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

// A modal box with one OK button; text and caption are code-page bytes. Works
// before any window or application exists and blocks the caller until the box
// is dismissed. From a thread other than the one serving boxes (the main
// thread while an application runs) the box is shown by that thread while the
// caller waits. Headless runs never block: the box becomes the stderr line
// "message box: <caption>: <text>" (UTF-8, line breaks as \n) and an entry of
// the box log.
void ShowMessageBox(const std::string& text, const std::string& caption);

struct MessageBoxRecord {
    std::string caption, text;  // code-page bytes as given
};
// The boxes of headless runs, in the order they were shown.
std::vector<MessageBoxRecord> GetMessageBoxLog();
void ClearMessageBoxLog();

// Shows the boxes other threads are waiting for. Only the serving thread calls
// it; the loop does so every step, during lockstep loading and while joining.
void ServeMessageBoxRequests();

// The calling thread serves boxes between Begin and End (counted, so nested
// application objects work). End shows what is still queued, so no requesting
// thread is left waiting. Without a serving thread every box is shown by the
// thread that asks for it.
void BeginServingMessageBoxes();
void EndServingMessageBoxes();

// The window that owns the boxes (null: none).
void SetMessageBoxParent(SDL_Window* window);

// Replaces the system box of non-headless runs (null restores it). Receives
// UTF-8 caption and text on the thread that shows the box; the box is
// dismissed when it returns. A test seam.
using MessageBoxDisplay = std::function<void(const std::string& captionUtf8, const std::string& textUtf8)>;
void SetMessageBoxDisplay(MessageBoxDisplay display);

// The headless line for a box, without the trailing newline.
std::string FormatMessageBoxLine(const std::string& text, const std::string& caption);

}  // namespace platform
