#pragma once
// The search for the game's data files: the path as given, then the bare file name in the
// working directory, then the media folder named by the environment variable
// OLMADRA_SDK_MEDIA_PATH (its "Media/" subfolder).
#include "platform/Result.h"

/// Name of the environment variable whose folder is searched last for media files.
constexpr const char* SdkMediaPathVariable = "OLMADRA_SDK_MEDIA_PATH";

/// Writes the media folder (the variable's text followed by "/Media/") into buffer.
/// E_INVALIDARG for a null buffer, length <= 0, or a folder that does not fit; E_FAIL when
/// the variable is not set. The buffer is emptied first.
HRESULT SdkMediaFolder(char* buffer, int length);

/// Finds the readable file name and writes its path into path (length characters with the
/// terminator): the absolute path of name, else the bare file name relative to the working
/// directory, else the media folder plus the bare name (skipped when SdkMediaFolder fails or the
/// name does not fit). When none exists, path receives name (bounded) and the result is
/// E_FILE_NOT_FOUND; E_INVALIDARG for null arguments or length < 1; E_FAIL when the absolute
/// path cannot be built or does not fit.
HRESULT LocateMediaFile(char* path, int length, const char* name);
