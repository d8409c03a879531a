#pragma once
// The HUD drawn over the board every frame: the power gauge (a frame image over a fill image cut
// to the gauge) and the status lines (the dead stone and the winner at the top left, whose turn it
// is at the bottom left, the network's, the computer's and the suggested shot's lines). It also
// loads three elements that are never shown (a three-frame image, a press-button image and nine
// result images with a fade-in): their textures must load, or the game does not start.
#include "game/hud/HudElement.h"
#include "platform/window/Messages.h"

#include <cstdint>
#include <string>
#include <vector>

class BitmapFont;
class BodyPreload;
class Direct3DDevice;
class Match;

class Hud {
public:
    /// The lines the HUD shows besides the match's own; empty ones are not drawn.
    struct Lines {
        std::string network;  ///< the network's state, under the banners
        std::string computer; ///< who plays which side and whether the computer thinks
        std::string hint;     ///< the suggested shot
    };

    /// The interface's images in the order LoadInterface loads them: the gauge's frame and bar,
    /// the press-button prompt, the three fists and the nine results.
    static std::vector<std::string> Images();
    /// Width and height of the texture's level 0; (0, 0) for null or when it cannot be read.
    static SIZE TextureSize(Direct3DTexture* texture);

    Hud() = default;
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    /// Loads the HUD textures in order (from preload's images where it has them; preload may be
    /// null) and builds their quads, the gauge's fill for gauge; on the first failure shows a box
    /// naming the file and returns false.
    bool LoadInterface(Direct3DDevice* device, BodyPreload* preload, float gauge);
    /// Releases the HUD textures.
    void DeleteDeviceObjects();
    /// Draws the gauge's fill for gauge and its frame (and the elements that are shown) with
    /// alpha blending, which stays on.
    void DrawInterface(Direct3DDevice* device, float gauge);
    /// Draws the banners at the top left, whose turn it is at the bottom left of a back buffer
    /// height pixels high, and lines, each with font.
    void DrawStatusText(BitmapFont* font, UINT height, const Match& match, const Lines& lines) const;

    /// The names RED and BLUE carry on the turn line and the winner's banner.
    void SetSideNames(std::string red, std::string blue);
    const std::string& RedName() const { return redName; }
    const std::string& BlueName() const { return blueName; }

    const HudElement<1>& GaugeFrame() const { return gaugeFrame; }
    const HudElement<1>& GaugeBar() const { return gaugeBar; }
    const HudElement<3>& FistImages() const { return fistImages; }
    const HudElement<9>& ResultImages() const { return resultImages; }
    /// Alpha (0..255) of the fading-in result image; reset every frame it is not shown.
    std::int32_t ResultFade() const { return resultFade; }

private:
    /// SetTexture, SetFVF and a two-triangle strip from memory.
    static void DrawQuad(Direct3DDevice* device, Direct3DTexture* texture, const HudQuad& quad);
    /// Draws text at (x, y) in colour over a dark rim.
    static void DrawLine(BitmapFont* font, float x, float y, D3DCOLOR colour, const char* text);

    HudElement<1> gaugeFrame;   ///< "./int/powergage.tga" at (0, 420)
    HudElement<1> gaugeBar;     ///< "./int/powergagebar.tga" at (0, 420), cropped by the gauge
    HudElement<1> pressButton;  ///< "./int/pressbutton.tga" at (140, 390); never shown
    HudElement<3> fistImages;   ///< "./int/주먹1..3.tga" at (0, 300); never shown
    HudElement<9> resultImages; ///< "./int/result1..9.tga" at (200, 150); never shown
    std::int32_t resultFade = 0;
    std::string redName = "RED";
    std::string blueName = "BLUE";
};
