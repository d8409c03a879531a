#pragma once
// The camera family: shared view, lens, key and mouse state of a camera driven by window messages.
#include "platform/math/D3DXMath.h"
#include "platform/window/Messages.h"

#include <array>
#include <cstdint>

/// Index of a camera movement key in the key-state table; None for keys the camera ignores.
enum class KeyAction : std::uint8_t {
    Left = 0,
    Right = 1,
    Forward = 2,
    Backward = 3,
    Up = 4,
    Down = 5,
    Home = 6,
    None = 255,
};

/// A camera that sees window messages (keys, mouse buttons, wheel) and is advanced once per frame.
/// Holds the view and projection matrices, the eye and target points, the lens, the movement
/// speed and an optional bounds box for the target. Views are left-handed; when the line of sight
/// is parallel to the up vector (looking straight down or up), (0, 0, 1) serves as up, so looking
/// down along -y shows +x to the right and +z at the top of the screen. All operations run on the
/// window thread.
class Camera {
public:
    /// Eye (0, 0, 0) looking at (0, 0, 1); lens pi/4, aspect 1, planes 1 and 1000.
    Camera();
    virtual ~Camera() = default;

    /// Records movement keys, mouse buttons (capturing the mouse while one is held) and wheel
    /// notches. Returns 1 for a button press, 0 otherwise.
    virtual int OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    /// Moves the camera by the input gathered since the last call; elapsed in seconds.
    virtual void Advance(float elapsed) = 0;
    /// Back to the eye and target last given to `SetEyeAndTarget`.
    virtual void ResetView();
    /// The movement action of a virtual-key code: A/D/W/S/E/Q, their keypad twins and Home.
    virtual KeyAction KeyToAction(WPARAM key) const;

    /// Places the camera and makes the pair the default view; does nothing when either is null.
    void SetEyeAndTarget(const D3DXVECTOR3* eye, const D3DXVECTOR3* target);
    /// Vertical field of view in radians, width / height, near and far plane distances.
    void SetLens(float fov, float aspect, float zNear, float zFar);
    /// Rotation speed (kept for derived cameras) and target movement in units per second.
    void SetSpeeds(float rotateSpeed, float moveSpeed);
    /// Whether the movement keys move the target.
    void EnableKeyMove(bool enable);
    /// Turns clamping of the target to [boxMin, boxMax] on or off; a null corner stays unchanged.
    void SetBounds(bool on, const D3DXVECTOR3* boxMin, const D3DXVECTOR3* boxMax);

    /// The view matrix; owned by the camera, valid while it lives.
    const D3DXMATRIX* ViewMatrix() const { return &view; }
    /// The projection matrix; owned by the camera, valid while it lives.
    const D3DXMATRIX* ProjMatrix() const { return &projection; }
    /// The eye point in world units.
    D3DXVECTOR3 Eye() const { return eye; }
    /// The point looked at, in world units.
    D3DXVECTOR3 Target() const { return target; }

protected:
    /// keyState bits: held now, and pressed at least once.
    static constexpr std::uint8_t KeyHeld = 0x01;
    static constexpr std::uint8_t KeyPressed = 0x80;

    /// Whether the key of an action is held now.
    bool IsHeld(KeyAction action) const;
    /// velocity := the held movement keys' direction (camera axes), normalised, x moveSpeed.
    void ComputeVelocity();
    /// view := look-at from eye to target with the given up vector (see the class note for the
    /// straight-down case; an eye on the target looks along +z).
    void BuildView(const D3DXVECTOR3& up);

    D3DXMATRIX view;                        ///< view matrix
    D3DXMATRIX projection;                  ///< projection matrix
    std::array<std::uint8_t, 7> keyState{}; ///< one byte per KeyAction 0-6: KeyHeld | KeyPressed
    bool leftDown = false;                  ///< left button held
    bool middleDown = false;                ///< middle button held
    bool rightDown = false;                 ///< right button held
    int wheelSteps = 0;                     ///< wheel notches since the last Advance; positive = forward
    D3DXVECTOR3 defaultEye;                 ///< eye restored by ResetView
    D3DXVECTOR3 defaultTarget;              ///< target restored by ResetView
    D3DXVECTOR3 eye{0, 0, 0};               ///< eye point
    D3DXVECTOR3 target{0, 0, 1};            ///< point looked at
    D3DXVECTOR3 velocity{0, 0, 0};          ///< target movement per second from the keys
    float fov = 0.7853982f;                 ///< vertical field of view, radians
    float aspect = 1.0f;                    ///< width / height
    float zNear = 1.0f;                     ///< near plane distance
    float zFar = 1000.0f;                   ///< far plane distance
    float rotateSpeed = 0.01f;              ///< stored for derived cameras; unused by OrbitCamera
    float moveSpeed = 5.0f;                 ///< length of velocity while movement keys are held, units/s
    bool keyMove = true;                    ///< movement keys act
    bool verticalMove = true;               ///< Up/Down keys act
    bool bounded = false;                   ///< target clamped to the bounds box
    D3DXVECTOR3 boundsMin{-1, -1, -1};      ///< minimum corner of the bounds box
    D3DXVECTOR3 boundsMax{1, 1, 1};         ///< maximum corner of the bounds box
};
