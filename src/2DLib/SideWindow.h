#pragma once
// A second, plain system window beside the game's own: it shows a picture
// it is handed (ARGB pixels) through SDL's software renderer and passes its
// keys and mouse clicks to its owner. The main window's pump hands it the
// events of its own window id, so they never reach the key state table or
// the screens. With the null video (or no video at all) no window opens and
// Create says so.

#include "2DLib/RDXWnd.h"

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace velmora {

class CSideWindow {
public:
    CSideWindow() = default;
    ~CSideWindow();
    CSideWindow(const CSideWindow&) = delete;
    CSideWindow& operator=(const CSideWindow&) = delete;

    bool Create(const std::string& title, int x, int y, int width, int height);
    void Destroy();
    bool Exists() const { return m_window != nullptr; }
    uint32_t WindowId() const { return m_windowId; }

    // Shows `pixels` (ARGB, `pitch` bytes a row) as the window's content.
    void Present(const uint32_t* pixels, int width, int height, int pitch);
    // The system pointer shows inside the window.
    void ShowPointer();

    // The window's keys and clicks, as window messages.
    std::function<void(const WindowMessage&)> onMessage;

    // Hands an event to the side window it belongs to; false when it
    // belongs to none.
    static bool Route(const SDL_Event& event);

private:
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_textureWidth = 0, m_textureHeight = 0;
    uint32_t m_windowId = 0;
};

} // namespace velmora
