#pragma once
#include <cstdint>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace platform {

// Shows the software-drawn screen: each frame updates one streaming ARGB8888
// texture and draws it letterboxed at the logical size, scaled with linear
// filtering. The logical size also makes SDL deliver mouse positions in
// screen (logical) coordinates, whatever the window's size. Any renderer will
// do; without one nothing is shown.
class Presenter {
public:
    Presenter() = default;
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // False (and one line) when the window has no renderer.
    bool Create(SDL_Window* window, int logicalWidth, int logicalHeight, bool vsync);
    void Destroy();
    bool HasRenderer() const { return mRenderer != nullptr; }
    bool IsVSync() const { return mVSync; }

    // pixels: width x height 0xAARRGGBB, rows top first, no padding. False
    // when nothing was shown.
    bool Present(const uint32_t* pixels, int width, int height);

private:
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    int mWidth = 0, mHeight = 0;
    bool mVSync = false;
};

// The one SDL window. Full screen is the desktop mode, letterboxed, with no
// display-mode change; windowed is width x height and resizable.
class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // SDL video must be up. The title is code-page text. withPresenter false
    // leaves the window without a renderer (headless runs show nothing).
    bool Create(const std::string& title, int width, int height, bool windowed, bool vsync,
                bool withPresenter, std::string* error);
    void Destroy();
    bool IsCreated() const { return mWindow != nullptr; }

    void SetTitle(const std::string& title);
    void SetWindowed(bool windowed);
    void Minimize();

    SDL_Window* GetSDLWindow() const { return mWindow; }
    uint32_t GetId() const { return mId; }
    Presenter& GetPresenter() { return mPresenter; }

private:
    SDL_Window* mWindow = nullptr;
    uint32_t mId = 0;
    int mWidth = 0, mHeight = 0;
    Presenter mPresenter;
};

}  // namespace platform
