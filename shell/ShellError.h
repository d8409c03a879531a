#pragma once
// The shell's own failure codes and the kinds of error report (see AppShell::ReportError).
#include "platform/Result.h"

/// Failure codes of the shell and of the game's callbacks, HRESULT values with the severity bit.
namespace ShellError {
constexpr HRESULT Direct3DUnavailable = static_cast<HRESULT>(0x82000001u);
constexpr HRESULT NothingSuitable = static_cast<HRESULT>(0x82000003u);
constexpr HRESULT DesktopModeUnusable = static_cast<HRESULT>(0x82000004u);
constexpr HRESULT NoAccelerator = static_cast<HRESULT>(0x82000005u);
constexpr HRESULT AcceleratorTooWeak = static_cast<HRESULT>(0x82000006u);
constexpr HRESULT AcceleratorNotWindowable = static_cast<HRESULT>(0x82000007u);
constexpr HRESULT AcceleratorNotWindowableHere = static_cast<HRESULT>(0x82000008u);
constexpr HRESULT AcceleratorTooWeakHere = static_cast<HRESULT>(0x82000009u);
constexpr HRESULT ObjectsLeaked = static_cast<HRESULT>(0x8200000Au);
constexpr HRESULT MediaMissing = static_cast<HRESULT>(0x8200000Bu);
constexpr HRESULT DeviceResetFailed = static_cast<HRESULT>(0x8200000Cu);
constexpr HRESULT ReferenceStubOnly = static_cast<HRESULT>(0x8200000Du);
} // namespace ShellError

/// How an error report is shown and what follows it.
enum class ReportKind {
    Warning = 0,             ///< warning box; the application continues
    Fatal = 1,               ///< error box with the exit note, then the window is closed
    FallbackToReference = 2, ///< warning box with the reference-rasterizer note
};
