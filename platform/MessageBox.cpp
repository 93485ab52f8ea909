#include "platform/MessageBox.h"

#include <SDL.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/CodePage.h"
#include "platform/Headless.h"

namespace platform {

namespace {

struct Request {
    std::string caption, text;
    bool done = false;
};

std::mutex g_mutex;
std::condition_variable g_doneCv;
std::vector<MessageBoxRecord> g_log;
std::deque<Request*> g_queue;
std::thread::id g_server;
int g_serveDepth = 0;
SDL_Window* g_parent = nullptr;
MessageBoxDisplay g_display;

// Windows text breaks lines with "\r\n"; a lone '\r' counts as a break too.
std::string NormaliseBreaks(const std::string& s, const char* replacement) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            out += replacement;
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Runs on the thread that shows the box; never throws.
void Display(const std::string& caption, const std::string& text) {
    MessageBoxDisplay display;
    SDL_Window* parent;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        display = g_display;
        parent = g_parent;
    }
    const std::string cap = CodePage::ToUtf8(caption);
    const std::string body = CodePage::ToUtf8(NormaliseBreaks(text, "\n"));
    try {
        if (display) {
            display(cap, body);
            return;
        }
    } catch (...) {
        std::fprintf(stderr, "platform: the message box display failed\n");
        return;
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, cap.c_str(), body.c_str(), parent) != 0) {
        // No display to show it on: the text must not be lost.
        std::string line = "platform: no message box (" + std::string(SDL_GetError()) + "); " +
                           FormatMessageBoxLine(text, caption) + "\n";
        std::fputs(line.c_str(), stderr);
    }
}

}  // namespace

std::string FormatMessageBoxLine(const std::string& text, const std::string& caption) {
    return "message box: " + CodePage::ToUtf8(NormaliseBreaks(caption, "\\n")) + ": " +
           CodePage::ToUtf8(NormaliseBreaks(text, "\\n"));
}

void ShowMessageBox(const std::string& text, const std::string& caption) {
    if (IsHeadless()) {
        const std::string line = FormatMessageBoxLine(text, caption) + "\n";
        // Under the lock, so that stderr shows the boxes in log order.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_log.push_back({caption, text});
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        return;
    }
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        if (g_serveDepth > 0 && std::this_thread::get_id() != g_server) {
            Request request{caption, text};
            g_queue.push_back(&request);
            g_doneCv.wait(lock, [&] { return request.done; });
            return;
        }
    }
    Display(caption, text);
}

std::vector<MessageBoxRecord> GetMessageBoxLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_log;
}

void ClearMessageBoxLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log.clear();
}

void ServeMessageBoxRequests() {
    for (;;) {
        Request* request;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (g_queue.empty())
                return;
            request = g_queue.front();
            g_queue.pop_front();
        }
        Display(request->caption, request->text);
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            request->done = true;
        }
        g_doneCv.notify_all();
    }
}

void BeginServingMessageBoxes() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_serveDepth++ == 0)
        g_server = std::this_thread::get_id();
}

void EndServingMessageBoxes() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_serveDepth == 0 || --g_serveDepth > 0)
            return;
        g_server = std::thread::id();
    }
    // Requests made before the count reached 0 are still queued; later ones
    // show themselves.
    ServeMessageBoxRequests();
}

void SetMessageBoxParent(SDL_Window* window) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_parent = window;
}

void SetMessageBoxDisplay(MessageBoxDisplay display) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_display = std::move(display);
}

}  // namespace platform
