#include "platform/Window.h"

#include <SDL.h>

#include <cstdio>

#include "platform/CodePage.h"
#include "platform/MessageBox.h"

namespace platform {

Presenter::~Presenter() { Destroy(); }

bool Presenter::Create(SDL_Window* window, int logicalWidth, int logicalHeight, bool vsync) {
    Destroy();
    Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    mRenderer = SDL_CreateRenderer(window, -1, flags);
    if (!mRenderer && vsync)
        mRenderer = SDL_CreateRenderer(window, -1, 0);
    if (!mRenderer) {
        std::fprintf(stderr, "platform: no renderer, nothing will be shown (%s)\n", SDL_GetError());
        return false;
    }
    SDL_RendererInfo info;
    mVSync = SDL_GetRendererInfo(mRenderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_RenderSetLogicalSize(mRenderer, logicalWidth, logicalHeight);
    mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 logicalWidth, logicalHeight);
    if (!mTexture) {
        std::fprintf(stderr, "platform: no screen texture, nothing will be shown (%s)\n", SDL_GetError());
        Destroy();
        return false;
    }
    SDL_SetTextureScaleMode(mTexture, SDL_ScaleModeLinear);
    mWidth = logicalWidth;
    mHeight = logicalHeight;
    return true;
}

void Presenter::Destroy() {
    if (mTexture)
        SDL_DestroyTexture(mTexture);
    if (mRenderer)
        SDL_DestroyRenderer(mRenderer);
    mTexture = nullptr;
    mRenderer = nullptr;
    mVSync = false;
}

bool Presenter::Present(const uint32_t* pixels, int width, int height) {
    if (!mRenderer || !mTexture || !pixels || width != mWidth || height != mHeight)
        return false;
    if (SDL_UpdateTexture(mTexture, nullptr, pixels, width * 4) != 0)
        return false;
    // The letterbox bars are black.
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    SDL_RenderCopy(mRenderer, mTexture, nullptr, nullptr);
    SDL_RenderPresent(mRenderer);
    return true;
}

Window::~Window() { Destroy(); }

bool Window::Create(const std::string& title, int width, int height, bool windowed, bool vsync,
                    bool withPresenter, std::string* error) {
    Destroy();
    Uint32 flags = SDL_WINDOW_RESIZABLE | (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    mWindow = SDL_CreateWindow(CodePage::ToUtf8(title).c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!mWindow) {
        if (error)
            *error = std::string("the window could not be created: ") + SDL_GetError();
        return false;
    }
    mId = SDL_GetWindowID(mWindow);
    mWidth = width;
    mHeight = height;
    SDL_SetWindowMinimumSize(mWindow, width / 4 > 0 ? width / 4 : 1, height / 4 > 0 ? height / 4 : 1);
    if (withPresenter)
        mPresenter.Create(mWindow, width, height, vsync);
    SetMessageBoxParent(mWindow);
    return true;
}

void Window::Destroy() {
    if (!mWindow)
        return;
    SetMessageBoxParent(nullptr);
    mPresenter.Destroy();
    SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
    mId = 0;
}

void Window::SetTitle(const std::string& title) {
    if (mWindow)
        SDL_SetWindowTitle(mWindow, CodePage::ToUtf8(title).c_str());
}

void Window::SetWindowed(bool windowed) {
    if (!mWindow)
        return;
    if (windowed) {
        SDL_SetWindowFullscreen(mWindow, 0);
        SDL_SetWindowSize(mWindow, mWidth, mHeight);
        SDL_SetWindowPosition(mWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        SDL_SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

void Window::Minimize() {
    if (mWindow)
        SDL_MinimizeWindow(mWindow);
}

}  // namespace platform
